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

}  // namespace
