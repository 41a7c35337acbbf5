// Whole-canvas pictures of the HUD, the six displays and the drawing primitives, checked by
// hash: the drawing code is tuned for speed and every such change must leave each pixel as it
// was. The expected values were taken from the straightforward per-pixel drawing. Each series
// draws on one canvas in turn, so a pixel left over from an earlier, busier picture shows too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/canvas2d.h"
#include "cockpit/displays.h"
#include "cockpit/hud.h"
#include "data/legacy_image.h"
#include "datakit/hud_texts_writer.h"
#include "sim/world.h"
#include "test_fonts.h"

namespace {

using namespace vtr;

// Radians per degree: the tests give angles in degrees, the world holds radians.
constexpr double kDeg = std::numbers::pi / 180.0;

// Xors in a byte and then multiplies, in the manner of FNV-1a, so the order of the bytes counts as
// well as their values. Unsigned overflow wraps by definition. The start value and the multiplier
// are part of the expected numbers below: changing either makes all of them stale.
uint64_t hashBytes(const uint8_t* bytes, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

// The size goes in first, so equal pixels on canvases of different shape give different hashes.
// Values are split by shifting, lowest byte first, so the result does not depend on the machine's
// byte order. All four bytes of a pixel count, the top one included.
uint64_t hashPixels(const Canvas2D& c) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(static_cast<uint32_t>(c.width()));
    mix(static_cast<uint32_t>(c.height()));
    const size_t n = static_cast<size_t>(c.width()) * static_cast<size_t>(c.height());
    for (size_t i = 0; i < n; ++i)
        mix(c.pixels()[i]);
    return h;
}

// One picture's label and hash. The label ties a row of the expected table to a step of the loops
// that drew it.
struct Expected {
    std::string name;
    uint64_t hash;
};

// Compares the series and prints every picture's hash, so a deliberate change of the drawing
// can be taken over in one go.
void expectHashes(const std::vector<Expected>& got, const std::vector<Expected>& want) {
    // Compares row by row up to the shorter length, so a missing or added row cannot read past the
    // end. The checks are EXPECT, not ASSERT, so one run reports every differing picture and still
    // reaches the printing below.
    bool same = got.size() == want.size();
    EXPECT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        EXPECT_EQ(got[i].name, want[i].name);
        EXPECT_EQ(got[i].hash, want[i].hash) << got[i].name;
        same = same && got[i].hash == want[i].hash;
    }
    if (!same)
        for (const Expected& e : got)
            std::printf("        {\"%s\", 0x%016llxull},\n", e.name.c_str(),
                        static_cast<unsigned long long>(e.hash));
}

// The pictures hold points from sin, cos and atan2; another maths library may round one of
// them the other way, so the expected values hold for the GNU one only.
#ifdef _WIN32
#define SKIP_UNLESS_REFERENCE_MATHS() GTEST_SKIP() << "expected values of the GNU maths library"
#else
// GTEST_SKIP returns from the function it stands in, so this has to be a macro placed in the test
// body; a helper function would return only from itself. The empty expression keeps the call a
// valid statement where nothing is skipped.
#define SKIP_UNLESS_REFERENCE_MATHS() static_cast<void>(0)
#endif

// Unit vector for a heading h and an elevation e in radians. Heading 0 points along +z, 90 degrees
// along +x, and a positive elevation lifts it towards +y: (0, 0) gives (0, 0, 1).
sim::V3 direction(double h, double e) {
    return {std::sin(h) * std::cos(e), std::sin(e), std::cos(h) * std::cos(e)};
}

// A busy flight: threats and a missile, a route, a locked target, goals, messages, gear down
// near a runway for the landing aid.
class CanvasPictures : public ::testing::Test {
protected:
    // Builds the same world for each test, since GoogleTest makes a fresh fixture every time; a
    // test may change what it likes without putting it back. The window size is left for the HUD
    // tests to set.
    void SetUp() override {
        datakit::ImageWriter iw;
        datakit::putHudTexts(iw);
        ASSERT_TRUE(image.assign(iw.build()));
        world.image = &image;
        font = cockpit_test::builtinFont();

        sim::Unit p;
        p.name = "VTR";
        p.side = sim::kSidePlayer;
        p.isPlayer = 1;
        p.onGround = 0;
        p.x = p.z = 30000;
        p.y = 150;
        p.route = 0;
        // The player must go in first: attitude() and addUnit() both work from units[0], and
        // playerIndex is 0. What is stored is a copy, so later changes to the flying unit do not
        // reach the local p.
        world.units.push_back(p);
        world.playerIndex = 0;
        attitude(11, 3, 0);
        world.human.flight.throttleCommand = 90;
        // The actual throttle holds its 101 shifted up by eight bits, 25856, while the commanded
        // one is a plain 90.
        world.human.flight.throttleActual = 101 << 8;
        world.human.flight.gearPosition = 20;
        world.human.flight.fuel = 4000;
        world.human.flight.stallWarning = 1;
        world.human.flight.routePoint = 1;
        world.stepCount = 16;

        // The order of these calls counts. This unit lands at index 1, which is the value
        // lockedTarget takes below; its id is a different number, 1 + 6 = 7.
        addUnit("MIG29", 300, 1500, 0, sim::kSideEnemy).speed = 1.2;
        world.human.lockedTarget = 1;
        world.human.lockState = 2;
        addUnit("MIG29", 1900, 400, 0, sim::kSideEnemy).target = 0;
        addUnit("SAM", -1900, 200, 1, sim::kSideEnemy);
        addUnit("TANK", -600, 2500, 1, sim::kSideEnemy);
        addUnit("F16", 0, -950, 0, sim::kSidePlayer);
        sim::Missile m;
        m.target = 0;
        // Placed 950 away on both axes, about 1340 from the player in a straight line. The local p
        // still has the right position, because nothing has moved the stored copy.
        m.x = p.x + 950;
        m.z = p.z + 950;
        world.missiles.push_back(m);
        world.human.chaff = 17;
        world.human.flares = 34;
        world.human.radarOn = 1;
        world.human.selectedWeapon = 2;
        world.human.bayDoor = 5;
        world.human.ammo = {500, 2, 4, 2};
        world.mission.routes = {{sim::Waypoint{31000, 0, 33000, 3, 7},
                                 sim::Waypoint{29000, 0, 36000, 0, 0},
                                 sim::Waypoint{27000, 0, 31000, 0, 0}}};
        // Gives each kind from 0 to 3 two goals. As done follows i % 2, both goals of kinds 1 and
        // 3 are done and both of kinds 0 and 2 are open, so the panel has finished and unfinished
        // entries to draw.
        for (int i = 0; i < 8; ++i) {
            sim::Goal g;
            g.subjectKind = i % 4;
            g.subject = i;
            g.action = 3;
            g.actionParam = i % 4;
            g.done = static_cast<uint8_t>(i % 2);
            world.mission.goals.push_back(g);
        }
        world.counters.goalsRequired = {2, 2, 2, 2};
        for (int i = 0; i < 5; ++i)
            world.notices.push_back({"MISSILE LAUNCH! (G: countermeasures)", 100});

        // One font serves both sizes, so the pictures do not depend on font files. The inputs hold
        // pointers to members of this fixture, which stay valid for the whole test.
        hudIn.small640 = &font;
        hudIn.small320 = &font;
        hudIn.goalsPanel = true;
        hudIn.viewNotice = "COCKPIT";
        hudIn.viewNoticeExpiry = 10;
        hudIn.runways = &runways;
        displayIn.small640 = &font;
        displayIn.small320 = &font;
        displayIn.viewNotice = "ATTACK DISPLAY";
        displayIn.viewNoticeExpiry = 10;
    }
    // Sets the player's angles and the flight model's vectors together, so that code reading
    // either sees the same attitude. Needs units[0] to exist. The velocity lies exactly along the
    // nose, so there is no drift or angle of attack.
    void attitude(double headingDeg, double pitchDeg, double rollDeg) {
        sim::Unit& p = world.units[0];
        p.heading = headingDeg * kDeg;
        p.pitch = pitchDeg * kDeg;
        p.roll = rollDeg * kDeg;
        const sim::V3 f = direction(p.heading, p.pitch);
        // The direction 90 degrees above the nose is "up" before rolling, and its cross product
        // with the nose points to the right. A roll mixes the two: flying level along +z, u0 is +y
        // and r0 is +x, so a roll of 90 degrees turns up into +x.
        const sim::V3 u0 = direction(p.heading, p.pitch + 90 * kDeg);
        const sim::V3 r0 = sim::cross(u0, f);
        const double cr = std::cos(p.roll), sr = std::sin(p.roll);
        world.human.flight.forward = f;
        world.human.flight.up = u0 * cr + r0 * sr;
        world.human.flight.velocity = f * 0.8;
    }
    // Places a unit relative to the player. Category 0 flies at a height of 180; other categories
    // stand on the ground at 0. The returned reference points into world.units, so it must be used
    // before the next call, which may move the vector's storage.
    sim::Unit& addUnit(const std::string& name, double dx, double dz, int category, int side) {
        sim::Unit u;
        u.name = name;
        u.id = static_cast<int32_t>(world.units.size()) + 6;
        u.category = category;
        u.side = side;
        u.onGround = category != 0;
        u.x = world.units[0].x + dx;
        u.y = category == 0 ? 180 : 0;
        u.z = world.units[0].z + dz;
        world.units.push_back(u);
        return world.units.back();
    }

    LegacyImage image;
    sim::World world;
    BitmapFont font;
    // One runway 4000 beyond the player's starting z of 30000 at the same x, which puts it roughly
    // ahead at the first heading of 11 degrees.
    std::vector<HudRunway> runways = {{30000, 34000, 0}};
    HudInputs hudIn;
    DisplayInputs displayIn;
};

TEST_F(CanvasPictures, HudInEverySizeAndSituation) {
    SKIP_UNLESS_REFERENCE_MATHS();
    struct Situation {
        const char* name;
        double heading, pitch, roll;
        int weapon;
        int cameraMode;
        bool paused;
    };
    // Each row goes through every field the loop changes, so no situation inherits settings from
    // the one before. What does carry over is the canvas, and a full redraw has to hide that.
    const Situation situations[] = {
        {"busy", 11, 3, 0, 2, 1, false},       {"climbing-rolled", 200, 35, -40, 0, 1, false},
        {"diving", 300, -55, 70, 1, 2, false}, {"outside", 90, 0, 0, 3, 3, true},
        {"level", 0, 0, 0, 2, 1, false},
    };
    struct Size {
        int w, h;
    };
    // Runs from the largest size to smaller ones and then up again, so the canvas is used both
    // after shrinking and after growing.
    const Size sizes[] = {{1920, 1080}, {640, 480}, {320, 240}, {1280, 720}};
    Canvas2D canvas;
    std::vector<Expected> got;
    for (const Size& size : sizes)
        for (const Situation& s : situations) {
            attitude(s.heading, s.pitch, s.roll);
            world.human.selectedWeapon = s.weapon;
            // Camera mode 1 gets a gear position of 20 and the other modes 64, so "diving" and
            // "outside" differ from the rest in this too.
            world.human.flight.gearPosition = s.cameraMode == 1 ? 20 : 64;
            hudIn.cameraMode = s.cameraMode;
            hudIn.paused = s.paused;
            // Weapon 1 occurs in "diving" alone, so that is the one situation here without the
            // goals panel.
            hudIn.goalsPanel = s.weapon != 1;
            hudIn.width = size.w;
            hudIn.height = size.h;
            drawHud(canvas, world, hudIn);
            got.push_back({std::to_string(size.w) + "x" + std::to_string(size.h) + " " + s.name,
                           hashPixels(canvas)});
        }
    // The rows follow the loops: sizes outside, situations inside, 4 × 5 = 20 pictures. A new size
    // or situation shifts the rows after it, so take over the whole printed list instead of
    // editing single rows.
    expectHashes(got, {
                          {"1920x1080 busy", 0xe4e13e4938a232c0ull},
                          {"1920x1080 climbing-rolled", 0x09cfe8e3e0830602ull},
                          {"1920x1080 diving", 0xe210287eefb3464cull},
                          {"1920x1080 outside", 0x21f0dd45a58d2d76ull},
                          {"1920x1080 level", 0xa0814dcd5b709190ull},
                          {"640x480 busy", 0x98b1426c85d6bb3full},
                          {"640x480 climbing-rolled", 0x5ccd938efb041e57ull},
                          {"640x480 diving", 0xcb233a5e70333657ull},
                          {"640x480 outside", 0x9c8578da3e0bdcadull},
                          {"640x480 level", 0xdeee769ed59f1b93ull},
                          {"320x240 busy", 0x04f22806e598c791ull},
                          {"320x240 climbing-rolled", 0x073fabc2c7e5acdaull},
                          {"320x240 diving", 0xce468aca1ede2f28ull},
                          {"320x240 outside", 0x42d71f366f08c07full},
                          {"320x240 level", 0x38f2833d0ec7a0bdull},
                          {"1280x720 busy", 0xff0a3a26d8c685bfull},
                          {"1280x720 climbing-rolled", 0x38e4d3f1158e3e98ull},
                          {"1280x720 diving", 0xb101bbf20763e91cull},
                          {"1280x720 outside", 0xb108428e0baa7085ull},
                          {"1280x720 level", 0xf4c5c2e6136cd7e4ull},
                      });
}

// The wide HUD on wide windows; its side elements at the window's edges.
TEST_F(CanvasPictures, WideHudOnWideWindows) {
    SKIP_UNLESS_REFERENCE_MATHS();
    struct Situation {
        const char* name;
        double heading, pitch, roll;
        int weapon;
    };
    const Situation situations[] = {{"busy", 11, 3, 0, 2}, {"climbing-rolled", 200, 35, -40, 0}};
    Canvas2D canvas;
    std::vector<Expected> got;
    // These settings hold for the whole series. The 1920x1080 pictures have other hashes than
    // those of the test above, where wide is not set and the autopilot mode is left as it was.
    hudIn.wide = true;
    hudIn.cameraMode = 1;
    world.human.flight.gearPosition = 20;
    world.human.flight.autopilotMode = 1;
    // The first element spells out std::pair so that the list gets a type; the second converts to
    // it.
    for (auto [w, h] : {std::pair{1920, 1080}, {2560, 1080}})
        for (const Situation& s : situations) {
            attitude(s.heading, s.pitch, s.roll);
            world.human.selectedWeapon = s.weapon;
            // The panel is off for weapon 0 here, unlike the test above, so "climbing-rolled" is
            // drawn without it.
            hudIn.goalsPanel = s.weapon != 0;
            hudIn.width = w;
            hudIn.height = h;
            drawHud(canvas, world, hudIn);
            got.push_back({std::to_string(w) + "x" + std::to_string(h) + " wide " + s.name,
                           hashPixels(canvas)});
        }
    expectHashes(got, {
                          {"1920x1080 wide busy", 0x4a6da1ddcc844989ull},
                          {"1920x1080 wide climbing-rolled", 0xe9ff12343e2b647aull},
                          {"2560x1080 wide busy", 0xbb94185a080911bfull},
                          {"2560x1080 wide climbing-rolled", 0x068c1c3270406a99ull},
                      });
}

TEST_F(CanvasPictures, DisplaysInBothMappingsAndSizes) {
    SKIP_UNLESS_REFERENCE_MATHS();
    struct Mode {
        int w, h;
        bool texture;
    };
    // The third entre selects the square texture mapping, the others draw for a screen. The
    // texture one stands between two screen sizes, so the shared canvas also switches mapping in
    // both directions.
    const Mode modes[] = {
        {1920, 1080, false}, {640, 480, false}, {128, 128, true}, {320, 240, false}};
    // A bezel of every palette index in stripes, so that each merged texel shows its source.
    IndexedImage bezel;
    bezel.width = bezel.height = kDisplayTextureSize;
    // Stripes three texels wide that move on by one more index every 128 texels: texels 0 to 2 get
    // 0, texel 3 gets 1, and texel 128 gets 42 + 1 = 43. A merge that takes a texel from the wrong
    // place therefore usually takes another index.
    for (int i = 0; i < bezel.width * bezel.height; ++i)
        bezel.pixels.push_back(static_cast<uint8_t>((i / 3 + i / 128) & 255));
    // Fills the palette with bytes that wrap at 256. An index k starts at byte 3k, so its first
    // byte is 21k + 1 modulo 256; 21 is odd, so no two of the 256 indexes share that byte and a
    // wrong index shows as a wrong colour.
    for (size_t i = 0; i < bezel.palette.size(); ++i)
        bezel.palette[i] = static_cast<uint8_t>(i * 7 + 1);
    Canvas2D canvas;
    std::vector<Expected> got;
    std::vector<uint8_t> rgba;
    // Lives outside the loops on purpose: whatever it keeps from one display or situation is still
    // there for the next, and must not leak into the picture.
    DisplayTextures live;
    for (const Mode& m : modes)
        for (int situation = 0; situation < 2; ++situation) {
            if (situation == 0)
                attitude(11, 3, 0);
            else
                attitude(250, -20, 35);
            // The second situation also changes the range and the step count, so displays that
            // depend on those and not on the attitude get a different input as well.
            displayIn.rangeIndex = situation == 0 ? 0 : 2;
            world.stepCount = situation == 0 ? 16 : 8;
            for (int d = 0; d < kDisplayCount; ++d) {
                drawDisplay(canvas, m.w, m.h, d, m.texture, world, displayIn);
                got.push_back({std::to_string(m.w) + "x" + std::to_string(m.h) +
                                   (m.texture ? " texture " : " screen ") + std::to_string(d) +
                                   (situation == 0 ? " a" : " b"),
                               hashPixels(canvas)});
                // A hash alone would accept a blank picture once its value had been taken over
                // into the table. This check demands at least one pixel that is not zero.
                EXPECT_TRUE(std::any_of(canvas.pixels(),
                                        canvas.pixels() + static_cast<size_t>(m.w) * m.h,
                                        [](uint32_t v) { return v != 0; }))
                    << got.back().name;
                if (m.texture) {
                    ASSERT_TRUE(mergeDisplayTexture(canvas, bezel, d, rgba));
                    // The live texture keeps its bezel's texels between frames: the same
                    // picture, and a new one as soon as the bezel changes.
                    IndexedImage changed = bezel;
                    // The first texel has index 0, so this changes the first byte of the palette,
                    // from 1 to 1 ^ 0x55 = 84. The pixels stay equal, so the change has to be
                    // noticed from the palette alone.
                    changed.palette[3 * changed.pixels[0]] ^= 0x55;
                    // The third pass returns to the first bezel, which catches texels left over
                    // from the changed one. It also leaves the live textures set to bezel, which
                    // outlasts this block, while changed does not.
                    for (const IndexedImage* b : {&bezel, &changed, &bezel}) {
                        std::vector<uint8_t> expected;
                        // Merges the canvas that drawDisplay() has just filled. prepare() is given
                        // no canvas and has to arrive at the same bytes from the world and the
                        // inputs, so neither may change between the two.
                        ASSERT_TRUE(mergeDisplayTexture(canvas, *b, d, expected));
                        live.pictures().set(d, *b);
                        ASSERT_TRUE(live.prepare(d, world, displayIn));
                        EXPECT_EQ(live.staging(), expected) << got.back().name;
                    }
                    // Added after the loop above, whose messages use got.back() to name the
                    // texture picture. In the table each merged row therefore follows its texture
                    // row.
                    got.push_back({"merged " + std::to_string(d) + (situation == 0 ? " a" : " b"),
                                   hashBytes(rgba.data(), rgba.size())});
                }
            }
        }
    // In the texture mapping, displays 0 and 5 have the same hash in both situations, merged or
    // not. For these two the second round shows that the pictures drawn in between leave no trace.
    expectHashes(got, {
                          {"1920x1080 screen 0 a", 0x8b4e51bbe9c015ebull},
                          {"1920x1080 screen 1 a", 0x81d75d6085e48fb3ull},
                          {"1920x1080 screen 2 a", 0xa5898e041fcc1649ull},
                          {"1920x1080 screen 3 a", 0x22bbd2dffdf632ceull},
                          {"1920x1080 screen 4 a", 0x076c2417b52ff675ull},
                          {"1920x1080 screen 5 a", 0xd4d614eafb7b261eull},
                          {"1920x1080 screen 0 b", 0x573af90a2fd7ba56ull},
                          {"1920x1080 screen 1 b", 0x75f5c46e3f105ab6ull},
                          {"1920x1080 screen 2 b", 0x41ac8a91afce2fe8ull},
                          {"1920x1080 screen 3 b", 0x6e9e79e0adbc5caeull},
                          {"1920x1080 screen 4 b", 0x588dab07ad1a97bdull},
                          {"1920x1080 screen 5 b", 0x622fb42fe05c3cb3ull},
                          {"640x480 screen 0 a", 0x4c315184d0944af4ull},
                          {"640x480 screen 1 a", 0x1df8187fe4b212abull},
                          {"640x480 screen 2 a", 0x0e5c0a5f53087509ull},
                          {"640x480 screen 3 a", 0xb70eee1ad0cd5a46ull},
                          {"640x480 screen 4 a", 0x90e3ce33d0ed9798ull},
                          {"640x480 screen 5 a", 0xe9038ee8277e2048ull},
                          {"640x480 screen 0 b", 0xf3de4f25fce55754ull},
                          {"640x480 screen 1 b", 0x2f72e31d2897990aull},
                          {"640x480 screen 2 b", 0x13d9a852700cc46cull},
                          {"640x480 screen 3 b", 0x86f72ca2c8b7ed12ull},
                          {"640x480 screen 4 b", 0x919d7361d5b0037aull},
                          {"640x480 screen 5 b", 0x56b13f6d84c14a04ull},
                          {"128x128 texture 0 a", 0x6efc9af2d11a9c34ull},
                          {"merged 0 a", 0x701a70420a98c539ull},
                          {"128x128 texture 1 a", 0xf8bba9ceb1149ce3ull},
                          {"merged 1 a", 0x5209df91ad42cff9ull},
                          {"128x128 texture 2 a", 0x59c00cff96fff859ull},
                          {"merged 2 a", 0xa54481dc68ea7c02ull},
                          {"128x128 texture 3 a", 0x74e1fbcc9f21af12ull},
                          {"merged 3 a", 0x2b1ca3eda7147680ull},
                          {"128x128 texture 4 a", 0xa199ded49c017ea4ull},
                          {"merged 4 a", 0xe83539a5f195a550ull},
                          {"128x128 texture 5 a", 0x7695e2810bc0b4d6ull},
                          {"merged 5 a", 0x1a1ed729fb5e4c6cull},
                          {"128x128 texture 0 b", 0x6efc9af2d11a9c34ull},
                          {"merged 0 b", 0x701a70420a98c539ull},
                          {"128x128 texture 1 b", 0x2a4f8b5755bc0ed3ull},
                          {"merged 1 b", 0x058a4fb74a8605cdull},
                          {"128x128 texture 2 b", 0x445960f611ce9496ull},
                          {"merged 2 b", 0x583062544c4d636eull},
                          {"128x128 texture 3 b", 0x8a2ead7f1c33ffc5ull},
                          {"merged 3 b", 0xbc24f297b2dff6a6ull},
                          {"128x128 texture 4 b", 0x018060596c292c3eull},
                          {"merged 4 b", 0x14e95ee4a53ca219ull},
                          {"128x128 texture 5 b", 0x7695e2810bc0b4d6ull},
                          {"merged 5 b", 0x1a1ed729fb5e4c6cull},
                          {"320x240 screen 0 a", 0x43df21efa2b3e43full},
                          {"320x240 screen 1 a", 0x124be3c8639e9e10ull},
                          {"320x240 screen 2 a", 0xa9fbe60a1f9ff54aull},
                          {"320x240 screen 3 a", 0x7f936b384d30a0afull},
                          {"320x240 screen 4 a", 0x1571102cc6d6b680ull},
                          {"320x240 screen 5 a", 0xb308cfe45aa5b883ull},
                          {"320x240 screen 0 b", 0xce306b4e5c8ce913ull},
                          {"320x240 screen 1 b", 0x6caac44e5d528bacull},
                          {"320x240 screen 2 b", 0xc31f626bcc28006bull},
                          {"320x240 screen 3 b", 0x7b98123672c3c43eull},
                          {"320x240 screen 4 b", 0xd04189509d67cec1ull},
                          {"320x240 screen 5 b", 0x1dc2c9d40d981d13ull},
                      });
}

// Lines of every slope and width, dashed and whole, partly or wholly outside the clip and the
// surface, circles from a dot to past the surface, text, single pixels and cleared rectangles.
TEST(CanvasPrimitives, PicturesOfRandomDrawing) {
    SKIP_UNLESS_REFERENCE_MATHS();
    // A small generator of its own with a fixed seed, because the standard distributions may give
    // different numbers in another library. The arithmetic wraps at 32 bits, and the shift drops
    // the low bits, which repeat soonest, leaving 24. Adding or removing one call of next()
    // changes every later drawing, and with it the hashes.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Gives a value from -extent up to just below 2 × extent, in steps of a thousandth: for 640,
    // from -640 to 1279.999. About a third of the values fall on the surface and a third on either
    // side of it.
    const auto coord = [&next](int extent) {
        return static_cast<float>(static_cast<int>(next() % (extent * 3u)) - extent) +
               static_cast<float>(next() % 1000u) / 1000.0f;
    };
    const BitmapFont font = cockpit_test::builtinFont();
    Canvas2D canvas;
    std::vector<Expected> got;
    struct Size {
        int w, h;
    };
    // The 1x1 canvas leaves room for nothing but edge cases, and 33x517 is narrow with odd sides,
    // where mixing up width and height would show.
    const Size sizes[] = {{1920, 1080}, {128, 128}, {640, 480}, {1, 1}, {33, 517}};
    for (const Size& size : sizes)
        for (int round = 0; round < 3; ++round) {
            // The seed is not set back between rounds, so the three rounds of one size draw
            // different things.
            canvas.begin(size.w, size.h);
            for (int i = 0; i < 300; ++i) {
                const uint32_t colour = next() & 0xFFFFFF;
                const int width = 1 + static_cast<int>(next() % 5);
                // Of the eight outcomes three are free lines; short lines, circles, text, single
                // pixels and changes of the clip get one each.
                switch (next() % 8) {
                    case 0:
                    case 1:
                    case 2:
                        canvas.drawLine(coord(size.w), coord(size.h), coord(size.w), coord(size.h),
                                        colour, width, next() % 3 == 0);
                        break;
                    case 3: {
                        // Short lines and near-axis lines, where rounding decides most.
                        const float x = coord(size.w), y = coord(size.h);
                        // A whole number from -4 to 4. The line then runs up to 29.2 across and
                        // 0.44 down, or up to 0.52 across and 4 down. One value in nine is 0 and
                        // gives a line of no length.
                        const float d = static_cast<float>(next() % 9) - 4.0f;
                        if (next() % 2)
                            canvas.drawLine(x, y, x + d * 7.3f, y + d * 0.11f, colour, width);
                        else
                            canvas.drawLine(x, y, x + d * 0.13f, y + d, colour, width,
                                            next() % 2 == 0);
                        break;
                    }
                    case 4:
                        // The radius goes from 0 to 133 in thirds of a pixel, larger than the
                        // smaller canvases.
                        canvas.drawCircle(coord(size.w), coord(size.h),
                                          static_cast<float>(next() % 400) / 3.0f, colour, width);
                        break;
                    case 5:
                        canvas.drawText(font, static_cast<int>(coord(size.w)),
                                        static_cast<int>(coord(size.h)), "HDG 270 ALT 1.5 !?",
                                        colour, 1 + static_cast<int>(next() % 3));
                        break;
                    case 6:
                        canvas.setPixel(static_cast<int>(coord(size.w)),
                                        static_cast<int>(coord(size.h)), colour);
                        // One time in four a rectangle is cleared as well, up to 299 a side; a
                        // side can be 0, and the corner can lie off the surface.
                        if (next() % 4 == 0)
                            canvas.clearRect(
                                static_cast<int>(coord(size.w)), static_cast<int>(coord(size.h)),
                                static_cast<int>(next() % 300), static_cast<int>(next() % 300));
                        break;
                    default:
                        if (next() % 3 == 0) {
                            canvas.resetClip();
                        } else {
                            // Written straight into the field, so the rectangle may reach past the
                            // surface, miss it or have no area, and the drawing has to cope with
                            // that. It stays in force for the drawings that follow until another
                            // one replaces it.
                            const int x0 = static_cast<int>(coord(size.w));
                            const int y0 = static_cast<int>(coord(size.h));
                            canvas.clip = {x0, y0, x0 + static_cast<int>(next() % 700),
                                           y0 + static_cast<int>(next() % 500)};
                        }
                        break;
                }
            }
            got.push_back({std::to_string(size.w) + "x" + std::to_string(size.h) + " round " +
                               std::to_string(round),
                           hashPixels(canvas)});
        }
    // Five sizes with three rounds each. All pictures come from one run of numbers, so a change to
    // an early size or to the count of 300 alters the later rows too.
    expectHashes(got, {
                          {"1920x1080 round 0", 0xa69b9a53b8b07572ull},
                          {"1920x1080 round 1", 0x857bddfaab90a192ull},
                          {"1920x1080 round 2", 0x7809c6396a36beefull},
                          {"128x128 round 0", 0x37b745a18c546affull},
                          {"128x128 round 1", 0x8573724cdb2e9e0cull},
                          {"128x128 round 2", 0xad9f95c370964d17ull},
                          {"640x480 round 0", 0x259f01392373aaf6ull},
                          {"640x480 round 1", 0x35d230ecd54ea5f3ull},
                          {"640x480 round 2", 0xc0ffd4a76feab541ull},
                          {"1x1 round 0", 0x4a103edd61cc0d11ull},
                          {"1x1 round 1", 0xaf11837cf747d187ull},
                          {"1x1 round 2", 0xb035c7fde6f013b5ull},
                          {"33x517 round 0", 0x404b6fef848d0045ull},
                          {"33x517 round 1", 0x63c58cd2d54adb76ull},
                          {"33x517 round 2", 0xa403bbc2fd72a4cfull},
                      });
}

// Lines from far off the surface (up to the longest drawn) that end on it, pass just beside it
// or cross a corner: the steps that land are found by search, and rounding decides the edges.
TEST(CanvasPrimitives, PicturesOfFarReachingLines) {
    SKIP_UNLESS_REFERENCE_MATHS();
    // Has its own seed, so this series does not depend on the test above.
    uint32_t seed = 777;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Floats grow coarse at such distances: neighbouring values are 4 apart near 4.0e7 and 32
    // apart near 4.9e8. The far end is then rounded to that grid, and the expected pictures
    // include this rounding.
    const float reaches[] = {2.0e3f, 3.0e5f, 4.0e7f, 4.9e8f};
    Canvas2D canvas;
    std::vector<Expected> got;
    for (const int side : {640, 128}) {
        for (const float reach : reaches) {
            canvas.begin(side, side * 3 / 4);
            // Set in from each edge by an eighth of the side, so the clip, not the surface, cuts
            // the lines: 80, 80, 560, 400 on the 640 × 480 canvas and 16, 16, 112, 80 on the 128 ×
            // 96 one.
            canvas.clip = {side / 8, side / 8, side - side / 8, side * 3 / 4 - side / 8};
            for (int i = 0; i < 200; ++i) {
                // Thousandths of a radian from 0 to 6.282, a full turn, so the far ends lie in all
                // directions around the canvas.
                const float angle = static_cast<float>(next() % 6283u) / 1000.0f;
                const float fx = static_cast<float>(side) / 2 + reach * std::cos(angle);
                const float fy = static_cast<float>(side) / 2 + reach * std::sin(angle);
                // From 20 before the surface to almost 20 past it: -20 to 659.99 for a side of
                // 640. The y below uses the same range although the canvas is a quarter less high,
                // so many lines end well below it.
                const float tx = static_cast<float>(static_cast<int>(next() % (side + 40u)) - 20) +
                                 static_cast<float>(next() % 100u) / 100.0f;
                const float ty = static_cast<float>(static_cast<int>(next() % (side + 40u)) - 20) +
                                 static_cast<float>(next() % 100u) / 100.0f;
                const int width = 1 + static_cast<int>(next() % 4);
                // Half the lines come in from the far point. The others start at the near point
                // and run to the far point's mirror image, 2t - f, so the long part lies once
                // before and once after the steps that land.
                if (next() % 2)
                    canvas.drawLine(fx, fy, tx, ty, next() & 0xFFFFFF, width, next() % 4 == 0);
                else
                    canvas.drawLine(tx, ty, 2 * tx - fx, 2 * ty - fy, next() & 0xFFFFFF, width);
            }
            got.push_back(
                {std::to_string(side) + " reach " + std::to_string(static_cast<long long>(reach)),
                 hashPixels(canvas)});
        }
    }
    // Four reaches for each side, 640 first. The reach in a label is cut to a whole number, which
    // loses nothing for these four values.
    expectHashes(got, {
                          {"640 reach 2000", 0x7083fae082420c74ull},
                          {"640 reach 300000", 0x09b1fa215d5fa2dbull},
                          {"640 reach 40000000", 0xd8fecbb56b271556ull},
                          {"640 reach 490000000", 0x11d3840b25fff051ull},
                          {"128 reach 2000", 0xbe005eba4409c23full},
                          {"128 reach 300000", 0xcd04d2b7ff62031bull},
                          {"128 reach 40000000", 0xe674e1c9e226890eull},
                          {"128 reach 490000000", 0xf4425e8de79e50f6ull},
                      });
}

}  // namespace
