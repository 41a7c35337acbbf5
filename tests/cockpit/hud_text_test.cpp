#include <gtest/gtest.h>

#include "cockpit/hud_layout.h"
#include "cockpit/hud_text.h"
#include "cockpit/message_line.h"

namespace {

TEST(HudText, FillTemplateAndTrimLead) {
    struct Case {
        const char* pattern;
        int64_t value;
        const char* filled;
    };
    const Case cases[] = {
        {"###", 85, " 85"},
        {"###", 0, "  0"},
        {"FUEL: #####", 1234, "FUEL:  1234"},
        {"##", 12345, "12345"},         // longer than the run: inserted whole
        {"A ## B ##", 7, "A  7 B ##"},  // only the first run
        {"###", -5, " -5"},
        {"NO MARK", 3, "NO MARK"},
        {"", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtr::fillTemplate(c.pattern, c.value), c.filled) << c.pattern << c.value;
    EXPECT_EQ(vtr::trimLead("  5"), "5");
    EXPECT_EQ(vtr::trimLead("    5"), " 5");  // at most three
    EXPECT_EQ(vtr::trimLead(""), "");
}

TEST(HudText, DisplayTextConversion) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Gear UP", "GEAR UP"},
        {"MISSILE LAUNCH! (G: countermeasures)", "MISSILE LAUNCH! [G: COUNTERMEASURES]"},
        {"Fegyver: \xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xB6\xC5\x91\xC3\xBA\xC3\xBC\xC5\xB1",
         "FEGYVER: AEIOOOUUU"},
        {"\xC3\x81\xC3\x89\xC3\x8D\xC3\x93\xC3\x96\xC5\x90\xC3\x9A\xC3\x9C\xC5\xB0", "AEIOOOUUU"},
        {"x\xC3\xA4y\xE2\x82\xAC", "XY"},  // other high bytes dropped one by one
        {"end\xC3", "END"},                // a lead byte at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(vtr::displayText(c.in), c.out) << c.in;
}

TEST(HudText, LayoutAndFontChoice) {
    const vtr::HudLayout l = vtr::HudLayout::forWindow(1920, 1080);
    EXPECT_DOUBLE_EQ(l.scale, 4.5);
    EXPECT_DOUBLE_EQ(l.offsetX, 240);
    EXPECT_DOUBLE_EQ(l.x(320), 1680);
    EXPECT_DOUBLE_EQ(l.y(240), 1080);
    struct Case {
        int height;
        int lineWidth;
        bool small640;
        int pixelSize;
    };
    const Case cases[] = {
        {240, 1, false, 1},  // s 1: the 320 font at 1
        {480, 1, true, 1},   // s 2: a tie goes to the 640 font at 1
        {600, 1, true, 1},   // s 2.5
        {720, 2, false, 3},  // s 3: the 320 font at 3
        {1080, 2, true, 2},  // s 4.5: tie, the 640 font at 2
        {120, 1, false, 1},  // s 0.5: sizes never below 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        const vtr::HudLayout hl = vtr::HudLayout::forWindow(c.height * 2, c.height);
        EXPECT_EQ(hl.lineWidth, c.lineWidth);
        const vtr::HudFontChoice f = vtr::chooseHudFont(hl.scale);
        EXPECT_EQ(f.small640, c.small640);
        EXPECT_EQ(f.pixelSize, c.pixelSize);
    }
}

TEST(MessageLine, NewestLinesAndPause) {
    std::vector<sim::Notice> notices = {{"one", 5},  {"two", 1},  {"three", 5},
                                        {"four", 5}, {"five", 5}, {"six (6)", 5}};
    using Lines = std::vector<std::string>;
    // "two" has expired at 1.0; a notice is shown only while its expiry is later.
    EXPECT_EQ(vtr::currentNoticeLines(notices, 1.0),
              (Lines{"ONE", "THREE", "FOUR", "FIVE", "SIX [6]"}));
    EXPECT_EQ(vtr::hudMessageLines(notices, 1.0, false), (Lines{"FOUR", "FIVE", "SIX [6]"}));
    EXPECT_EQ(vtr::hudMessageLines(notices, 1.0, true), (Lines{"FIVE", "SIX [6]", "SZUNET (P)"}));
    EXPECT_EQ(vtr::hudMessageLines(notices, 5.0, true), (Lines{"SZUNET (P)"}));
    EXPECT_EQ(vtr::newestLines({"A", "B", "C"}, 2), (Lines{"B", "C"}));
}

}  // namespace
