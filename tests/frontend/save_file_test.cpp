/*
 * Checks the text format in which a roster is saved, and how files on disk are read and judged.
 * formatRoster() and parseRoster() work on text in memory; saveRoster(), loadRoster() and
 * readRoster() add the file around them. Reading does two things at once: it takes over what it
 * can from damaged text, and it tells separately whether the text was whole, parseRoster() by its
 * bool and readRoster() by a SaveRead value. The tests therefore check the values and the verdict
 * apart, and often compare a complete Roster so that an unwanted change in another field shows
 * too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "frontend/roster.h"
#include "frontend/save_file.h"
#include "temp_folder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using vtr::Roster;

// Reads the bytes unchanged, line ends included; a file that cannot be opened gives an empty
// string.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads into a roster of defaults and drops the verdict whole or damaged, so that damaged text can
// be compared by its values alone.
Roster parsed(std::string_view text) {
    Roster r;
    vtr::parseRoster(text, r);
    return r;
}

// A roster with every field away from its default.
Roster sampleRoster() {
    Roster r;
    r.slots[0].campaign = 2;
    r.slots[0].mission = 5;
    r.slots[0].name = "TOP GUN";
    r.slots[0].highestCampaign = 2;
    // The values run from -7 through 993 up to 11993: all different and one negative, so that a
    // swapped place or a lost sign shows.
    for (int k = 0; k < vtr::kCareerValueCount; ++k)
        r.slots[0].career[static_cast<size_t>(k)] = 1000 * k - 7;
    // Campaign -1 alone would make the slot empty; finished is what keeps this one a pilot.
    r.slots[4].campaign = -1;
    r.slots[4].finished = true;
    r.slots[4].highestCampaign = 5;
    r.slots[4].name = "ACE-9";
    r.slots[6].campaign = 0;  // a pilot with an empty name
    r.currentPilot = 4;
    r.options = {55, 66, 77, false, 0, true, false, true};
    // 17.25 is exact both in binary and in the six decimals written, so the round trip can be
    // compared with ==.
    r.stats = {12, 3, 40, 31, 250, 17.25};
    return r;
}

// A pilot line holds slot, campaign, mission, finished, highest campaign and name. The spaces of a
// name are written as underscores, so that it stays one word for the reader.
TEST(SaveFile, WritesTheExactTextFormat) {
    Roster r;
    r.slots[1].campaign = 0;
    r.slots[1].mission = 3;
    r.slots[1].name = "TOP GUN";
    r.slots[1].career[0] = 4200;
    // Index 12 is the last of the 13 career values, so the line shows that none is left out.
    r.slots[1].career[12] = -1;
    r.slots[2].finished = true;  // finished with campaign -1: still a pilot
    r.slots[2].highestCampaign = 4;
    r.slots[3].mission = 2;  // campaign -1 and not finished: empty, no lines
    r.slots[3].name = "GHOST";
    r.stats.hoursFlown = 1.5;
    // The pilots come in slot order, each with its pcareer line directly after it. The lines cur,
    // opt and stats follow once, even where they hold defaults.
    EXPECT_EQ(vtr::formatRoster(r),
              "pilot 1 0 3 0 0 TOP_GUN\n"
              "pcareer 1 4200 0 0 0 0 0 0 0 0 0 0 0 -1\n"
              "pilot 2 -1 0 1 4 PILOT\n"
              "pcareer 2 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
              "cur 0\n"
              "opt 100 80 100 1 1 0 1 0\n"
              "stats 0 0 0 0 0 1.500000\n");
}

TEST(SaveFile, RoundTripKeepsEveryField) {
    const Roster r = sampleRoster();
    const Roster back = parsed(vtr::formatRoster(r));
    Roster expected = r;
    expected.slots[6].name = "PILOT";  // an empty name is written as PILOT
    EXPECT_EQ(back, expected);

    Roster full;  // every slot in use
    for (int i = 0; i < vtr::kPilotSlotCount; ++i) {
        vtr::PilotSlot& s = full.slots[static_cast<size_t>(i)];
        s.campaign = i % 5;
        s.mission = i;
        s.name = "PILOT NO " + std::to_string(i);
        // Each slot sets a different career index, so a value that lands in the wrong slot or
        // column breaks the comparison.
        s.career[static_cast<size_t>(i)] = i + 100;
    }
    full.currentPilot = 6;
    EXPECT_EQ(parsed(vtr::formatRoster(full)), full);
}

TEST(SaveFile, ReadsTolerantly) {
    struct Case {
        const char* what;
        const char* text;
        std::function<void(Roster&)> expect;  // applied to the defaults
    };
    // Two kinds of bad record are told apart. A short or out-of-range pilot line is dropped alone
    // and the next record still counts, while a short pcareer, a pcareer for a bad slot or short
    // stats end the reading, so the "cur 2" after them has no effect.
    const Case cases[] = {
        {"empty", "", [](Roster&) {}},
        {"garbage lines", "hello world\n#### 12 13\n\n\t  \r\n%%%", [](Roster&) {}},
        {"unknown keywords are skipped", "colour 1 2 3\nopt 50 60 70 0 1\nzz",
         [](Roster& r) { r.options = {50, 60, 70, false, 1, false, true, false}; }},
        {"name with underscores", "pilot 1 0 2 0 1 TOP_GUN",
         [](Roster& r) {
             r.slots[1].campaign = 0;
             r.slots[1].mission = 2;
             r.slots[1].highestCampaign = 1;
             r.slots[1].name = "TOP GUN";
         }},
        {"short pilot line is ignored, the next record read", "pilot 2 0 3\ncur 4",
         [](Roster& r) { r.currentPilot = 4; }},
        {"pilot slot out of range is ignored", "pilot 7 0 0 0 0 X\npilot -1 0 0 0 0 Y\ncur 3",
         [](Roster& r) { r.currentPilot = 3; }},
        {"short pcareer keeps what came before and ends reading",
         "pilot 3 1 0 0 0 A\npcareer 3 5\ncur 2",
         [](Roster& r) {
             // The pilot line read before stays, but the single value 5 of the cut record is not
             // taken: the career keeps its zeros.
             r.slots[3].campaign = 1;
             r.slots[3].name = "A";
         }},
        {"pcareer of a bad slot ends reading",
         "cur 1\npcareer 9 1 2 3 4 5 6 7 8 9 10 11 12 13\n"
         "cur 2",
         [](Roster& r) { r.currentPilot = 1; }},
        {"older career, slot and medals records",
         "career 1 2 3 4 5 6 7 8 9 10 11 12 13\nslot 2 1 3\nmedals 5\nslot 8 1 1",
         [](Roster& r) {
             // The older career record has no slot number and goes to slot 0. A slot record has no
             // name, so one is made from the slot counted from 1: slot 2 becomes "PILOT 3". Slot 8
             // is out of range and changes nothing.
             r.slots[0].career = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
             r.slots[2].campaign = 1;
             r.slots[2].mission = 3;
             r.slots[2].name = "PILOT 3";
         }},
        {"cur outside -1..6 is none", "cur 9", [](Roster& r) { r.currentPilot = -1; }},
        {"cur -1", "cur -1", [](Roster& r) { r.currentPilot = -1; }},
        {"opt with four values leaves the switches", "opt 10 20 30 0",
         [](Roster& r) {
             // The fourth value, 0, is not taken, since no fifth follows it; the case with five
             // values above sets both.
             r.options.soundVolume = 10;
             r.options.musicVolume = 20;
             r.options.viewDistance = 30;
         }},
        {"opt with all eight values", "opt 1 2 3 0 0 1 0 1",
         [](Roster& r) { r.options = {1, 2, 3, false, 0, true, false, true}; }},
        {"opt out of range is held to 0..100", "opt 500 -20 99999999999999 1 7",
         [](Roster& r) { r.options = {100, 0, 100, true, 7, false, true, false}; }},
        {"huge and negative positions are held", "pilot 0 99999999 -7 5 -3 X",
         [](Roster& r) {
             // The campaign is held to 999 and the negative numbers to 0. Any number but 0 in the
             // finished place, here 5, counts as true.
             r.slots[0].campaign = 999;
             r.slots[0].mission = 0;
             r.slots[0].finished = true;
             r.slots[0].name = "X";
         }},
        {"stats", "stats 1 2 3 4 5 2.5", [](Roster& r) { r.stats = {1, 2, 3, 4, 5, 2.5}; }},
        {"short stats ends reading", "stats 1 2 3\ncur 2", [](Roster&) {}},
        {"hours that are no number or huge", "stats 1 1 1 1 1 1e999",
         [](Roster& r) { r.stats = {1, 1, 1, 1, 1, 1e9}; }},
        {"negative hours", "stats 0 0 0 0 0 -4", [](Roster&) {}},
        {"integer overflow is held", "stats 99999999999 -99999999999 0 0 0 0",
         [](Roster& r) {
             // Numbers beyond 32 bits stop at the nearest limit and do not wrap round.
             r.stats.kills = INT32_MAX;
             r.stats.crashes = INT32_MIN;
         }},
        {"control characters and '~' leave names",
         "pilot 0 0 0 0 0 ~4A\x01"
         "B\x7f\xff",
         [](Roster& r) {
             // The literal above is split after \x01 because a hex escape takes in all hex digits
             // that follow, and B is one. Of its seven characters '~', 0x01, 0x7F and 0xFF are
             // dropped, which leaves "4AB".
             r.slots[0].campaign = 0;
             r.slots[0].name = "4AB";
         }},
    };
    for (const Case& c : cases) {
        // Starts from the defaults, so each case also checks that the fields it does not name stay
        // untouched.
        Roster expected;
        c.expect(expected);
        EXPECT_EQ(parsed(c.text), expected) << c.what;
    }
}

TEST(SaveFile, LongNamesAreCutAndTheRestIsSkipped) {
    const std::string longName(10000, 'N');
    // The "pilot" glued to the name belongs to the same overlong word. It has to be skipped with
    // the rest and not taken for a new record, while "cur 5" on the next line is read.
    const Roster r = parsed("pilot 0 0 0 0 0 " + longName + "pilot\ncur 5");
    EXPECT_EQ(r.slots[0].name, std::string(63, 'N'));
    EXPECT_EQ(r.currentPilot, 5);

    Roster typed;  // a caller's overlong name is written cut, as one word
    typed.slots[0].campaign = 0;
    // The space is written as an underscore and, like the X, lies beyond the 63 characters kept.
    typed.slots[0].name = longName + " X";
    const Roster back = parsed(vtr::formatRoster(typed));
    EXPECT_EQ(back.slots[0].name, std::string(63, 'N'));
}

// Whatever a damaged file holds, reading ends, and what is then written reads back the same.
TEST(SaveFile, BadFilesGiveARosterThatSavesSoundly) {
    // A fixed seed gives the same files in every run, so a failure can be repeated.
    std::mt19937 rng(1996);
    std::vector<std::string> files;
    std::string random(3u << 20, '\0');
    for (char& c : random)
        c = static_cast<char>(rng());
    files.push_back(random);
    files.push_back(std::string(1u << 20, '\0'));
    std::string words;  // random keywords and numbers, the reader's worst case
    const char* vocabulary[] = {"pilot", "pcareer", "career", "slot", "medals", "cur",
                                "opt",   "stats",   "-",      "_",    "9e9",    "nan"};
    for (int i = 0; i < 200000; ++i) {
        // About a third of the words are keywords and the rest are 32-bit numbers. The 12 is the
        // size of the vocabulary and has to change with it.
        words += (rng() % 3 == 0) ? std::string(vocabulary[rng() % 12])
                                  : std::to_string(static_cast<int32_t>(rng()));
        words += (rng() % 8 == 0) ? '\n' : ' ';
    }
    files.push_back(words);
    for (const std::string& file : files) {
        Roster r = parsed(file);
        for (const vtr::PilotSlot& s : r.slots)
            EXPECT_LE(s.name.size(), 63u);
        const std::string text = vtr::formatRoster(r);
        Roster again;
        EXPECT_TRUE(vtr::parseRoster(text, again)) << "the writer's file reads whole";
        // Empty slots are not written, so compare what the file carries.
        for (vtr::PilotSlot& s : r.slots) {
            // The writer leaves out slots without a pilot and writes an empty name as PILOT. The
            // same is done to r here, or the comparison would fail on values that the file never
            // carried.
            if (!vtr::holdsPilot(s))
                s = vtr::PilotSlot{};
            else if (s.name.empty())
                s.name = "PILOT";
        }
        for (vtr::PilotSlot& s : again.slots) {
            if (!vtr::holdsPilot(s))
                s = vtr::PilotSlot{};
        }
        // Hours are written with six decimals, so they may come back slightly rounded. They are
        // compared with a tolerance and then made equal, so that everything else can be compared
        // exactly.
        EXPECT_NEAR(again.stats.hoursFlown, r.stats.hoursFlown, 1e-6);
        again.stats.hoursFlown = r.stats.hoursFlown;
        EXPECT_EQ(again, r);
        // The hours are the last word of the text. With the written value put back, formatting
        // again must give the same bytes.
        again.stats.hoursFlown = std::stod(text.substr(text.rfind(' ') + 1));
        EXPECT_EQ(vtr::formatRoster(again), text);
    }
}

TEST(SaveFile, LoadsAndSavesFiles) {
    vtrtest::TempFolder folder;
    const std::string path = (folder.path() / "vtrnative.sav").string();
    Roster r;
    EXPECT_FALSE(vtr::loadRoster(r, path));  // missing: defaults kept
    EXPECT_EQ(r, Roster{});

    const Roster sample = sampleRoster();
    std::string written;
    // Stands in for the real writer: it notes the content and also puts it on disk, where
    // loadRoster() finds it. The unnamed stream is closed before the function returns.
    const vtr::SaveWriter capture = [&](const std::string& p, std::string_view content) {
        EXPECT_EQ(p, path);
        written = content;
        std::ofstream(p, std::ios::binary) << content;
        return true;
    };
    ASSERT_TRUE(vtr::saveRoster(sample, path, capture));
    EXPECT_EQ(readText(path), vtr::formatRoster(sample));
    EXPECT_TRUE(vtr::loadRoster(r, path));
    // Compared as text, since the empty name in slot 6 comes back as PILOT and the two rosters are
    // not equal.
    EXPECT_EQ(vtr::formatRoster(r), written);
    // An empty SaveWriter holds no function to call, so the save has to report failure.
    EXPECT_FALSE(vtr::saveRoster(sample, path, vtr::SaveWriter{}));

    // Things named like the save that are no file: defaults, and no wait on a pipe.
    const std::filesystem::path folderPath = folder.path() / "folder.sav";
    std::filesystem::create_directory(folderPath);
    Roster untouched;
    EXPECT_FALSE(vtr::loadRoster(untouched, folderPath.string()));
#ifndef _WIN32
    const std::string pipePath = (folder.path() / "pipe.sav").string();
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so a plain open would hang the test.
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    EXPECT_FALSE(vtr::loadRoster(untouched, pipePath));
#endif
    EXPECT_EQ(untouched, Roster{});
}

// Whole: read to the end as the writer writes it; anything cut, unknown or malformed is not.
TEST(SaveFile, TellsAWholeFileFromADamagedOne) {
    const std::string written = vtr::formatRoster(sampleRoster());
    // Being whole does not require every record: empty text, blank lines, the older records and CR
    // LF line ends all pass.
    const char* whole[] = {
        "",
        " \n\t\n",
        "slot 2 1 3\nmedals 5\ncareer 1 2 3 4 5 6 7 8 9 10 11 12 13\nopt 10 20 30 0\n",
        "cur 3\nopt 40 50 60 1 0\n",
        "pilot 0 0 0 0 0 A\r\nstats 1 2 3 4 5 1.5\r\n",
    };
    for (const char* text : whole) {
        Roster r;
        EXPECT_TRUE(vtr::parseRoster(text, r)) << text;
    }
    Roster r;
    EXPECT_TRUE(vtr::parseRoster(written, r));
    // A disk that cut the file anywhere: mid-record, mid-name, at any line break.
    for (size_t cut = 1; cut < written.size(); ++cut) {
        Roster cutRoster;
        EXPECT_FALSE(vtr::parseRoster(written.substr(0, cut), cutRoster)) << cut;
    }
    // Some of these are lines that reading skips without stopping, such as the short pilot line
    // before "cur 4". Skipped or not, they mark the file as damaged.
    const std::string damaged[] = {
        written + "colour 1 2 3\n",
        "hello world\n",
        std::string("pilot 0 0 0 0 0 A\n\0\0stats 1 2 3 4 5 1\n", 37),
        "pilot 2 0 3\ncur 4\n",
        "pilot 7 0 0 0 0 X\n",
        "pcareer 3 5\n",
        "slot 9 1 1\n",
        "cur x\n",
        "opt\n",
        "stats 1 2 3\n",
        "medals\n",
    };
    for (const std::string& text : damaged) {
        Roster d;
        EXPECT_FALSE(vtr::parseRoster(text, d)) << text;
    }
}

// The reader streams: the records at the front of a file of any size are read, and so is the
// rest, however far behind.
TEST(SaveFile, ReadsAFileOfAnySizeFromItsFront) {
    vtrtest::TempFolder folder;
    const std::string path = (folder.path() / "vtrnative.sav").string();
    Roster one;
    one.slots[2].campaign = 1;
    one.slots[2].name = "ACE";
    one.slots[2].career[0] = 5000;
    const std::string front = vtr::formatRoster(one);
    constexpr size_t kBig = 17u << 20;  // above any limit a whole-file read would set

    // The 17 MiB form a single word that is no keyword: the file is damaged, yet the pilot in
    // front of it is kept.
    std::ofstream(path, std::ios::binary) << front << std::string(kBig, 'x') << '\n';
    Roster r;
    EXPECT_EQ(vtr::readRoster(r, path), vtr::SaveRead::Damaged);
    EXPECT_EQ(r.slots[2], one.slots[2]);

    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << front << std::string(kBig, ' ') << "stats 1 2 3 4 5 6.5\n";
    Roster far;
    // Spaces only separate words, so however many there are, the file stays whole. The stats at
    // the far end replace the zeros written in the front part.
    EXPECT_EQ(vtr::readRoster(far, path), vtr::SaveRead::Whole);
    EXPECT_EQ(far.slots[2], one.slots[2]);
    EXPECT_EQ(far.stats, (vtr::AllTimeStats{1, 2, 3, 4, 5, 6.5}));

    // Numbers far longer than any piece the reader holds at once.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "stats 1 2 3 4 5 0." << std::string(300000, '0') << "25\n";
    Roster tiny;
    // The 25 stands so far behind the point that the value is practically 0. The long number must
    // still be read as one word, or the file would not count as whole.
    EXPECT_EQ(vtr::readRoster(tiny, path), vtr::SaveRead::Whole);
    EXPECT_NEAR(tiny.stats.hoursFlown, 0.0, 1e-9);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "stats 1 2 3 4 5 2" << std::string(300000, '0') << ".5 cur 4\n";
    Roster huge;
    EXPECT_EQ(vtr::readRoster(huge, path), vtr::SaveRead::Whole);
    // A 2 with 300000 zeros is beyond what a double can hold and is held to 1e9. The "cur 4" on
    // the same line shows that reading goes on right behind the number.
    EXPECT_EQ(huge.stats.hoursFlown, 1e9);
    EXPECT_EQ(huge.currentPilot, 4);
}

TEST(SaveFile, TellsHowTheFileWasRead) {
    vtrtest::TempFolder folder;
    // One roster serves for all the reads below and is compared with the defaults afterwards, so
    // none of them may change it.
    Roster r;
    EXPECT_EQ(vtr::readRoster(r, (folder.path() / "none.sav").string()), vtr::SaveRead::Missing);
    EXPECT_EQ(vtr::readRoster(r, folder.str()), vtr::SaveRead::Refused);  // a folder
#ifndef _WIN32
    const std::string pipePath = (folder.path() / "pipe.sav").string();
    ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
    // Refused differs from Missing: something has the name of the save but cannot be read as a
    // file.
    EXPECT_EQ(vtr::readRoster(r, pipePath), vtr::SaveRead::Refused);
    if (geteuid() != 0) {  // the owner of every file reads it whatever its mode says
        const std::string locked = (folder.path() / "locked.sav").string();
        std::ofstream(locked) << "cur 2\n";
        chmod(locked.c_str(), 0);
        EXPECT_EQ(vtr::readRoster(r, locked), vtr::SaveRead::Refused);
    }
#endif
    EXPECT_EQ(r, Roster{});
    // The first name carries no number; a later one ends in its count, so 3 gives "-3".
    EXPECT_EQ(vtr::keptSaveName("/a/vtrnative.sav", "20261219-101500", 1),
              "/a/vtrnative.sav.damaged-20261219-101500");
    EXPECT_EQ(vtr::keptSaveName("/a/vtrnative.sav", "20261219-101500", 3),
              "/a/vtrnative.sav.damaged-20261219-101500-3");
}

// The arguments are the program folder, whether it can be written, the user's folder and the
// separator. The last two are passed in, so the Windows form can be checked on any platform.
TEST(SaveFile, ChoosesTheFolder) {
    EXPECT_EQ(vtr::chooseSavePath("/opt/vtr", true, "/home/a/.local/share/vtrnative", '/'),
              "/opt/vtr/vtrnative.sav");
    EXPECT_EQ(vtr::chooseSavePath("/opt/vtr", false, "/home/a/.local/share/vtrnative", '/'),
              "/home/a/.local/share/vtrnative/vtrnative.sav");
    // Nowhere better to go: the program folder, where saving may then fail quietly.
    EXPECT_EQ(vtr::chooseSavePath("/opt/vtr", false, "", '/'), "/opt/vtr/vtrnative.sav");
    EXPECT_EQ(vtr::chooseSavePath("C:\\Games\\VTR", true, "", '\\'),
              "C:\\Games\\VTR\\vtrnative.sav");
}

}  // namespace
