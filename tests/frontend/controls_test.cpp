// Key names and bindings, the settings file's reading, and the CONTROLS screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cockpit/frame640.h"
#include "frontend/control_bindings.h"
#include "frontend/controls_screen.h"
#include "frontend/front_end_settings.h"
#include "menu_fixture.h"
#include "temp_folder.h"

namespace {

using vtr::KeyBindings;
using vtr::KeyChord;

// Takes a scan code, not the virtual key codes that frontEndKey gets further down. The extended
// flag tells apart keys that share a code: 0x47 is the keypad's 7 without it and Home with it. The
// chord is filled by position, so a change to KeyChord's field order has to be followed here.
KeyChord key(uint32_t scan, bool extended = false) {
    return KeyChord{scan, extended, false, false, false};
}
// Works on a copy, so the chord passed in stays as it was. All three modifiers are overwritten,
// not added to those already set.
KeyChord with(KeyChord k, bool shift, bool ctrl, bool alt) {
    k.shift = shift;
    k.ctrl = ctrl;
    k.alt = alt;
    return k;
}

// Both groups must be defined before anything is parsed, since a line naming an undefined setting
// counts as a problem and would upset the tests' counts.
vtr::Settings controlSettings() {
    vtr::Settings s;
    vtr::defineKeySettings(s);
    vtr::defineControllerSettings(s);
    return s;
}

TEST(KeyNames, EveryKeyAndModifierRoundTrips) {
    for (uint32_t scan = 1; scan < 0x80; ++scan) {
        for (int m = 0; m < 16; ++m) {
            // The low three bits of m are Shift, Ctrl and Alt, and bit 3 is the extended flag: m =
            // 10 is 8 + 2, an extended key with Ctrl. The flag has to survive the trip through the
            // name as well, or Home would come back as the keypad's 7.
            const KeyChord k = with(key(scan, (m & 8) != 0), m & 1, m & 2, m & 4);
            KeyChord back;
            ASSERT_TRUE(vtr::parseKeyChord(vtr::keyChordName(k), back)) << vtr::keyChordName(k);
            EXPECT_EQ(back, k) << vtr::keyChordName(k);
        }
    }
    KeyChord k;
    // Reading is lenient about case and outer spaces, while writing gives one fixed spelling.
    EXPECT_TRUE(vtr::parseKeyChord(" ctrl+shift+tab ", k));
    EXPECT_EQ(k, with(key(0x0F), true, true, false));
    EXPECT_EQ(vtr::keyChordName(k), "Ctrl+Shift+Tab");
    // Scan00 and Scan80 lie just outside the range 0x01 to 0x7F that the loop above goes through,
    // so both ends of the range are held.
    for (const char* bad : {"", "Ctrl+", "Banana", "Scan", "Scan00", "Scan80", "ScanZZ", "F13"})
        EXPECT_FALSE(vtr::parseKeyChord(bad, k)) << bad;

    std::vector<KeyChord> keys;
    // The second G is dropped and the first keeps its place, so a list read and written again
    // comes out without duplicates.
    ASSERT_TRUE(vtr::parseKeyList("G, Ctrl+P,G", keys));
    EXPECT_EQ(keys, (std::vector<KeyChord>{key(0x22), with(key(0x19), false, true, false)}));
    EXPECT_EQ(vtr::keyListText(keys), "G, Ctrl+P");
    // The vector still holds two chords here: a parsed list replaces the old content, and "none"
    // is the way to write an empty one.
    ASSERT_TRUE(vtr::parseKeyList("none", keys));
    EXPECT_TRUE(keys.empty());
    // An empty item between commas fails the whole list instead of being skipped.
    EXPECT_FALSE(vtr::parseKeyList("G,,P", keys));
}

TEST(KeyBindings, DefaultsFollowTheFlightTable) {
    const KeyBindings b;
    // Every default key is one its command may have beside all the others.
    for (int id = 0; id < vtr::kCtlCount; ++id)
        for (const KeyChord& k : b.keys(id))
            EXPECT_EQ(b.refusal(id, k), "") << vtr::keySettingName(id);
    // The command is the one a press of the chord must give, or -1 for none. Shift is ignored
    // unless a binding asks for it: Shift+G is still the gear, but Shift+Tab has a command of its
    // own and must not fall through to plain Tab's.
    struct Case {
        KeyChord pressed;
        int command;
    } cases[] = {
        {key(0x22), vtr::kCtlGear},
        {with(key(0x22), true, false, false), vtr::kCtlGear},  // Shift does not matter
        {key(0x0F), vtr::kCtlNextTarget},
        {with(key(0x0F), true, false, false), vtr::kCtlPreviousTarget},
        {with(key(0x19), false, true, false), vtr::kCtlWingmanPatrol},
        {with(key(0x19), true, true, false), vtr::kCtlWingmanPatrol},
        {key(0x19), vtr::kCtlPause},
        {with(key(0x11), false, true, true), vtr::kCtlLookReset},  // Alt before Ctrl
        {with(key(0x19), false, true, true), -1},                  // with Alt only W
        {key(0x43, true), vtr::kCtlTime1},                         // either flag
        {key(0x47), vtr::kCtlDisplay1},
        {key(0x47, true), -1},  // Home is not the keypad's 7
        {key(0x24), -1},        // J alone
        {with(key(0x24), false, true, false), vtr::kCtlEject},
        {key(0x48, true), -1},  // held, not pressed
    };
    for (const Case& c : cases)
        EXPECT_EQ(b.pressCommand(c.pressed), c.command) << vtr::keyChordName(c.pressed);
    // Ending the mission is asked separately from pressCommand and ignores the modifiers held with
    // End. Only the extended flag keeps the keypad's 1, with the same scan code, from ending it
    // too.
    EXPECT_TRUE(b.endsMission(key(0x4F, true)));
    EXPECT_TRUE(b.endsMission(with(key(0x4F, true), true, true, false)));
    EXPECT_FALSE(b.endsMission(key(0x4F)));  // the keypad's 1
    EXPECT_TRUE(b.isDefault());
}

TEST(KeyBindings, OnlyTheSharesOfTheTableAreAllowed) {
    // The bindings are const, so each case is judged against the defaults alone and none depends
    // on the ones before it.
    const KeyBindings b;
    struct Case {
        int command;
        KeyChord chord;
        bool refused;
    } cases[] = {
        {vtr::kCtlGear, key(0x13), true},                             // R is the radar's
        {vtr::kCtlGear, key(0x25), false},                            // K is free
        {vtr::kCtlGear, with(key(0x13), false, true, false), false},  // Ctrl+R is free
        {vtr::kCtlGear, with(key(0x39), false, true, false), true},   // Space fires held
        {vtr::kCtlRestart, key(0x25), false},
        {vtr::kCtlTargetList, key(0x1C), false},  // Enter serves both
        {vtr::kCtlGear, key(0x1C), true},
        {vtr::kCtlGear, key(0x1F), true},                                  // S moves the chase view
        {vtr::kCtlRadarRangeDown, key(0x1F), false},                       // as it does
        {vtr::kCtlGear, with(key(0x48, true), false, true, false), true},  // looks around
        {vtr::kCtlFire, with(key(0x25), false, true, false), true},        // held: no modifiers
        {vtr::kCtlFire, key(0x22), true},                                  // G is the gear's
        {vtr::kCtlGear, with(key(0x1C), false, false, true), true},        // Alt+Enter
        {vtr::kCtlGear, key(0x01), true},                                  // Escape
        {vtr::kCtlGear, key(0x1D), true},                                  // Ctrl alone
        {vtr::kCtlGear, with(key(0x4F, true), false, true, false), true},  // End ends anyhow
        {vtr::kCtlThrottleUp, key(0x25), true},                            // buttons only
    };
    // A refusal is returned as its reason, and an empty string means the key is allowed.
    for (const Case& c : cases)
        EXPECT_EQ(!b.refusal(c.command, c.chord).empty(), c.refused)
            << vtr::keySettingName(c.command) << " " << vtr::keyChordName(c.chord);
    // The same words appear in the problems from the settings file and, in capitals, in the
    // CONTROLS screen's notice, so a change of wording shows in all three places.
    EXPECT_EQ(b.refusal(vtr::kCtlGear, key(0x13)), "R is already RADAR ON/OFF");
}

TEST(KeyBindings, ConflictsInTheFileKeepTheOldKey) {
    vtr::Settings s = controlSettings();
    const auto problems = s.parse(
        "key.gear = C\n"           // the countermeasures': refused, G stays
        "key.flaps = K, Ctrl+K\n"  // free
        "key.radar = F\n"          // the flaps' default, but flaps moved away: fine
        "key.fire = Ctrl+Space\n"  // not a value at all for a held control
        "key.eject = Ctrl+K\n");   // the flaps' new key: refused
    // Parsing looks at each value by itself, so only the fire key's modifier is reported here. The
    // clashes of gear and eject are between well-formed lines and come to light in
    // resolveKeyBindings.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("key.fire"), std::string::npos);
    std::vector<std::string> refused;
    // The settings are changed as well as read: a refused line is unset in them, so that a later
    // save does not write the clash back.
    const KeyBindings b = vtr::resolveKeyBindings(s, refused);
    ASSERT_EQ(refused.size(), 2u) << ::testing::PrintToString(refused);
    EXPECT_EQ(refused[0], "key.gear: C is already COUNTERMEASURES; keeping G");
    EXPECT_EQ(refused[1], "key.eject: Ctrl+K is already FLAPS; keeping Ctrl+J");
    EXPECT_EQ(b.pressCommand(key(0x22)), vtr::kCtlGear);
    EXPECT_EQ(b.pressCommand(key(0x13)), -1);  // R: the radar moved away
    // F counts as free because the flaps have left it. Clashes are judged by the keys in force,
    // not by the table of defaults.
    EXPECT_EQ(b.pressCommand(key(0x21)), vtr::kCtlRadar);
    EXPECT_EQ(b.pressCommand(key(0x2E)), vtr::kCtlCountermeasures);
    EXPECT_EQ(b.pressCommand(with(key(0x25), false, true, false)), vtr::kCtlFlaps);
    EXPECT_EQ(b.pressCommand(with(key(0x24), false, true, false)), vtr::kCtlEject);
    // What the file is written with afterwards is what is in force.
    EXPECT_FALSE(s.isSet("key.gear"));
    EXPECT_FALSE(s.isSet("key.eject"));
    EXPECT_EQ(s.get("key.flaps"), "K, Ctrl+K");
}

TEST(KeyBindings, TwoSetToOneKeyKeepOne) {
    vtr::Settings s = controlSettings();
    // Each line is valid alone, so parsing reports nothing even though two of them name G.
    ASSERT_TRUE(s.parse("key.radar = G\nkey.gear = G\nkey.flaps = R\n").empty());
    std::vector<std::string> refused;
    // One look at each setting would not do: the radar's return to R creates a clash with the
    // flaps that was not there before, so fallbacks have to be checked again. The gear keeps G,
    // which is also its default, and all three end on their defaults.
    const KeyBindings b = vtr::resolveKeyBindings(s, refused);
    // The radar gives G up and goes back to R, which then is the flaps' key: they go back too.
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[0], "key.radar: G is already GEAR; keeping R");
    EXPECT_EQ(refused[1], "key.flaps: R is already RADAR ON/OFF; keeping F");
    EXPECT_EQ(b.pressCommand(key(0x22)), vtr::kCtlGear);
    EXPECT_EQ(b.pressCommand(key(0x13)), vtr::kCtlRadar);
    EXPECT_EQ(b.pressCommand(key(0x21)), vtr::kCtlFlaps);
}

// ---- The settings file ----

struct FileMenus : frontend_test::Menus {
    // Loading reads a real file in the temporary folder, but saving is diverted into a map. A test
    // can thus see what was saved, while the file on disk changes only when the test itself writes
    // it.
    explicit FileMenus(const vtrtest::TempFolder& folder) {
        fe.settingsPath = (folder.path() / vtr::kSettingsFileName).string();
        // The lambda holds this object's address, so a FileMenus has to stay where it was built.
        // The content arrives as a view and is copied to outlast the call.
        fe.writeFile = [this](const std::string& path, std::string_view content) {
            written[path] = std::string(content);
            return true;
        };
        vtr::defineKeySettings(fe.settings);
        vtr::defineControllerSettings(fe.settings);
    }
    // The order matters: loadSettings fills the settings from the file, and applyKeySettings then
    // turns them into the bindings that the tests query. Both work with one list of problems, so
    // an empty result means that neither step complained.
    std::vector<std::string> load() {
        std::vector<std::string> problems = vtr::loadSettings(fe);
        vtr::applyKeySettings(fe, problems);
        return problems;
    }
    // A click on one of the CONTROLS screen's own buttons.
    void clickControls(int action) {
        // Finds the button by its action and clicks the middle of its hit area, so tests do not
        // depend on the layout. It returns right after the click, as the click may change the list
        // being walked.
        for (const vtr::Button& b : fe.controls.buttons) {
            if (b.action == action) {
                clickAt(b.hitX + b.hitW / 2, b.hitY + b.hitH / 2);
                return;
            }
        }
        // This marks the test as failed but lets it run on, so later checks may fail as a
        // consequence.
        ADD_FAILURE() << "no button " << action;
    }
    // Holds the last content saved for each path. An empty map shows that nothing was saved at
    // all.
    std::map<std::string, std::string> written;
};

// Binary mode keeps the line ends and odd bytes as given on every platform. The stream closes on
// return, so the file is complete before a test loads it.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(SettingsFile, BesideTheSaveFile) {
    EXPECT_EQ(vtr::settingsPathFor("/home/p/vtrnative.sav"), "/home/p/vtrnative.cfg");
    EXPECT_EQ(vtr::settingsPathFor("C:\\Games\\VTR\\vtrnative.sav"),
              "C:\\Games\\VTR\\vtrnative.cfg");
    EXPECT_EQ(vtr::settingsPathFor("vtrnative.sav"), "vtrnative.cfg");
}

TEST(SettingsFile, DamageCostsOnlyTheBadLines) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    const std::filesystem::path file = m.fe.settingsPath;
    std::string text = "key.gear = K\n";
    text += "garbage without an equals sign\n";
    // The length is passed because the bytes begin with a zero, where a plain C string would
    // already end.
    text += std::string("\x00\xff\xfe\x01 = \x80\x81\n", 11);
    text += "key.flaps = Banana\n";
    text += "unknown.setting = 1\n";
    text += "joy.roll.axis = 3\r\n";  // a line end of another system
    text += "key.radar = T";          // no line end at the end
    writeFile(file, text);
    const std::vector<std::string> problems = m.load();
    // One problem each for the line without an equals sign, the raw bytes, the unknown key name
    // and the unknown setting.
    EXPECT_EQ(problems.size(), 4u);
    EXPECT_EQ(m.fe.keyBindings.pressCommand(key(0x25)), vtr::kCtlGear);
    EXPECT_EQ(m.fe.keyBindings.pressCommand(key(0x14)), vtr::kCtlRadar);
    // The flaps' line was rejected, so they keep their default F.
    EXPECT_EQ(m.fe.keyBindings.pressCommand(key(0x21)), vtr::kCtlFlaps);
    EXPECT_EQ(m.fe.settings.get("joy.roll.axis"), "3");
}

TEST(SettingsFile, AHugeFileIsReadOnlyAsFarAsTheLimit) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    std::string text = "key.gear = K\n";
    // Stops once the text is longer than the limit, so the flaps line added next starts past it.
    // The padding is made of comment lines, so one cut off at the limit adds no problem of its
    // own.
    while (text.size() <= vtr::kSettingsFileLimit)
        text += "# padding padding padding padding padding padding padding padding\n";
    text += "key.flaps = J\n";  // beyond the limit
    writeFile(m.fe.settingsPath, text);
    const std::vector<std::string> problems = m.load();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("1 MiB"), std::string::npos);
    EXPECT_EQ(m.fe.keyBindings.pressCommand(key(0x25)), vtr::kCtlGear);
    EXPECT_EQ(m.fe.keyBindings.pressCommand(key(0x21)), vtr::kCtlFlaps);
}

TEST(SettingsFile, MissingOrUnreadableKeepsTheDefaults) {
    vtrtest::TempFolder folder;
    FileMenus missing(folder);
    EXPECT_TRUE(missing.load().empty());
    EXPECT_TRUE(missing.fe.keyBindings.isDefault());
    // A folder where the file should be: not read, not waited on.
    std::filesystem::create_directory(missing.fe.settingsPath);
    // A second set of menus on the same folder gets the same path, where a directory now stands,
    // and starts from fresh settings.
    FileMenus folderInstead(folder);
    EXPECT_TRUE(folderInstead.load().empty());
    EXPECT_TRUE(folderInstead.fe.keyBindings.isDefault());
}

TEST(SettingsFile, ProblemsAreShownOnceEachAndPrintable) {
    std::vector<std::string> problems(vtr::kSettingsProblemLimit + 5, "line 1: bad");
    // The two bytes that cannot be printed must each come out as a question mark.
    problems[0] = std::string("line 1: unknown setting \"\x01\xff\"");
    ::testing::internal::CaptureStderr();
    vtr::reportSettingsProblems(problems);
    const std::string out = ::testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this checks what the
    // output begins with.
    EXPECT_EQ(out.rfind("vtrnative.cfg: line 1: unknown setting \"??\"\n", 0), 0u) << out;
    EXPECT_NE(out.find("vtrnative.cfg: 5 more lines ignored\n"), std::string::npos);
    size_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    // One line for each problem up to the limit, plus one that sums up the five left over.
    EXPECT_EQ(lines, vtr::kSettingsProblemLimit + 1);
}

// ---- The CONTROLS screen ----

int rowOf(int command) {
    for (int row = 0; row < vtr::controlsRowCount(); ++row)
        if (vtr::controlsRowCommand(row) == command)
            return row;
    return -1;
}

// Clicks the row of a command (scrolled into view with the keys).
void clickRow(FileMenus& m, int command) {
    // The command must have a row, as the loop below runs until the selection reaches it.
    const int row = rowOf(command);
    // 0x28 and 0x26 are the virtual key codes of Down and Up.
    while (m.fe.controls.selected != row)
        vtr::frontEndKey(m.fe, m.fe.controls.selected < row ? 0x28 : 0x26);
    // Worked out only after the loop, because moving the selection may scroll the list. With row
    // 12 selected and row 5 at the top, the click goes 7 row heights below the first row, plus 4
    // to land inside it.
    const int visible = row - m.fe.controls.first;
    m.clickAt(320, vtr::kControlsFirstRowY + vtr::kControlsRowHeight * visible + 4);
}

TEST(ControlsScreen, ReachedFromTheOptionsScreenByButtonAndKey) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    m.load();
    vtr::enterScreen(m.fe, vtr::kScreenOptions);
    m.click(vtr::kActionOpenControls);
    EXPECT_EQ(m.fe.screen, vtr::kScreenControls);
    EXPECT_EQ(vtr::frontEndKey(m.fe, 0x1B), vtr::kStay);  // Escape: back
    EXPECT_EQ(m.fe.screen, vtr::kScreenOptions);
    vtr::frontEndKey(m.fe, vtr::kOpenControlsKey);
    EXPECT_EQ(m.fe.screen, vtr::kScreenControls);
    m.clickControls(vtr::kActionControlsDone);
    EXPECT_EQ(m.fe.screen, vtr::kScreenOptions);
}

TEST(ControlsScreen, BindingAKeyIsSavedAndShown) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    m.load();
    vtr::frontEndAction(m.fe, vtr::kActionOpenControls);
    clickRow(m, vtr::kCtlGear);
    ASSERT_TRUE(m.fe.controls.waiting);
    // Modifiers alone and auto-repeats wait on; Ctrl+K binds.
    EXPECT_TRUE(vtr::controlsCaptureKey(m.fe, key(0x1D), false, 0x11));
    // The third argument marks an auto-repeat. Without that test the Enter that opened the wait,
    // still held down, would be taken as the new key.
    EXPECT_TRUE(vtr::controlsCaptureKey(m.fe, key(0x1C), true, 0x0D));
    EXPECT_TRUE(m.fe.controls.waiting);
    EXPECT_TRUE(vtr::controlsCaptureKey(m.fe, with(key(0x25), false, true, false), false, 'K'));
    EXPECT_FALSE(m.fe.controls.waiting);
    EXPECT_EQ(m.fe.keyBindings.pressCommand(with(key(0x25), false, true, false)), vtr::kCtlGear);
    // The new chord replaces the row's old key and is not added beside it.
    EXPECT_EQ(m.fe.keyBindings.pressCommand(key(0x22)), -1);
    ASSERT_EQ(m.written.count(m.fe.settingsPath), 1u);
    // The line break in front of the name matters: a commented-out line would not match.
    EXPECT_NE(m.written[m.fe.settingsPath].find("\nkey.gear = Ctrl+K\n"), std::string::npos);
    EXPECT_EQ(vtr::controlsRowText(m.fe, rowOf(vtr::kCtlGear)).keys, "CTRL+K");
    // Not waiting, the keys are the menus' again.
    EXPECT_FALSE(vtr::controlsCaptureKey(m.fe, key(0x22), false, 'G'));

    // The file read at the next start gives the same binding.
    FileMenus next(folder);
    // The save went only into the map, so it is put on disk by hand for the second set of menus to
    // load.
    writeFile(next.fe.settingsPath, m.written[m.fe.settingsPath]);
    EXPECT_TRUE(next.load().empty());
    EXPECT_EQ(next.fe.keyBindings.keys(vtr::kCtlGear),
              std::vector<KeyChord>{with(key(0x25), false, true, false)});
}

TEST(ControlsScreen, AConflictIsRefusedWithANotice) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    m.load();
    vtr::frontEndAction(m.fe, vtr::kActionOpenControls);
    clickRow(m, vtr::kCtlGear);
    vtr::controlsCaptureKey(m.fe, key(0x13), false, 'R');
    EXPECT_FALSE(m.fe.controls.waiting);
    EXPECT_EQ(m.fe.controls.notice, "~4R IS ALREADY RADAR ON/OFF - NOT CHANGED");
    EXPECT_EQ(m.fe.keyBindings.pressCommand(key(0x22)), vtr::kCtlGear);
    // A refused key ends the wait but must not cause a save.
    EXPECT_TRUE(m.written.empty());
    // Escape while waiting cancels and binds nothing.
    clickRow(m, vtr::kCtlGear);
    // The capture consumes this Escape. Passed on to the menus, it would leave the screen.
    EXPECT_TRUE(vtr::controlsCaptureKey(m.fe, key(0x01), false, 0x1B));
    EXPECT_FALSE(m.fe.controls.waiting);
    EXPECT_EQ(m.fe.screen, vtr::kScreenControls);
    EXPECT_TRUE(m.written.empty());
}

TEST(ControlsScreen, ClearAndDefaults) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    m.load();
    vtr::frontEndAction(m.fe, vtr::kActionOpenControls);
    clickRow(m, vtr::kCtlFire);
    // The click on the row began a wait, which has to be cancelled first so that Delete goes to
    // the menus and is not captured as a key.
    vtr::controlsCaptureKey(m.fe, key(0x01), false, 0x1B);  // not waiting
    // 0x2E is a virtual key code here; as a scan code, in the key tests above, it is C.
    vtr::frontEndKey(m.fe, 0x2E);                           // Delete clears the row
    EXPECT_TRUE(m.fe.keyBindings.keys(vtr::kCtlFire).empty());
    // Clearing covers the joystick and the pad too, and stores "none" explicitly, since an unset
    // entry would mean the default again.
    EXPECT_EQ(m.fe.settings.get("joy.button.1"), "none");
    EXPECT_EQ(m.fe.settings.get("pad.button.righttrigger"), "none");
    const vtr::ControlsRowText cleared = vtr::controlsRowText(m.fe, rowOf(vtr::kCtlFire));
    EXPECT_EQ(cleared.keys + cleared.joystick + cleared.pad, "---");
    m.clickControls(vtr::kActionControlsDefaults);
    EXPECT_TRUE(m.fe.keyBindings.isDefault());
    const vtr::ControlsRowText back = vtr::controlsRowText(m.fe, rowOf(vtr::kCtlFire));
    EXPECT_EQ(back.keys, "SPACE");
    EXPECT_EQ(back.joystick, "B1");
    EXPECT_EQ(back.pad, "RT");
    // Every control setting is back at its default: the file shows them all commented out.
    const std::string& file = m.written[m.fe.settingsPath];
    EXPECT_EQ(file.find("\nkey."), std::string::npos);
    EXPECT_EQ(file.find("\njoy."), std::string::npos);
}

TEST(ControlsScreen, ButtonsAndAxesBind) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    m.load();
    vtr::frontEndAction(m.fe, vtr::kActionOpenControls);
    EXPECT_FALSE(vtr::controlsWantController(m.fe));
    clickRow(m, vtr::kCtlEject);
    ASSERT_TRUE(vtr::controlsWantController(m.fe));
    vtr::RawControllerInput in;
    in.joystick = true;
    in.joyAxisPresent = 0x0F;
    in.joyButtons = 1u << 2;  // held when the wait began: not taken
    // The first sample only records what is already held. The second, identical one shows that a
    // button held from the start is not taken later either.
    vtr::controlsControllerInput(m.fe, in);
    vtr::controlsControllerInput(m.fe, in);
    EXPECT_TRUE(m.fe.controls.waiting);
    // Bit 11 is button 12, since the setting names and the screen count buttons from 1.
    in.joyButtons |= 1u << 11;
    vtr::controlsControllerInput(m.fe, in);
    EXPECT_FALSE(m.fe.controls.waiting);
    EXPECT_EQ(m.fe.settings.get("joy.button.12"), "eject");
    EXPECT_EQ(vtr::controlsRowText(m.fe, rowOf(vtr::kCtlEject)).joystick, "B12");

    // The pad's A to the radar.
    clickRow(m, vtr::kCtlRadar);
    vtr::RawControllerInput pad;
    pad.pad = true;
    // A sample with nothing pressed comes first, so that A then counts as newly pressed.
    vtr::controlsControllerInput(m.fe, pad);
    pad.padButtons = 0x1000;
    vtr::controlsControllerInput(m.fe, pad);
    EXPECT_EQ(m.fe.settings.get("pad.button.a"), "radar");

    // The throttle row (the fourth: the axes come first) takes the joystick's U axis moved
    // from its rest.
    vtr::frontEndKey(m.fe, 0x24);  // Home
    // The axis rows come in the order of the axis constants, so the constant is also the number of
    // steps down from the first row.
    for (int i = 0; i < vtr::kAxisThrottle; ++i)
        vtr::frontEndKey(m.fe, 0x28);
    vtr::frontEndKey(m.fe, 0x0D);
    ASSERT_TRUE(m.fe.controls.waiting);
    in = {};
    in.joystick = true;
    // Six axes are present this time: index 4 would be missing from the 0x0F used above.
    in.joyAxisPresent = 0x3F;
    in.joyAxes[4] = -1.0f;
    vtr::controlsControllerInput(m.fe, in);
    // Movement is measured from the first sample, not from the centre. From -1.0 this is a move of
    // 0.3, too small, while 0.2 is a move of 1.2 and binds, although it lies close to the centre.
    in.joyAxes[4] = -0.7f;  // not far enough
    vtr::controlsControllerInput(m.fe, in);
    EXPECT_TRUE(m.fe.controls.waiting);
    in.joyAxes[4] = 0.2f;
    vtr::controlsControllerInput(m.fe, in);
    EXPECT_FALSE(m.fe.controls.waiting);
    EXPECT_EQ(m.fe.settings.get("joy.throttle.axis"), "4");
    EXPECT_EQ(vtr::controlsRowText(m.fe, vtr::kAxisThrottle).joystick, "AXIS U");
}

TEST(ControlsScreen, DrawsEveryPageWithoutLeavingTheFrame) {
    vtrtest::TempFolder folder;
    FileMenus m(folder);
    m.load();
    vtr::frontEndAction(m.fe, vtr::kActionOpenControls);
    vtr::Frame640 frame;
    for (int page = 0; page < 4; ++page) {
        vtr::frontEndDraw(m.fe, frame);
        m.clickControls(vtr::kActionControlsDown);
    }
    // Scrolling stops with the last page full and the selection on the last row: with 40 rows and
    // 14 visible, the top row would be 26 and the selected one 39.
    EXPECT_EQ(m.fe.controls.first, vtr::controlsRowCount() - vtr::kControlsVisibleRows);
    EXPECT_EQ(m.fe.controls.selected, vtr::controlsRowCount() - 1);
}

}  // namespace
