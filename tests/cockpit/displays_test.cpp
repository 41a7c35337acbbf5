// The six cockpit displays on small canvases: what they write where in both mappings, the scope
// and its markers, the horizon, the bezel on the frame and the merge into a display texture.
#include "cockpit/displays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "cockpit/frame640.h"
#include "render/model.h"
#include "sim/world.h"
#include "test_fonts.h"

namespace {

using namespace vtr;

// Each test shapes a small world or picture, calls one drawing, mapping or merge function and
// checks exact places and colours. Most go through draw(), which renders one display into the
// fixture's canvas and collects the text it writes in a log. Shapes are then checked by reading
// canvas pixels, texts by looking up log records. The default 320 x 240 canvas has the size of the
// layout, so layout coordinates in the expectations are pixel coordinates too. Expected positions
// are mostly left as sums, such as scope centre plus scaled offset, to show where they come from.
constexpr double kDeg = std::numbers::pi / 180.0;
// Red sits in the high byte and blue in the low one. Pixels and text records are compared with
// these for equality, so a slightly different shade fails.
constexpr uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kCyan = 0x00FFFF, kYellow = 0xFFFF00,
                   kGreen = 0x00BF00, kSky = 0x00A0C0;

// googletest builds a new fixture for each TEST_F, so units, notices and inputs set in one test do
// not reach the next.
class Displays : public ::testing::Test {
protected:
    void SetUp() override {
        sim::Unit p;
        p.name = "VTR";
        p.side = sim::kSidePlayer;
        p.isPlayer = 1;
        p.onGround = 0;
        p.x = p.z = 30000;
        // Heights are shown multiplied by 16, so 1000 here becomes the 16000 that the horizon and
        // attack tests look for.
        p.y = 1000;
        world.units.push_back(p);
        world.playerIndex = 0;
        font = cockpit_test::builtinFont();
        // Both font slots point at the fixture's own font. centreX() measures with that same font,
        // so its widths agree with the drawn text whichever slot a display uses.
        inputs.small640 = &font;
        inputs.small320 = &font;
    }
    // The reference goes stale when world.units grows, because push_back may move the elements.
    // Call this again after addUnit() instead of keeping the result.
    sim::Unit& player() { return world.units[0]; }
    // The offsets count from the player's present position, with +z ahead at heading 0. Category 0
    // starts in the air at height 2000, any other on the ground at 0; a test that wants something
    // else changes the unit afterwards through the returned index.
    int addUnit(const std::string& name, double dx, double dz, int category, int side) {
        sim::Unit u;
        u.name = name;
        u.category = category;
        u.side = side;
        u.onGround = category != 0;
        u.x = player().x + dx;
        u.y = category == 0 ? 2000 : 0;
        u.z = player().z + dz;
        world.units.push_back(u);
        return static_cast<int>(world.units.size()) - 1;
    }
    void draw(int display, bool texture, int w = 320, int h = 240) {
        // Emptied first so that find() cannot return a text left from an earlier draw in the same
        // test.
        log.clear();
        canvas.textLog = &log;
        drawDisplay(canvas, w, h, display, texture, world, inputs);
    }
    // Records of value 0, which is black, are passed over, so a black copy of a text never stands
    // in for the visible one. The pointer leads into log and must not be used after the next
    // draw().
    const CanvasTextRecord* findAt(const std::string& text, int x, int y) const {
        for (const CanvasTextRecord& r : log)
            if (r.text == text && r.value != 0 && r.x == x && r.y == y)
                return &r;
        return nullptr;
    }
    // Returns the first visible record in drawing order, or null. Callers assert on null before
    // they read a field where a missing text would otherwise crash the run.
    const CanvasTextRecord* find(const std::string& text) const {
        for (const CanvasTextRecord& r : log)
            if (r.text == text && r.value != 0)
                return &r;
        return nullptr;
    }
    // Half the width is rounded down, so a centred text of odd width can be off by one; the
    // callers allow a tolerance of 1 for that.
    int centreX(const CanvasTextRecord& r) const {
        return r.x + Canvas2D::textWidth(font, r.text, r.pixelSize) / 2;
    }
    // Whether any pixel of the colour lies within d pixels of (x, y).
    bool near(int x, int y, uint32_t colour, int d = 1) const {
        // Both ends are included: d = 1 looks at 9 pixels, d = 3 at 49. A larger d makes a
        // positive check looser but a negative check stricter.
        for (int j = y - d; j <= y + d; ++j)
            for (int i = x - d; i <= x + d; ++i)
                if (canvas.pixel(i, j) == colour)
                    return true;
        return false;
    }

    sim::World world;
    BitmapFont font;
    DisplayInputs inputs;
    Canvas2D canvas;
    std::vector<CanvasTextRecord> log;
};

TEST_F(Displays, MappingsOfBothModes) {
    // The height decides the scale: 480 / 240 = 2. The layout is then 640 wide, and centring it in
    // 1280 leaves 320 on the left.
    const DisplayMapping screen = displayMapping(1280, 480, 2, false);
    EXPECT_DOUBLE_EQ(screen.scaleX, 2);
    EXPECT_DOUBLE_EQ(screen.scaleY, 2);
    EXPECT_DOUBLE_EQ(screen.offsetX, 320);
    EXPECT_EQ(screen.lineWidth, 1);
    struct Case {
        int display;
        double layoutX, layoutY, pictureX, pictureY;
    };
    // The screen rectangle's corners land on the picture rectangle's.
    for (const Case& c :
         {Case{0, 89, 68, 20, 20}, Case{0, 232, 166, 108, 103}, Case{1, 230, 168, 108, 103},
          Case{3, 64, 24, 18, 17}, Case{5, 256, 216, 108, 110}, Case{4, 250, 212, 108, 110}}) {
        // The two axes scale separately. For display 0, 143 layout units across become 88 pixels
        // while 98 down become 83.
        const DisplayMapping m = displayMapping(128, 128, c.display, true);
        EXPECT_NEAR(m.x(c.layoutX), c.pictureX, 1e-9) << c.display;
        EXPECT_NEAR(m.y(c.layoutY), c.pictureY, 1e-9) << c.display;
        EXPECT_EQ(m.lineWidth, 1);
    }
}

TEST_F(Displays, ScopeRangesAndCompassTurnWithTheHeading) {
    struct Case {
        int rangeIndex;
        const char *outer, *inner;
    };
    // The inner ring is labelled with half the outer range. Index 9 lies past the last range and
    // must give the same labels as index 3.
    for (const Case& c :
         {Case{0, "10", "5"}, Case{1, "20", "10"}, Case{3, "80", "40"}, Case{9, "80", "40"}}) {
        inputs.rangeIndex = c.rangeIndex;
        draw(2, false);
        const CanvasTextRecord* outer = find(c.outer);
        const CanvasTextRecord* inner = find(c.inner);
        ASSERT_NE(outer, nullptr) << c.outer;
        ASSERT_NE(inner, nullptr) << c.inner;
        // (cx + 0.71r + 2, cy − 0.71r − 6) with the scope at (160, 120), radius 80.
        EXPECT_EQ(outer->x, static_cast<int>(160 + 0.71 * 80 + 2));
        // 120 - 56.8 - 6 = 57.2, cut to 57. The casts in these expectations drop the fraction, so
        // rounding instead would move some labels by a pixel.
        EXPECT_EQ(outer->y, static_cast<int>(120 - 0.71 * 80 - 6));
        EXPECT_EQ(inner->x, static_cast<int>(160 + 0.35 * 80 + 2));
    }
    inputs.rangeIndex = 1;
    draw(2, false);
    ASSERT_NE(find("N"), nullptr);
    EXPECT_NEAR(centreX(*find("N")), 160, 1);
    // The compass letters lie on a circle of radius 68, inside the scope's 80, and are written 2
    // higher: y = 50 for the letter straight up.
    EXPECT_EQ(find("N")->y, 120 - 68 - 2);
    EXPECT_NEAR(centreX(*find("S")), 160, 1);
    player().heading = 90 * kDeg;  // east up: north on the left
    draw(2, false);
    EXPECT_EQ(find("N")->x + Canvas2D::textWidth(font, "N", 1) / 2, 160 - 68);
    EXPECT_NEAR(centreX(*find("E")), 160, 1);
}

TEST_F(Displays, DefenceShowsThreatsAndBlinkingMissiles) {
    inputs.rangeIndex = 0;  // 10 nm: 80 / 3800 layout units per wu
    const int hunter = addUnit("MIG29", 0, 1900, 0, sim::kSideEnemy);  // 40 units ahead
    world.units[static_cast<size_t>(hunter)].target = 0;
    addUnit("MIG29", 1900, 0, 0, sim::kSideEnemy);   // 40 units right
    addUnit("SAM", -1900, 0, 1, sim::kSideEnemy);    // 40 units left
    addUnit("MIG29", 0, -1900, 0, sim::kSideEnemy);  // behind, on the ground: hidden
    world.units.back().onGround = 1;
    addUnit("F16", 0, -950, 0, sim::kSidePlayer);  // friends are not threats
    sim::Missile m;
    m.target = 0;
    m.x = player().x + 950;
    m.z = player().z + 950;
    world.missiles.push_back(m);
    world.human.chaff = 17;
    world.human.flares = 34;
    world.stepCount = 0;
    draw(2, false);
    EXPECT_TRUE(near(160, 120 - 40 - 2, kYellow));   // diamond tip of the hunter
    EXPECT_TRUE(near(160 + 40 - 2, 120 - 2, kRed));  // the other diamond's side
    EXPECT_TRUE(near(160 - 40 - 2, 120 - 2, kRed));  // the square's corner
    EXPECT_FALSE(near(160, 120 + 40, kRed, 3));
    EXPECT_FALSE(near(160, 120 + 20, kRed, 3));
    EXPECT_TRUE(near(160 + 20 + 3, 120 - 20 - 3, kYellow));  // the missile's X
    ASSERT_NE(find("17"), nullptr);
    EXPECT_NEAR(centreX(*find("17")), 91, 1);
    EXPECT_EQ(find("17")->y, 200);
    EXPECT_NEAR(centreX(*find("34")), 121, 1);
    EXPECT_NEAR(centreX(*find("CHAFF")), 91, 1);
    world.stepCount = 8;
    draw(2, false);
    EXPECT_FALSE(near(160 + 20 + 3, 120 - 20 - 3, kYellow));
}

TEST_F(Displays, NavigationRouteUnitsAndTargetTexts) {
    inputs.rangeIndex = 0;  // 130 / 3800 units per wu
    world.mission.routes.push_back(
        {{30000, 0, 30000 + 3800, 0, 0}, {30000 + 3800, 0, 30000 + 3800, 0, 0}});
    player().route = 0;
    world.human.flight.routePoint = 1;
    const int t = addUnit("mig29", 0, 3800, 0, sim::kSideEnemy);
    world.units[static_cast<size_t>(t)].speed = 610.0 / 378.95 * 1.5;  // mach 1.5
    world.units[static_cast<size_t>(t)].y = 20000 / 16.0;
    world.human.lockedTarget = t;
    draw(3, false);
    // The scope centre is (160, 168); the first point lies 130 units ahead.
    const CanvasTextRecord* one = find("1");
    const CanvasTextRecord* two = find("2");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(one->x, 163);
    EXPECT_EQ(one->y, 168 - 130 - 3);
    EXPECT_EQ(one->value, kCyan);
    EXPECT_EQ(two->value, kWhite);  // the current point
    EXPECT_EQ(two->x, 160 + 130 + 3);
    // An airborne target in red at (64, 178) and the lines below it.
    const CanvasTextRecord* name = find("MIG29");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->x, 64);
    EXPECT_EQ(name->y, 178);
    EXPECT_EQ(name->value, kRed);
    for (const char* line : {"ALT 20.0", "TURN TO 0", "DIST 10", "MACH 1.5"})
        EXPECT_NE(find(line), nullptr) << line;
    EXPECT_EQ(find("DIST 10")->y, 178 + 18);

    // A ground target gives its distance with one decimal, in cyan.
    world.units[static_cast<size_t>(t)].category = 1;
    world.units[static_cast<size_t>(t)].onGround = 1;
    world.units[static_cast<size_t>(t)].x = player().x + 3800 * 0.6;
    world.units[static_cast<size_t>(t)].z = player().z + 3800 * 0.8;
    world.units[static_cast<size_t>(t)].y = player().y;
    draw(3, false);
    ASSERT_NE(find("MIG29"), nullptr);
    EXPECT_EQ(find("MIG29")->value, kCyan);
    EXPECT_NE(find("10.0"), nullptr);

    // Without a valid route or target, neither is drawn.
    player().route = 5;
    world.human.lockedTarget = -1;
    draw(3, false);
    EXPECT_EQ(find("1"), nullptr);
    EXPECT_EQ(find("MIG29"), nullptr);
}

TEST_F(Displays, AttackTargetBoxAndRangeCaret) {
    inputs.rangeIndex = 3;
    world.human.selectedWeapon = 2;
    world.human.radarOn = 1;
    struct Case {
        double nm;
        double caretY;  // layout y of the caret tip
    };
    // Range scale 24 nm: the caret rises from cy + 32 = 152 to 102 and stops there.
    for (const Case& c : {Case{12, 127}, Case{24, 102}, Case{40, 102}}) {
        world.units.resize(1);
        const int t = addUnit("TANK", 0, c.nm * 380, 1, sim::kSideEnemy);
        world.human.lockedTarget = t;
        world.human.lockState = 2;
        draw(4, false);
        EXPECT_TRUE(near(240 - 2, static_cast<int>(c.caretY), kRed)) << c.nm;
        EXPECT_NE(findAt("24", 244, 120 + 32 - 53), nullptr);
    }
    world.units.resize(1);
    const int t = addUnit("TANK", 0, 3000, 1, sim::kSideEnemy);
    world.human.lockedTarget = t;
    const int y = static_cast<int>(120 - 3000 * 80 / (80.0 * 380));
    for (int lock : {1, 2}) {
        world.human.lockState = lock;
        draw(4, false);
        EXPECT_EQ(canvas.pixel(160 + 5, y), lock == 2 ? kRed : kWhite);
        EXPECT_TRUE(near(160 - 2, y - 2, kCyan));
    }
    // Airborne hostiles only with the radar on; no scale for the gun.
    addUnit("MIG29", 3000, 0, 0, sim::kSideEnemy);
    const int ax = static_cast<int>(160 + 3000 * 80 / (80.0 * 380));
    draw(4, false);
    EXPECT_TRUE(near(ax, 120 - 2, kRed));
    world.human.radarOn = 0;
    world.human.selectedWeapon = 0;
    draw(4, false);
    EXPECT_FALSE(near(ax, 120 - 2, kRed));
    EXPECT_EQ(findAt("24", 244, 120 + 32 - 53), nullptr);
}

TEST_F(Displays, StoresGaugesStationsAndReadyText) {
    world.human.flight.throttleActual = 101 << 8;
    world.human.flight.throttleCommand = 110;
    world.human.ammo = {480, 2, 4, 1};
    world.human.selectedWeapon = 2;
    world.human.bayDoor = 5;
    world.human.chaff = 7;
    world.human.flares = 9;
    draw(5, false);
    int burns = 0;
    for (const CanvasTextRecord& r : log)
        burns += r.text == "BURN" && r.value != 0;
    EXPECT_EQ(burns, 2);
    EXPECT_NE(find("GUN 480"), nullptr);
    ASSERT_NE(find("AIM-120"), nullptr);
    EXPECT_EQ(find("AIM-120")->value, kWhite);
    EXPECT_EQ(find("AIM-9X")->value, kCyan);
    EXPECT_NEAR(centreX(*find("AIM-9X")), 104, 1);
    EXPECT_NEAR(centreX(*find("JDAM")), 216, 1);
    EXPECT_NE(find("4"), nullptr);
    EXPECT_NE(find("CHAFF 7"), nullptr);
    EXPECT_EQ(find("FLARE 9")->x, 208);
    ASSERT_NE(find("AIM-120 -- READY"), nullptr);
    EXPECT_NEAR(centreX(*find("AIM-120 -- READY")), 160, 1);
    // The throttle mark at full throttle.
    EXPECT_EQ(canvas.pixel(170, 79), kGreen);
    // The needle stops at the 110 position (135° clockwise from up): down and to the right.
    world.human.flight.throttleActual = 130 << 8;
    draw(5, false);
    EXPECT_TRUE(near(128 + 7, 78 + 7, kGreen));
    EXPECT_TRUE(near(192 + 7, 78 + 7, kGreen));

    world.human.flight.throttleActual = 50 << 8;
    world.human.bayDoor = 0;
    draw(5, false);
    EXPECT_EQ(find("AIM-120 -- READY"), nullptr);
    EXPECT_NE(find("50"), nullptr);
    world.human.bayDoor = 1;
    world.human.selectedWeapon = 0;
    draw(5, false);
    EXPECT_EQ(find("GUN -- READY"), nullptr);
}

TEST_F(Displays, HorizonSkyAtTheExtremesAndReadouts) {
    const int midX = (89 + 230) / 2, midY = (68 + 168) / 2;
    struct Case {
        double pitch;
        bool skyAtTop, skyAtBottom;
    };
    for (const Case& c : {Case{89, true, true}, Case{-89, false, false}, Case{0, true, false},
                          Case{30, true, true}}) {
        player().pitch = c.pitch * kDeg;
        draw(1, false);
        EXPECT_EQ(canvas.pixel(95, 72) == kSky, c.skyAtTop) << c.pitch;
        EXPECT_EQ(canvas.pixel(95, 164) == kSky, c.skyAtBottom) << c.pitch;
    }
    // At a roll of +90° the horizon stands upright with the sky on the right.
    player().pitch = 0;
    player().roll = 90 * kDeg;
    draw(1, false);
    EXPECT_EQ(canvas.pixel(midX + 30, midY + 20), kSky);
    EXPECT_NE(canvas.pixel(midX - 30, midY - 20), kSky);

    player().roll = 0;
    player().heading = 45 * kDeg;
    player().y = 1000;
    world.human.flight.velocity = {0, 0, 300 / 378.95};
    draw(1, false);
    EXPECT_NE(find("300"), nullptr);
    EXPECT_NE(find("16000"), nullptr);
    ASSERT_NE(find("45"), nullptr);
    EXPECT_NEAR(centreX(*find("45")), midX, 1);
    EXPECT_NE(find("10"), nullptr);  // ladder label
}

TEST_F(Displays, ScreenExtrasAndMessages) {
    world.notices.push_back({"FIRST", 100});
    world.notices.push_back({"Second (b)", 100});
    world.notices.push_back({"OLD", -5});  // expired, still listed
    world.human.flight.autopilotMode = 2;
    draw(4, false);
    EXPECT_NE(find("AUTOPILOT"), nullptr);
    EXPECT_EQ(find("AUTOPILOT")->x, 258);
    ASSERT_NE(find("16000 AGL"), nullptr);
    EXPECT_EQ(find("SECOND [B]")->y, 230);
    EXPECT_EQ(find("FIRST")->y, 222);
    EXPECT_EQ(find("OLD"), nullptr);

    // The repeater lists every message, the newest in green, and not the bottom lines.
    draw(0, false);
    ASSERT_NE(find("OLD"), nullptr);
    EXPECT_EQ(find("OLD")->value, kGreen);
    EXPECT_EQ(find("FIRST")->value, kYellow);
    EXPECT_EQ(find("FIRST")->x, 96);
    EXPECT_EQ(find("FIRST")->y, 76);
    EXPECT_EQ(find("OLD")->y, 96);

    inputs.viewNotice = "ATTACK DISPLAY";
    inputs.viewNoticeExpiry = 5;
    inputs.cameraClock = 1;
    draw(4, false);
    ASSERT_NE(find("ATTACK DISPLAY"), nullptr);
    EXPECT_EQ(find("ATTACK DISPLAY")->value, kRed);
}

TEST_F(Displays, TextureModeDrawsNoTextButTheRepeaterLog) {
    world.human.lockedTarget = addUnit("TANK", 0, 900, 1, sim::kSideEnemy);
    world.notices.push_back({"A MESSAGE THAT IS FAR TOO LONG FOR ONE LINE OF THE SMALL GLASS", 9});
    world.human.selectedWeapon = 2;
    world.mission.routes.push_back({{30000, 0, 31000, 0, 0}});
    player().route = 0;
    for (int d = 1; d < kDisplayCount; ++d) {
        draw(d, true, 128, 128);
        size_t lit = 0;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                lit += canvas.pixel(x, y) != 0;
        EXPECT_TRUE(log.empty()) << d;
        EXPECT_GT(lit, 50u) << d;
        // Nothing outside the glass.
        const DisplayInfo& info = kDisplays[static_cast<size_t>(d)];
        EXPECT_EQ(canvas.pixel(info.px0 - 2, info.py0 - 2), 0u) << d;
    }
    draw(0, true, 128, 128);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].x, 22);
    EXPECT_EQ(log[0].y, 22);
    EXPECT_EQ(log[0].pixelSize, 1);
    EXPECT_EQ(log[1].y, 22 + font.height + 1);
    for (const CanvasTextRecord& r : log) {
        EXPECT_LE(r.x + Canvas2D::textWidth(font, r.text, 1), 108 - 2) << r.text;
        EXPECT_EQ(r.value, kGreen);
    }
}

// Makes a plain test picture filled with index 1, except for index 2 in the first pixel, which
// shows whether row and column order survive. The palette holds three bytes per index, so index 1
// starts at byte 3. Needs at least one pixel.
IndexedImage bezel(int w, int h) {
    IndexedImage p;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<size_t>(w) * h, 1);
    p.pixels[0] = 2;
    p.palette[3] = 10, p.palette[4] = 20, p.palette[5] = 30;    // index 1
    p.palette[6] = 200, p.palette[7] = 100, p.palette[8] = 50;  // index 2
    return p;
}

TEST_F(Displays, TextureMergeTakesLitGlassPixelsOverTheBezel) {
    const IndexedImage picture = bezel(128, 128);
    canvas.begin(128, 128);
    canvas.setPixel(20, 20, 0x123456);    // glass corner of displays 0 and 1
    canvas.setPixel(108, 103, 0x654321);  // the other corner, included
    canvas.setPixel(19, 50, 0xFFFFFF);    // beside the glass
    canvas.setPixel(50, 110, 0xFFFFFF);   // inside the glass of 2..5 only
    std::vector<uint8_t> rgba;
    // Reads four bytes per pixel in rows of 128. It refers to rgba itself, so it sees the latest
    // merge, and is valid only once a merge has filled the vector.
    auto at = [&](int x, int y) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * 128 + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    ASSERT_TRUE(mergeDisplayTexture(canvas, picture, 0, rgba));
    EXPECT_EQ(at(20, 20), (std::array<int, 4>{0x12, 0x34, 0x56, 255}));
    EXPECT_EQ(at(108, 103), (std::array<int, 4>{0x65, 0x43, 0x21, 255}));
    EXPECT_EQ(at(19, 50), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(at(50, 110), (std::array<int, 4>{10, 20, 30, 255}));
    EXPECT_EQ(at(0, 0), (std::array<int, 4>{200, 100, 50, 255}));
    // The glass of display 3 reaches down to y 110, that of display 0 only to 103, so the same
    // canvas pixel now replaces the bezel.
    ASSERT_TRUE(mergeDisplayTexture(canvas, picture, 3, rgba));
    EXPECT_EQ(at(50, 110), (std::array<int, 4>{255, 255, 255, 255}));

    EXPECT_FALSE(mergeDisplayTexture(canvas, bezel(64, 64), 0, rgba));
    EXPECT_FALSE(mergeDisplayTexture(canvas, picture, 6, rgba));
    IndexedImage shortPixels = picture;
    // Width and height still claim 128 x 128 while only 10 pixels are held. The merge has to
    // refuse this, since going by the claimed size would read past the end.
    shortPixels.pixels.resize(10);
    EXPECT_FALSE(mergeDisplayTexture(canvas, shortPixels, 0, rgba));
}

TEST_F(Displays, BezelGlassLandsOnTwiceTheScreenRectangle) {
    Frame640 frame;
    // Without a picture the frame is just filled with the dark grey that later marks the area
    // outside the bezel.
    drawBezel(frame, nullptr, 2);
    EXPECT_EQ(frame.pixel(320, 240), 0xFF141414u);
    const IndexedImage picture = bezel(128, 128);
    drawBezel(frame, &picture, 2);
    // Display 2: glass (18, 17)..(108, 110) onto (140, 56)..(500, 424); index 1 is (10, 20, 30).
    EXPECT_EQ(frame.pixel(140, 56), 0xFF1E140Au);
    // The far edges 500 and 424 are exclusive, so this is the last pixel of the screen rectangle.
    // Frame colours keep red in the low byte: (10, 20, 30) becomes 1E140A.
    EXPECT_EQ(frame.pixel(499, 423), 0xFF1E140Au);
    const double ex = 2.0 * 180 / 90;  // 4 frame pixels per picture pixel
    // 140 - 18 * 4 = 68, the first column of the picture; column 67 still shows the background.
    const int x0 = static_cast<int>(std::ceil(140 - 18 * ex));
    EXPECT_EQ(frame.pixel(x0 - 1, 200), 0xFF141414u);  // left of the picture
    EXPECT_EQ(frame.pixel(x0, 200), 0xFF1E140Au);
    // A picture of another size is still shown, stretched the same way.
    const IndexedImage wide = bezel(200, 128);
    drawBezel(frame, &wide, 2);
    // From column 68 a 128 wide picture ends at 580 and would leave 639 grey. At the same 4 pixels
    // each, 200 columns reach past the right edge.
    EXPECT_EQ(frame.pixel(639, 200), 0xFF1E140Au);
}

// A 2D display view shows its bezel on the letterboxed frame and its symbology on the window-sized
// canvas over it; at every window shape, narrower than 4:3 too, the symbology's screen rectangle
// is the glass of the bezel as it lands in the window.
TEST_F(Displays, SymbologyLiesOnTheBezelGlassAtEveryWindowShape) {
    // Glass pixels (palette index 2) inside a bezel of index 1.
    IndexedImage picture;
    picture.width = picture.height = kDisplayTextureSize;
    picture.palette[3 * 2] = 255;
    struct Size {
        int w, h;
    };
    player().pitch = 89 * kDeg;  // the horizon's glass is all sky
    for (const Size size : {Size{600, 800}, Size{1280, 720}, Size{640, 480}, Size{333, 250},
                            Size{1000, 1001}, Size{2560, 1080}}) {
        const Rect43 area = Frame640::area43(size.w, size.h);
        for (int d = 0; d < kDisplayCount; ++d) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " display " +
                         std::to_string(d));
            const DisplayInfo& info = kDisplays[static_cast<size_t>(d)];
            picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 1);
            for (int y = info.py0; y < info.py1; ++y)
                for (int x = info.px0; x < info.px1; ++x)
                    picture.pixels[static_cast<size_t>(y) * picture.width + x] = 2;
            Frame640 frame;
            drawBezel(frame, &picture, d);
            // The glass on the frame, then in window pixels as present() stretches the frame.
            int fx0 = Frame640::kWidth, fy0 = Frame640::kHeight, fx1 = -1, fy1 = -1;
            for (int y = 0; y < Frame640::kHeight; ++y)
                for (int x = 0; x < Frame640::kWidth; ++x)
                    if (frame.pixel(x, y) == 0xFF0000FFu) {
                        fx0 = std::min(fx0, x);
                        fy0 = std::min(fy0, y);
                        fx1 = std::max(fx1, x + 1);
                        fy1 = std::max(fy1, y + 1);
                    }
            ASSERT_GT(fx1, fx0);
            const double gx0 = area.x + fx0 * area.width / 640.0;
            const double gx1 = area.x + fx1 * area.width / 640.0;
            const double gy0 = area.y + fy0 * area.height / 480.0;
            const double gy1 = area.y + fy1 * area.height / 480.0;
            // Within one frame pixel as it lands in the window (the bezel's glass edge is a
            // whole frame pixel); the sky's clip takes one canvas pixel more.
            const double tol = std::max(1.0, area.width / 640.0);

            const DisplayMapping m = displayMapping(size.w, size.h, d, false);
            EXPECT_NEAR(m.x(info.sx0), gx0, tol);
            EXPECT_NEAR(m.x(info.sx1), gx1, tol);
            EXPECT_NEAR(m.y(info.sy0), gy0, tol);
            EXPECT_NEAR(m.y(info.sy1), gy1, tol);
            if (d != 1)
                continue;
            // The horizon's sky fills exactly its screen rectangle on the canvas.
            draw(1, false, size.w, size.h);
            int sx0 = size.w, sy0 = size.h, sx1 = -1, sy1 = -1;
            for (int y = 0; y < size.h; ++y)
                for (int x = 0; x < size.w; ++x)
                    if (canvas.pixel(x, y) == kSky) {
                        sx0 = std::min(sx0, x);
                        sy0 = std::min(sy0, y);
                        sx1 = std::max(sx1, x + 1);
                        sy1 = std::max(sy1, y + 1);
                    }
            EXPECT_NEAR(sx0, gx0, tol + 1);
            EXPECT_NEAR(sx1, gx1, tol + 1);
            EXPECT_NEAR(sy0, gy0, tol + 1);
            EXPECT_NEAR(sy1, gy1, tol + 1);
        }
    }
}

TEST_F(Displays, LiveTexturesOnlyFromFullSizePicturesAndOnlyOnMatchingParts) {
    DisplayTextures textures;
    textures.pictures().set(0, bezel(128, 128));
    textures.pictures().set(1, bezel(100, 128));
    EXPECT_TRUE(textures.prepare(0, world, inputs));
    EXPECT_EQ(textures.staging().size(), 128u * 128u * 4u);
    // Picture 1 is only 100 wide and picture 2 was never set; both must be refused.
    EXPECT_FALSE(textures.prepare(1, world, inputs));
    EXPECT_FALSE(textures.prepare(2, world, inputs));

    Model cockpit;
    cockpit.parts.resize(4);
    cockpit.parts[0].textureName = "VTRTOPS.PCX";
    cockpit.parts[1].textureName = "VTRTOPS.PCX";
    cockpit.parts[1].frames.resize(2);             // animated: keeps its own texture
    cockpit.parts[2].textureName = "vtrtops.pcx";  // names must match exactly
    cockpit.parts[3].textureName = "VTRSCRS.PCX";  // no texture made for it
    cockpit.parts[3].texture = 77;
    // prepare() has only filled the staging bytes, so there is no texture to hand out and part 3
    // must keep its 77.
    EXPECT_EQ(textures.assignParts(cockpit), 0u);  // nothing made yet
    EXPECT_EQ(cockpit.parts[3].texture, 77u);
}

}  // namespace
