/*
 * Builds archives in memory with ArchiveWriter and checks that ResourceArchive finds members,
 * refuses unusable files and works out the four-byte key that scrambles the names. Opening needs a
 * key first: a hint is taken if it decodes the names, otherwise the key is detected from the
 * bytes. Lookup then returns views with a pointer and a size, which is why the archive stays alive
 * while they are read. Several tests enter positions, sizes or counts that do not match the data,
 * to pin down what is left out of the directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "data/resource_archive.h"
#include "datakit/archive_writer.h"

namespace {

using datakit::ArchiveWriter;
using vtr::ArchiveKey;
using vtr::ResourceArchive;

// Copies a member's bytes into a string. A missing member gives an empty string as well, so
// absence is tested on the view itself.
std::string text(vtr::MemberView m) {
    return m ? std::string(reinterpret_cast<const char*>(m.data), m.size) : std::string();
}

TEST(ResourceArchive, LookupRules) {
    ArchiveWriter w;
    w.add("CLICK.WAV", "click")
        .add("MENULOOP.MID", "twelve chars")
        .add("DUP.PCX", "first")
        .add("DUP.PCX", "second")
        .add("lower.txt", "stored in lower case")
        .addRaw("EMPTY.WAV", 0, 0);
    ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(w.build()));

    EXPECT_EQ(text(archive.find("click.wav")), "click");
    // Equal pointers show that both spellings reach the same stored bytes, not two members with
    // equal content.
    EXPECT_EQ(archive.find("click.wav").data, archive.find("CLICK.WAV").data);
    EXPECT_EQ(text(archive.find("MENULOOP.MID")), "twelve chars");
    // The first 12 of these 13 characters are a stored name, so a query cut to the field's length
    // would match.
    EXPECT_FALSE(archive.find("MENULOOP.MIDI")) << "queries over 12 characters never match";
    // Eleven characters of a twelve-character name: a prefix is not a match.
    EXPECT_FALSE(archive.find("MENULOOP.MI"));
    EXPECT_EQ(text(archive.find("DUP.PCX")), "second") << "the later entry wins";
    EXPECT_FALSE(archive.find("EMPTY.WAV")) << "size 0 is not entered";
    EXPECT_EQ(text(archive.find("LOWER.TXT")), "stored in lower case");
    EXPECT_FALSE(archive.find(""));
    // Six entries were added; the two DUP.PCX count once and the empty one is left out, which
    // leaves four.
    EXPECT_EQ(archive.memberCount(), 4u);
}

TEST(ResourceArchive, NamesEndingWithCutsAndSorts) {
    ArchiveWriter w;
    // Added out of order to show the sorting. The bare ".PAK" would leave an empty name once its
    // ending is cut, and it is missing from the result.
    w.add("SU27.PAK", "3DPK").add("F16.PAK", "3DPK").add(".PAK", "bare").add("A.PCX", "x");
    ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(w.build()));
    EXPECT_EQ(archive.namesEndingWith(".PAK"), (std::vector<std::string>{"F16", "SU27"}));
    EXPECT_EQ(archive.namesEndingWith(".pak"), (std::vector<std::string>{"F16", "SU27"}));
    EXPECT_TRUE(archive.namesEndingWith(".WAV").empty());
}

TEST(ResourceArchive, DirectoryClaimsBeyondTheFileAreNeverRead) {
    ArchiveWriter w;
    w.add("GOOD.WAV", "data");
    // A 16-byte header, four 20-byte directory entries and the four bytes of "data" make 100
    // bytes.
    const uint32_t fileSize = static_cast<uint32_t>(16 + 20 * 4 + 4);
    // Positions count from byte 20 of the file: 78 + 20 + 3 = 101, one more than the 100 bytes
    // there are.
    w.addRaw("PASTEND.WAV", fileSize - 20 - 2, 3);  // ends one byte past the file
    // 76 + 20 + 4 = 100, so this entry covers bytes 96 to 99 and must be accepted.
    w.addRaw("ATEND.WAV", fileSize - 20 - 4, 4);    // ends exactly at the end: the GOOD bytes
    // position + 20 + size wraps to 4 in 32-bit arithmetic.
    w.addRaw("WRAP.WAV", 0xFFFFFFF0u, 0x10u);
    w.setClaimedCount(1000000);  // far more entries than the file holds
    std::vector<uint8_t> bytes = w.build();
    // The positions above were worked out from this size, so a change in the writer's layout stops
    // the test here.
    ASSERT_EQ(bytes.size(), fileSize);

    ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(bytes));
    EXPECT_EQ(text(archive.find("GOOD.WAV")), "data");
    EXPECT_EQ(text(archive.find("ATEND.WAV")), "data");
    EXPECT_FALSE(archive.find("PASTEND.WAV"));
    EXPECT_FALSE(archive.find("WRAP.WAV"));
}

TEST(ResourceArchive, OpenFailures) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    ArchiveWriter badMagic;
    // The name and content are usable; only the magic differs, and only after its first eight
    // characters.
    badMagic.add("A.WAV", "x").setMagic("RESOURCE1xxx");
    ArchiveWriter onlyEmpty;
    // An entry of size 0 is not entered, so this archive ends up with no members and counts as a
    // failure to open.
    onlyEmpty.addRaw("A.WAV", 0, 0);
    ArchiveWriter none;
    std::vector<uint8_t> header = ArchiveWriter().add("A.WAV", "x").build();
    // One byte less than the 16-byte header.
    header.resize(15);
    const Case cases[] = {
        {"no bytes", {}},
        {"shorter than the header", header},
        {"other magic", badMagic.build()},
        {"no usable member", onlyEmpty.build()},
        {"no members", none.build()},
    };
    for (const Case& c : cases) {
        ResourceArchive archive;
        EXPECT_FALSE(archive.openBytes(c.bytes)) << c.what;
    }
    ResourceArchive archive;
    EXPECT_FALSE(archive.open("/nonexistent/dir/RESOURCE.RES"));
}

TEST(ResourceArchive, OpenReadsFile) {
    const auto dir =
        std::filesystem::temp_directory_path() /
        (std::string("vtr_archive_test") + "_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "RESOURCE.RES").string();
    ASSERT_TRUE(ArchiveWriter().add("VTR.MSN", "list").writeFile(path));
    ResourceArchive archive;
    ASSERT_TRUE(archive.open(path));
    EXPECT_EQ(text(archive.find("vtr.msn")), "list");
    std::filesystem::remove_all(dir);
}

// Names of typical legacy shape: 8.3 names, several of them long.
const std::vector<std::string> kMixedNames = {
    "MAIN.PCX",   "CLICK.WAV",    "VTR.MSN",    "BUTTONS.PCX", "MENULOOP.MID",
    "BIN01.BIN",  "DEPTH01.PCX",  "SU27.PAK",   "F16.PAK",     "C01M01.ORF",
    "FATFNT.BMP", "SMALL640.BMP", "EF2000.PAK", "A.WAV"};
// MAIN.PCX alone, with 8 characters, leaves four padding bytes in the 12-byte name field; the
// other names leave one or none. The key has to come from very little padding.
const std::vector<std::string> kMostlyLong = {
    "BUTTONS.PCX",  "ICONS_G.PCX",  "ICONS_R.PCX",  "ICONS_B.PCX", "LOADING.PCX",
    "MENULOOP.MID", "SHADOW01.PCX", "SMALL320.BMP", "MISSMAP.PCX", "MAIN.PCX"};
const std::vector<std::string> kSingle = {"A.WAV"};
// The other extreme: "A" leaves eleven of its twelve bytes as padding.
const std::vector<std::string> kShortNames = {"A", "B1", "C.X", "TAIL.MID", "Z"};

TEST(ResourceArchive, DetectsTheNameKey) {
    const ArchiveKey keys[] = {
        {0, 0, 0, 0}, {0xFF, 0x12, 0x80, 0x7F}, {0x5A, 0xC3, 0x17, 0x9E}, {0x20, 0x20, 0x20, 0x20}};
    const std::vector<std::string>* nameSets[] = {&kMixedNames, &kMostlyLong, &kSingle,
                                                  &kShortNames};
    // Each key is tried with each set of names, because detection depends on both the key's bits
    // and the lengths of the names.
    for (const ArchiveKey& key : keys) {
        for (const auto* names : nameSets) {
            ArchiveWriter w(key);
            // Each member's content is its own name, so a lookup that lands on the wrong entry is
            // visible in the text it returns.
            for (const std::string& n : *names)
                w.add(n, n);
            const std::vector<uint8_t> bytes = w.build();
            const auto found = ResourceArchive::detectKey(bytes);
            const std::string what = "key " + std::to_string(key[0]) + "," +
                                     std::to_string(key[1]) + " names " + names->front();
            // An assertion, because the next line reads through the optional.
            ASSERT_TRUE(found.has_value()) << what;
            EXPECT_EQ(*found, key) << what;

            // No hint is passed, so opening has to reach the key by itself, and every name must
            // then be found.
            ResourceArchive archive;
            ASSERT_TRUE(archive.openBytes(bytes)) << what;
            for (const std::string& n : *names)
                EXPECT_EQ(text(archive.find(n)), n) << what;
        }
    }
}

TEST(ResourceArchive, UnscrambledArchiveOfLongNamesOpens) {
    // No name is short enough to show key bytes 0 and 1; an unscrambled archive still opens.
    ArchiveWriter w;
    // The names have 10, 9 and 12 characters, so at most three bytes of a name field are padding.
    w.add("FATFNT.BMP", "f").add("BIN01.BIN", "b").add("SMALL640.BMP", "s");
    ResourceArchive archive;
    ASSERT_TRUE(archive.openBytes(w.build()));
    EXPECT_EQ(text(archive.find("BIN01.BIN")), "b");
    EXPECT_EQ(text(archive.find("FATFNT.BMP")), "f");
}

TEST(ResourceArchive, HintKeyIsUsedWhenItFitsAndIgnoredWhenItDoesNot) {
    const ArchiveKey key{0x11, 0x22, 0x33, 0x44};
    // Only 12-character names: no padding to detect the key from, the hint decides.
    ArchiveWriter w(key);
    w.add("MENULOOP.MID", "m").add("SHADOW01.PCX", "s");
    ResourceArchive hinted;
    // The hint is the key the names were written with, and key() must report it afterwards.
    ASSERT_TRUE(hinted.openBytes(w.build(), key));
    EXPECT_EQ(hinted.key(), key);
    EXPECT_EQ(text(hinted.find("SHADOW01.PCX")), "s");

    ArchiveWriter shortNames(key);
    // These short names leave enough padding for detection to take over once the hint fails.
    shortNames.add("A.WAV", "a").add("BB.PCX", "b");
    ResourceArchive wrongHint;
    ASSERT_TRUE(wrongHint.openBytes(shortNames.build(), ArchiveKey{0x80, 0x80, 0x80, 0x80}));
    EXPECT_EQ(wrongHint.key(), key) << "a hint that does not decode the names is passed over";
}

TEST(ResourceArchive, NoKeyFitsMeansNoArchive) {
    // First stored bytes 0x00 and 0x80: whatever key byte 0 is, one of the two names starts with
    // an unprintable byte.
    ArchiveWriter w({0, 0, 0, 0});
    w.add("", "x").add("\x80", "y");
    const std::vector<uint8_t> bytes = w.build();
    EXPECT_FALSE(ResourceArchive::detectKey(bytes).has_value());
    ResourceArchive archive;
    EXPECT_FALSE(archive.openBytes(bytes));
    // Even the key the archive was written with is refused as a hint, because the names it decodes
    // to are not printable.
    EXPECT_FALSE(archive.openBytes(bytes, ArchiveKey{0, 0, 0, 0}));
}

}  // namespace
