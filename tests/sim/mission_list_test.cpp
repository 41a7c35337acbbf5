/*
 * Parses the list of missions and the header that the menus show, then cuts or overwrites the
 * bytes to find the limits. The quick missions must be complete for the list to parse, while the
 * campaigns after them may end early and keep their whole entries. The header needs just the first
 * 649 bytes of a mission file.
 */
#include <gtest/gtest.h>

#include "datakit/mission_writer.h"
#include "sim/mission_list.h"

namespace {

TEST(MissionList, ReadsQuickMissionsAndCampaigns) {
    datakit::MissionListWriter w;
    w.quick = {"ABCDE.ORF", "ABCD", "Q", "FIFTEENCHARSXYZ"};
    w.campaigns = {{"C1M1.ORF", "C1M2.ORF"}, {}, {"C3M1.ORF"}};
    w.unused = 0xDEADBEEF;
    sim::MissionList list;
    ASSERT_TRUE(sim::parseMissionList(w.build(), list));
    ASSERT_EQ(list.quick.size(), 4u);
    // A name of more than four characters loses its last four, whether or not they are an
    // extension: FIFTEENCHARSXYZ loses SXYZ, while ABCD and Q stay whole.
    const struct {
        const char* file;
        const char* id;
    } quick[] = {
        {"ABCDE.ORF", "ABCDE"}, {"ABCD", "ABCD"}, {"Q", "Q"}, {"FIFTEENCHARSXYZ", "FIFTEENCHAR"}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(list.quick[i].fileName, quick[i].file);
        EXPECT_EQ(list.quick[i].missionId, quick[i].id);
        EXPECT_EQ(list.quick[i].campaign, -1);
        EXPECT_EQ(list.quick[i].position, static_cast<int>(i));
    }
    ASSERT_EQ(list.campaigns.size(), 3u);
    EXPECT_TRUE(list.campaigns[1].empty());
    EXPECT_EQ(list.campaigns[0][1].missionId, "C1M2");
    EXPECT_EQ(list.campaigns[0][1].campaign, 0);
    EXPECT_EQ(list.campaigns[0][1].position, 1);
    EXPECT_EQ(list.campaigns[2][0].campaign, 2);
}

TEST(MissionList, StopsAtTheEndOfTheBytes) {
    datakit::MissionListWriter w;
    w.quick = {"A.ORF"};
    w.campaigns = {{"C1M1.ORF", "C1M2.ORF", "C1M3.ORF"}, {"C2M1.ORF"}};
    const auto full = w.build();
    // Cut inside the first campaign's third entry: two whole entries are kept.
    const size_t cut = 4 + 16 + 8 + 4 + 16 * 2 + 5;
    sim::MissionList list;
    ASSERT_TRUE(sim::parseMissionList(std::span(full).first(cut), list));
    ASSERT_EQ(list.campaigns.size(), 1u);
    EXPECT_EQ(list.campaigns[0].size(), 2u);
    // A campaign count far beyond the data.
    auto claims = full;
    // This is the low byte of the campaign count, just after the unused value, so 2 becomes 255.
    // The cut above left one campaign in the list; finding 2 and not 3 shows that a parse replaces
    // the old contents.
    claims[4 + 16 + 4] = 0xFF;
    ASSERT_TRUE(sim::parseMissionList(claims, list));
    EXPECT_EQ(list.campaigns.size(), 2u);
    // Every shorter length parses or fails cleanly; the quick list needs all its entries.
    for (size_t n = 0; n < full.size(); ++n) {
        const bool ok = sim::parseMissionList(std::span(full).first(n), list);
        // 20 = 4 + 16, the quick count and its one entry.
        EXPECT_EQ(ok, n >= 20) << n;
    }
    std::vector<uint8_t> huge{0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
    EXPECT_FALSE(sim::parseMissionList(huge, list));
}

TEST(MissionList, HeaderForTheMenus) {
    datakit::MissionWriter m;
    m.regionTime = 0x35;
    m.ammo = {1, 2, 3};
    m.title = "Night Raid";
    m.fuelClass = 2;
    m.briefing = "Fly low.";
    const auto bytes = m.build();
    sim::MissionHeader h;
    ASSERT_TRUE(sim::parseMissionHeader(bytes, h));
    // Counted from 0, as the menus index their regions and times of day.
    EXPECT_EQ(h.region, 5);
    EXPECT_EQ(h.timeOfDay, 2);
    EXPECT_EQ(h.startingAmmo, (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(h.title, "Night Raid");
    EXPECT_EQ(h.fuel, 15000);
    EXPECT_EQ(h.briefing, "Fly low.");
    // Fuel is 5000 · (class + 1), so class 255 gives 1280000, which needs more than 16 bits. The
    // time of day is held between 0 and 4.
    const struct {
        uint8_t regionTime, fuelClass;
        int region, timeOfDay, fuel;
    } cases[] = {{0x05, 0, 5, 0, 5000}, {0x7F, 255, 15, 4, 1280000}, {0x60, 1, 0, 4, 10000}};
    for (const auto& c : cases) {
        datakit::MissionWriter other;
        other.regionTime = c.regionTime;
        other.fuelClass = c.fuelClass;
        sim::MissionHeader o;
        ASSERT_TRUE(sim::parseMissionHeader(other.build(), o));
        EXPECT_EQ(o.region, c.region) << int{c.regionTime};
        EXPECT_EQ(o.timeOfDay, c.timeOfDay) << int{c.regionTime};
        EXPECT_EQ(o.fuel, c.fuel) << int{c.fuelClass};
    }
    EXPECT_TRUE(sim::parseMissionHeader(std::span(bytes).first(649), h));
    EXPECT_FALSE(sim::parseMissionHeader(std::span(bytes).first(648), h));
    // Fields that fill their whole space stop at its end.
    auto full = bytes;
    // No zero byte is left in either field, so the bounds set the lengths: 128 - 4 = 124 and 648 -
    // 132 = 516.
    std::fill(full.begin() + 4, full.begin() + 128, 'T');
    std::fill(full.begin() + 132, full.begin() + 648, 'B');
    ASSERT_TRUE(sim::parseMissionHeader(full, h));
    EXPECT_EQ(h.title.size(), 124u);
    EXPECT_EQ(h.briefing.size(), 516u);
}

}  // namespace
