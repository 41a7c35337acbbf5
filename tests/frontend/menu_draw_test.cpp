#include <gtest/gtest.h>

#include "cockpit/frame640.h"
#include "frontend/front_end.h"
#include "menu_fixture.h"

namespace {

// A button sheet whose normal, highlighted and pressed columns have colours of their own.
vtr::IndexedImage stateSheet() {
    vtr::IndexedImage s;
    s.width = 720;
    s.height = 400;
    s.pixels.resize(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.pixels[static_cast<size_t>(y * s.width + x)] = static_cast<uint8_t>(1 + x / 240);
    const uint8_t colours[4][3] = {{0, 0, 0}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    for (size_t i = 0; i < 4; ++i)
        for (size_t c = 0; c < 3; ++c)
            s.palette[3 * i + c] = colours[i][c];
    return s;
}

uint32_t rgb(int r, int g, int b) {
    return 0xFF000000u | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(r);
}

TEST(MenuDraw, ButtonStatesDimmingAndPointer) {
    frontend_test::Menus m;
    m.fe.buttons = stateSheet();
    vtr::Frame640 frame;
    const auto& main = m.fe.buttonLists[0];
    auto at = [&](const vtr::Button& b) { return frame.pixel(b.screenX + 100, b.screenY + 10); };

    vtr::frontEndMouse(m.fe, main[1].screenX + 100, main[1].screenY + 10, false);
    m.fe.focus = 2;
    vtr::frontEndDraw(m.fe, frame);
    EXPECT_EQ(at(main[0]), rgb(10, 20, 30));  // normal
    EXPECT_EQ(at(main[2]), rgb(40, 50, 60));  // focused: highlighted
    // The pointer covers the hovered button's point; next to it the highlight shows.
    EXPECT_EQ(frame.pixel(main[1].screenX + 120, main[1].screenY + 10), rgb(40, 50, 60));
    EXPECT_NE(frame.pixel(main[1].screenX + 101, main[1].screenY + 11), rgb(40, 50, 60));
    // The disabled fourth button: its normal image, dimmed by 0.45 over its hit rectangle.
    EXPECT_EQ(at(main[3]), rgb(10 * 45 / 100, 20 * 45 / 100, 30 * 45 / 100));

    // Held over it: pressed. Held over the disabled one: still normal, dimmed.
    vtr::frontEndMouse(m.fe, main[1].screenX + 100, main[1].screenY + 10, true);
    vtr::frontEndDraw(m.fe, frame);
    EXPECT_EQ(frame.pixel(main[1].screenX + 120, main[1].screenY + 10), rgb(70, 80, 90));
    vtr::frontEndMouse(m.fe, main[3].screenX + 100, main[3].screenY + 10, true);
    vtr::frontEndDraw(m.fe, frame);
    EXPECT_EQ(frame.pixel(main[3].screenX + 120, main[3].screenY + 10),
              rgb(10 * 45 / 100, 20 * 45 / 100, 30 * 45 / 100));
}

TEST(MenuDraw, EditorWarningOnlyWhileNothingIsSet) {
    frontend_test::Menus m;
    vtr::Frame640 frame;
    vtr::enterScreen(m.fe, vtr::kScreenEditorEnemy);
    auto rowInk = [&](int y) {
        int differing = 0;
        const uint32_t bg = frame.pixel(0, y);
        for (int x = 100; x < 540; ++x)
            differing += frame.pixel(x, y) != bg;
        return differing;
    };
    vtr::frontEndDraw(m.fe, frame);
    EXPECT_GT(rowInk(398), 0);
    vtr::frontEndAction(m.fe, 1001);  // an enemy group
    vtr::frontEndDraw(m.fe, frame);
    EXPECT_EQ(rowInk(398), 0);
}

// The debriefing's replay hint appears only while a recording of the flight can be replayed.
TEST(MenuDraw, DebriefingReplayHintOnlyWhenOffered) {
    frontend_test::Menus m;
    vtr::Frame640 frame;
    vtr::enterScreen(m.fe, vtr::kScreenDebriefing);
    auto ink = [&] {
        // The hint's row, 26 pixels under the flight time line (174) of a result without goals.
        int differing = 0;
        for (int y = 200; y < 212; ++y)
            for (int x = 66; x < 400; ++x)
                differing += frame.pixel(x, y) != frame.pixel(0, y);
        return differing;
    };
    vtr::frontEndDraw(m.fe, frame);
    EXPECT_EQ(ink(), 0);
    m.fe.debrief.replayOffered = true;
    vtr::frontEndDraw(m.fe, frame);
    EXPECT_GT(ink(), 0);
}

// The empty-slot text belongs to the continue screen; on the new-pilot screen a free slot shows
// no name. Drawn with and without the image that holds the text, the screen is the same.
TEST(MenuDraw, EmptySlotTextOnlyOnTheContinueScreen) {
    frontend_test::Menus m;
    m.fe.roster.slots[1].campaign = 0;
    m.fe.roster.slots[1].name = "ACE";
    for (int screen : {vtr::kScreenNewPilot, vtr::kScreenContinue}) {
        SCOPED_TRACE(screen);
        vtr::enterScreen(m.fe, screen);
        m.fe.newPilotSlot = vtr::kNoSlot;
        vtr::Frame640 withText, withoutText;
        vtr::frontEndDraw(m.fe, withText);
        m.fe.image = nullptr;
        vtr::frontEndDraw(m.fe, withoutText);
        m.fe.image = &m.image;
        int differing = 0;
        for (int y = 0; y < vtr::Frame640::kHeight; ++y)
            for (int x = 0; x < vtr::Frame640::kWidth; ++x)
                differing += withText.pixel(x, y) != withoutText.pixel(x, y);
        if (screen == vtr::kScreenNewPilot)
            EXPECT_EQ(differing, 0);
        else
            EXPECT_GT(differing, 0);
    }
}

// The question before a pilot is replaced is drawn over the dimmed screen, its answers lit.
TEST(MenuDraw, ReplaceQuestionOverTheDimmedScreen) {
    frontend_test::Menus m;
    m.fe.roster.slots[0].campaign = 0;
    m.fe.roster.slots[0].name = "ACE";
    vtr::enterScreen(m.fe, vtr::kScreenNewPilot);
    m.fe.newPilotSlot = 0;
    m.fe.nameEdit = "NEW";
    vtr::Frame640 plain, asking;
    vtr::frontEndDraw(m.fe, plain);
    vtr::frontEndAction(m.fe, 30);
    ASSERT_TRUE(m.fe.confirmReplace);
    vtr::frontEndDraw(m.fe, asking);
    // A corner far from the box is the screen dimmed.
    const uint32_t p = plain.pixel(5, 470), a = asking.pixel(5, 470);
    EXPECT_EQ(a & 0xFFu, (p & 0xFFu) * 45 / 100);
    int differing = 0;  // the box's text
    for (int y = 206; y < 240; ++y)
        for (int x = 160; x < 480; ++x)
            differing += asking.pixel(x, y) != asking.pixel(152, 200);
    EXPECT_GT(differing, 50);
}

TEST(MenuDraw, UnsavedPilotsAreShownUnderEveryScreen) {
    frontend_test::Menus m;
    vtr::Frame640 frame;
    auto ink = [&] {
        vtr::frontEndDraw(m.fe, frame);
        int differing = 0;
        for (int y = 468; y < 478; ++y)
            for (int x = 100; x < 540; ++x)
                differing += frame.pixel(x, y) != frame.pixel(0, y);
        return differing;
    };
    for (int screen : {vtr::kScreenMain, vtr::kScreenNewPilot, vtr::kScreenBriefing}) {
        vtr::enterScreen(m.fe, screen);
        m.fe.saveFailed = false;
        const int without = ink();
        m.fe.saveFailed = true;
        EXPECT_GT(ink(), without) << screen;
    }
}

}  // namespace
