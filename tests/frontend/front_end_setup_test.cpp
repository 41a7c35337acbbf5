/*
 * Checks how a front end is set up from an archive and an image built in memory, and where its
 * save file is then read, kept aside and written. Each test fills an ArchiveWriter and an
 * ImageWriter, may drop or damage members, and passes the built bytes through load() to
 * frontEndSetUp(). Failures of set-up are judged by the exact error text; saves are judged by the
 * path chosen, the roster read and the bytes left on disk. The tests for folders that cannot be
 * written are built only outside Windows, since they rely on /proc, file modes and XDG_DATA_HOME.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cockpit/frame640.h"

#include "data/legacy_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "frontend/front_end.h"
#include "frontend/save_file.h"
#include "temp_folder.h"

#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using datakit::ArchiveWriter;
using datakit::FrontEndFixture;
using datakit::ImageWriter;

// The two inputs of frontEndSetUp(). A FrontEnd has a pointer to its image, so the tests declare
// the Loaded before the front end and it is destroyed after it.
struct Loaded {
    vtr::ResourceArchive archive;
    vtr::LegacyImage image;
};

// Fills an out parameter because ASSERT_TRUE needs a function that returns void. A failure ends
// load() only: the test is marked failed but runs on.
void load(Loaded& out, const ArchiveWriter& aw, const ImageWriter& iw) {
    ASSERT_TRUE(out.archive.openBytes(aw.build()));
    ASSERT_TRUE(out.image.assign(iw.build()));
}

TEST(FrontEndSetUp, LoadsEverythingFromTheFullFixture) {
    FrontEndFixture fixture = FrontEndFixture::standard();
    fixture.quick[1].writeFile = false;  // listed, but its mission file is missing
    ArchiveWriter aw;
    ImageWriter iw;
    fixture.addTo(aw, iw);
    Loaded d;
    load(d, aw, iw);

    vtr::FrontEnd fe;
    std::string error;
    ASSERT_TRUE(vtr::frontEndSetUp(fe, d.archive, d.image, "prog", error)) << error;
    EXPECT_TRUE(error.empty());
#ifdef _WIN32
    EXPECT_EQ(fe.savePath, "prog\\vtrnative.sav");
#else
    // "prog" cannot be written (it does not exist): the save goes to the user's data folder.
    EXPECT_TRUE(fe.savePath.ends_with("/vtrnative/vtrnative.sav")) << fe.savePath;
#endif
    EXPECT_EQ(fe.screenPictures[0].width, 640);
    EXPECT_EQ(fe.screenPictures[7].pixels, fe.screenPictures[8].pixels);  // both PLYRSTAT
    EXPECT_NE(fe.screenPictures[0].pixels, fe.screenPictures[1].pixels);
    EXPECT_EQ(fe.cursor.width, 16);
    EXPECT_EQ(fe.mapLoaded, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(fe.iconSheetLoaded, (std::array<bool, 3>{true, true, true}));
    EXPECT_FALSE(fe.font.glyphs.empty());
    // A small letter is drawn with the glyph of its capital.
    EXPECT_EQ(fe.font.glyphFor('q'), fe.font.glyphFor('Q'));
    EXPECT_EQ(fe.regionNames, fixture.regionNames);
    EXPECT_EQ(fe.timeOfDayNames, fixture.timeNames);

    ASSERT_EQ(fe.quickMissions.size(), 2u);
    const vtr::MissionEntry& q = fe.quickMissions[0];
    EXPECT_EQ(q.missionId, "QM01");
    EXPECT_EQ(q.name, "HARBOUR STRIKE");
    EXPECT_EQ(q.description, "Destroy the ships in the harbour.");
    // The two bytes checked in this test fit one reading: the low hex digit is the region from 0,
    // the high one the time of day from 1. So 0x10 gives region 0 and time 1 - 1 = 0, and 0x51
    // below gives region 1 and time 5 - 1 = 4.
    EXPECT_EQ(q.region, 0);  // byte 0x10: region 1, time of day 1
    EXPECT_EQ(q.timeOfDay, 0);
    // A quick mission belongs to no campaign, which -1 marks.
    EXPECT_EQ(q.campaign, -1);
    EXPECT_EQ(q.index, 0);
    EXPECT_EQ(q.loads, (std::array<int, 3>{2, 4, 0}));
    EXPECT_EQ(q.fuel, 10000);  // class 1

    // Without its file the mission still takes its place in the list: the id stands in for the
    // name and the description stays empty.
    const vtr::MissionEntry& missing = fe.quickMissions[1];
    EXPECT_EQ(missing.missionId, "QM02");
    EXPECT_EQ(missing.name, "QM02");
    EXPECT_TRUE(missing.description.empty());
    EXPECT_EQ(missing.index, 1);

    ASSERT_EQ(fe.campaigns.size(), 2u);
    ASSERT_EQ(fe.campaigns[1].size(), 2u);
    // Campaigns and missions count from 0 here but from 1 in the id, so C02M01 is found at [1][0].
    const vtr::MissionEntry& c = fe.campaigns[1][0];
    EXPECT_EQ(c.missionId, "C02M01");
    EXPECT_EQ(c.name, "COLD FRONT");
    EXPECT_EQ(c.campaign, 1);
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(c.region, 1);  // byte 0x51: region 2, time of day 5
    EXPECT_EQ(c.timeOfDay, 4);
    EXPECT_EQ(c.fuel, 25000);  // class 4
    EXPECT_EQ(fe.campaigns[0][1].index, 1);
}

// Maps and icon sheets do not stop set-up. A missing one only clears its own flag, and the others
// keep their positions: BLUEDSRT.PCX is the third map, ICONS_R.PCX the second sheet.
TEST(FrontEndSetUp, OptionalPicturesMayBeMissing) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    aw.remove("BLUEDSRT.PCX");
    aw.remove("ICONS_R.PCX");
    Loaded d;
    load(d, aw, iw);
    vtr::FrontEnd fe;
    std::string error;
    ASSERT_TRUE(vtr::frontEndSetUp(fe, d.archive, d.image, "prog", error)) << error;
    EXPECT_EQ(fe.mapLoaded, (std::array<bool, 4>{true, true, false, true}));
    EXPECT_EQ(fe.iconSheetLoaded, (std::array<bool, 3>{true, false, true}));
}

TEST(FrontEndSetUp, EachMissingMemberGivesItsText) {
    struct Case {
        const char* member;
        const char* error;
    };
    // BUTTONS, CURSOR and LOADING share one text, so the message alone does not tell which of the
    // three is gone.
    const Case cases[] = {
        {"MSTRIP.PCX", "Missing menu image: MSTRIP.PCX"},
        {"MAIN.PCX", "Missing menu image: MAIN.PCX"},
        {"Q_LOGO.PCX", "Missing menu image: Q_LOGO.PCX"},
        {"MISSMAP.PCX", "Missing menu image: MISSMAP.PCX"},
        {"PLYRSTAT.PCX", "Missing menu image: PLYRSTAT.PCX"},
        {"MED_TEST.PCX", "Missing menu image: MED_TEST.PCX"},
        {"BUTTONS.PCX", "Missing menu graphics (BUTTONS/CURSOR/LOADING.PCX)"},
        {"CURSOR.PCX", "Missing menu graphics (BUTTONS/CURSOR/LOADING.PCX)"},
        {"LOADING.PCX", "Missing menu graphics (BUTTONS/CURSOR/LOADING.PCX)"},
        {"FATFNT.BMP", "Missing font: FATFNT.BMP"},
        {"VTR.MSN", "Missing VTR.MSN"},
    };
    // Every pass builds a full archive again and takes one member out, so the error can have no
    // other cause.
    for (const Case& c : cases) {
        ArchiveWriter aw;
        ImageWriter iw;
        datakit::addFrontEndMembers(aw, iw);
        // remove() has to report that the member was there. With a misspelt name the archive would
        // stay complete, and the failure would look like one of set-up.
        ASSERT_TRUE(aw.remove(c.member)) << c.member;
        Loaded d;
        load(d, aw, iw);
        vtr::FrontEnd fe;
        std::string error;
        EXPECT_FALSE(vtr::frontEndSetUp(fe, d.archive, d.image, "prog", error)) << c.member;
        EXPECT_EQ(error, c.error) << c.member;
    }
}

// Several members fail at once, but only one text comes back. MSTRIP.PCX is spoilt last and still
// reported, so the order of the checks in set-up decides, not the order of the changes made here.
TEST(FrontEndSetUp, FirstFailureInSetUpOrderWins) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    aw.remove("VTR.MSN");
    aw.remove("CURSOR.PCX");
    aw.remove("ENEMY.PCX");
    // A damaged picture counts as missing.
    aw.remove("MSTRIP.PCX");
    // The name is found again, but its bytes are no picture, so it is the decoding that fails; the
    // text is the same as for an absent member.
    aw.add("MSTRIP.PCX", "not a pcx");
    Loaded d;
    load(d, aw, iw);
    vtr::FrontEnd fe;
    std::string error;
    EXPECT_FALSE(vtr::frontEndSetUp(fe, d.archive, d.image, "prog", error));
    EXPECT_EQ(error, "Missing menu image: MSTRIP.PCX");
}

TEST(FrontEndSetUp, ReadsAndWritesTheSaveBesideTheProgram) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    Loaded d;
    load(d, aw, iw);
    vtrtest::TempFolder program;
    const std::filesystem::path save = program.path() / "vtrnative.sav";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // set-up reads it. The pilot line means slot 3, campaign 1, mission 2, not finished, highest
    // campaign 1.
    std::ofstream(save) << "pilot 3 1 2 0 1 TOP_GUN\ncur 3\nopt 40 50 60 1 0\n";

    vtr::FrontEnd fe;
    std::string error;
    ASSERT_TRUE(vtr::frontEndSetUp(fe, d.archive, d.image, program.str(), error)) << error;
    // Compared as paths and not as strings, so the kind of separator does not matter.
    EXPECT_EQ(std::filesystem::path(fe.savePath), save);
    EXPECT_EQ(fe.roster.slots[3].name, "TOP GUN");
    EXPECT_EQ(fe.roster.currentPilot, 3);
    EXPECT_EQ(fe.roster.options.soundVolume, 40);

    fe.roster.slots[3].mission = 3;
    ASSERT_TRUE(vtr::saveRoster(fe));
    // A fresh roster, so that equality below shows that the values came through the file.
    vtr::Roster back;
    ASSERT_TRUE(vtr::loadRoster(back, fe.savePath));
    EXPECT_EQ(back, fe.roster);

    fe.active = false;  // an inactive front end writes nothing
    fe.roster.slots[3].mission = 4;
    EXPECT_FALSE(vtr::saveRoster(fe));
    // The refused save must leave the file as it was: mission 3 is still there, not the 4 set in
    // memory.
    ASSERT_TRUE(vtr::loadRoster(back, fe.savePath));
    EXPECT_EQ(back.slots[3].mission, 3);
}

// Binary mode gives the bytes without any change of line ends. A file that cannot be opened gives
// an empty string, which differs from the contents expected in these tests.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Saves that were not read whole: what was read is used, and the file itself is kept, under a
// name of its own beside any earlier one, before the first save writes the roster.
TEST(FrontEndSetUp, ASaveNotReadWholeIsKeptAsideBeforeTheFirstSave) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    Loaded d;
    load(d, aw, iw);
    vtr::Roster pilots;
    pilots.slots[0].campaign = 1;
    pilots.slots[0].mission = 2;
    pilots.slots[0].name = "ACE";
    pilots.slots[4].campaign = 0;
    pilots.slots[4].name = "ROOKIE";
    const std::string written = vtr::formatRoster(pilots);
    // One damaged save. pilotsRead is 1 or 2: slot 0 is read in every case, and 2 means that slot
    // 4 is read too.
    struct Case {
        const char* what;
        std::string file;
        int pilotsRead;
    };
    // The first cut leaves "ROO" of the second name, which still makes a pilot in slot 4. The
    // second ends just before that pilot's line, so the text stops after a complete line and only
    // slot 0 is left.
    const Case cases[] = {
        {"above 16 MiB", written + std::string(17u << 20, '#'), 2},
        {"cut in a record", written.substr(0, written.find("ROOKIE") + 3), 2},
        {"cut at a line break", written.substr(0, written.find("pilot 4")), 1},
        {"garbage after the pilots", written + "\x01\x02\xff junk\n", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vtrtest::TempFolder program;
        const std::filesystem::path save = program.path() / "vtrnative.sav";
        // Carries the same time stamp as the clock set below, so the first name for the kept file
        // is already taken and "-2" has to be chosen.
        const std::filesystem::path earlier = save.string() + ".damaged-20261219-101500";
        std::ofstream(save, std::ios::binary) << c.file;
        std::ofstream(earlier, std::ios::binary) << "an earlier one";

        vtr::FrontEnd fe;
        std::string error;
        ASSERT_TRUE(vtr::frontEndSetUp(fe, d.archive, d.image, program.str(), error)) << error;
        std::vector<std::string> notices;
        // Replacing the services after set-up is early enough: set-up reads the damaged file, but
        // moving it aside and warning wait for the first save.
        fe.saveServices.timeStamp = [] { return std::string("20261219-101500"); };
        fe.saveServices.warn = [&](const std::string& text) { notices.push_back(text); };
        EXPECT_EQ(fe.roster.slots[0].name, "ACE");
        EXPECT_EQ(vtr::holdsPilot(fe.roster.slots[4]), c.pilotsRead == 2);

        // Leaving the quick-mission list saves.
        vtr::enterScreen(fe, vtr::kScreenQuick);
        // 0x1B is Escape. The save is thus reached from a key press and not from a direct call of
        // saveRoster().
        vtr::frontEndKey(fe, 0x1B);
        const std::filesystem::path kept = earlier.string() + "-2";
        EXPECT_EQ(readText(earlier), "an earlier one");
        EXPECT_EQ(readText(kept), c.file) << "the file as it was";
        // One notice has to name both files: the save and the place where the damaged one now
        // lies.
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(save.string()), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find(kept.string()), std::string::npos) << notices[0];
        vtr::Roster back;
        EXPECT_EQ(vtr::readRoster(back, save.string()), vtr::SaveRead::Whole);
        EXPECT_EQ(back.slots[0], fe.roster.slots[0]);
        EXPECT_FALSE(fe.saveFailed);

        // The file is now the roster's own: later saves replace it.
        ASSERT_TRUE(vtr::saveRoster(fe));
        // The three are the new save, the earlier kept file and the one kept just now. Moving the
        // save aside again would make a fourth and a second notice.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.path()),
                                std::filesystem::directory_iterator()),
                  3);
        EXPECT_EQ(notices.size(), 1u);
    }
}

TEST(FrontEndSetUp, ASaveThatCannotBeKeptAsideIsNotWrittenOver) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    Loaded d;
    load(d, aw, iw);
    vtrtest::TempFolder program;
    const std::filesystem::path save = program.path() / "vtrnative.sav";
    // The pcareer record stops after one of its 13 values, so the file counts as damaged and has
    // to be kept before anything is written.
    std::ofstream(save, std::ios::binary) << "pilot 1 0 0 0 0 ACE\npcareer 1 5";
    vtr::FrontEnd fe;
    std::string error;
    ASSERT_TRUE(vtr::frontEndSetUp(fe, d.archive, d.image, program.str(), error)) << error;
    std::vector<std::string> notices;
    fe.saveServices.moveAside = [](const std::string&, const std::string&) { return false; };
    fe.saveServices.warn = [&](const std::string& text) { notices.push_back(text); };
    EXPECT_FALSE(vtr::saveRoster(fe));
    // The second try shows that the refusal lasts. If the first failure dropped the need to keep
    // the file, this call would write over it.
    EXPECT_FALSE(vtr::saveRoster(fe));
    EXPECT_EQ(readText(save), "pilot 1 0 0 0 0 ACE\npcareer 1 5");
    EXPECT_TRUE(fe.saveFailed);
    ASSERT_FALSE(notices.empty());
    EXPECT_NE(notices[0].find("nothing is written over it"), std::string::npos) << notices[0];
}

#ifndef _WIN32
// With no folder to write to, a new pilot is still created, and the player is told that he is
// not saved: on the screen and on standard error.
TEST(FrontEndSetUp, NoWritableFolderIsToldOnScreenAndOnStandardError) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    Loaded d;
    load(d, aw, iw);
    const char* old = getenv("XDG_DATA_HOME");
    // Copied, because setenv() may change or free the storage that getenv() pointed to. From here
    // on the old pointer only tells whether the variable was set.
    const std::string kept = old ? old : "";
    // On Linux /proc takes no new files or folders, not even from the superuser, so both the
    // user's folder and the program folder fail.
    setenv("XDG_DATA_HOME", "/proc/vtrnative-none", 1);
    vtr::FrontEnd fe;
    std::string error;
    // The result is stored and checked only after the variable is restored. A failing ASSERT
    // leaves the test at once and would pass the changed environment on to later tests.
    const bool ok = vtr::frontEndSetUp(fe, d.archive, d.image, "/proc", error);
    if (old)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(ok) << error;
    // With neither folder usable, the path falls back to the program folder.
    EXPECT_EQ(fe.savePath, "/proc/vtrnative.sav");

    vtr::Frame640 frame;
    // Draws the screen and counts the pixels in rows 468 to 477 that differ from the leftmost
    // pixel of their row. The picture itself may add to the count, so only a comparison with an
    // earlier count says anything.
    auto noticeInk = [&] {
        vtr::frontEndDraw(fe, frame);
        int differing = 0;
        for (int y = 468; y < 478; ++y)
            for (int x = 100; x < 540; ++x)
                differing += frame.pixel(x, y) != frame.pixel(0, y);
        return differing;
    };
    vtr::frontEndAction(fe, 2);
    const int before = noticeInk();
    testing::internal::CaptureStderr();
    for (char c : std::string("maverick"))
        vtr::frontEndChar(fe, static_cast<uint8_t>(c));
    vtr::frontEndAction(fe, 30);
    vtr::frontEndAction(fe, 52);  // back from the briefing
    vtr::frontEndAction(fe, 31);  // and out: a second failed save
    const std::string stderrText = testing::internal::GetCapturedStderr();
    // Typed in small letters, stored in capitals.
    EXPECT_EQ(fe.roster.slots[0].name, "MAVERICK");
    EXPECT_TRUE(fe.saveFailed);
    EXPECT_NE(stderrText.find("vtrnative: the pilots could not be saved: /proc/vtrnative.sav"),
              std::string::npos)
        << stderrText;
    // One line break means one message, although two saves failed.
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << "told once";
    EXPECT_GT(noticeInk(), before);
}

// A program folder that cannot be written but holds the pilots: they are read from there while
// the user's folder has no save, and saved to the user's folder.
TEST(FrontEndSetUp, AReadOnlyProgramFolderStillGivesItsPilots) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    Loaded d;
    load(d, aw, iw);
    vtrtest::TempFolder program, home;
    const std::filesystem::path save = program.path() / "vtrnative.sav";
    std::ofstream(save) << "pilot 3 1 2 0 1 TOP_GUN\ncur 3\nstats 0 0 0 0 0 0\n";
    // Mode 0555 lets everybody read and enter the folder but not write to it; 0777 on the other
    // lets the user taken on below create a folder there.
    chmod(program.str().c_str(), 0555);
    chmod(home.str().c_str(), 0777);
    // Permissions bind only those who are not the superuser: the check runs as nobody then.
    const pid_t child = fork();
    // The child also keeps the change of user, which cannot be undone, and the new XDG_DATA_HOME
    // out of the test process.
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit() skips destructors and exit handlers, so the child does not remove the temporary
        // folders that the parent still needs. Status 77 means that the user could not be changed,
        // 100 that set-up failed.
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(77);
        setenv("XDG_DATA_HOME", home.str().c_str(), 1);
        vtr::FrontEnd fe;
        std::string error;
        // Every failed check sets a bit of its own: status 5 = 1 + 4 means a wrong path and a
        // wrong current pilot. All five together give 31, so no sum can be taken for 77 or 100.
        int failures = 0;
        if (!vtr::frontEndSetUp(fe, d.archive, d.image, program.str(), error))
            _exit(100);
        failures |= fe.savePath == (home.path() / "vtrnative" / "vtrnative.sav").string() ? 0 : 1;
        failures |= fe.roster.slots[3].name == "TOP GUN" ? 0 : 2;
        failures |= fe.roster.currentPilot == 3 ? 0 : 4;
        fe.roster.slots[3].mission = 4;
        failures |= vtr::saveRoster(fe) ? 0 : 8;
        vtr::Roster back;
        failures |= vtr::loadRoster(back, fe.savePath) && back.slots[3].mission == 4 ? 0 : 16;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Writable again before an assertion can end the test, so that an ordinary user can remove
    // what the folder holds.
    chmod(program.str().c_str(), 0755);
    // Only a child that ended by itself has an exit status; one killed by a signal fails here.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot become another user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): " << WEXITSTATUS(status);
    // The program folder served for reading only: the changed mission went to the user's folder.
    EXPECT_EQ(readText(save), "pilot 3 1 2 0 1 TOP_GUN\ncur 3\nstats 0 0 0 0 0 0\n");
}

TEST(FrontEndSetUp, AProgramFolderThatCannotBeWrittenKeepsTheSaveInTheUserDataFolder) {
    ArchiveWriter aw;
    ImageWriter iw;
    datakit::addFrontEndMembers(aw, iw);
    Loaded d;
    load(d, aw, iw);
    vtrtest::TempFolder home;
    const char* old = getenv("XDG_DATA_HOME");
    const std::string kept = old ? old : "";
    setenv("XDG_DATA_HOME", home.str().c_str(), 1);

    vtr::FrontEnd fe;
    std::string error;
    const bool ok = vtr::frontEndSetUp(fe, d.archive, d.image, "/proc", error);
    if (old)
        setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(std::filesystem::path(fe.savePath), home.path() / "vtrnative" / "vtrnative.sav");
    // Checked before any save, so it is set-up that creates the folder inside the user's data
    // folder.
    EXPECT_TRUE(std::filesystem::is_directory(home.path() / "vtrnative"));
    EXPECT_TRUE(vtr::saveRoster(fe));
    EXPECT_TRUE(std::filesystem::exists(fe.savePath));
}
#endif

}  // namespace
