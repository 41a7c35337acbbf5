// The ACMI export's numbers and texts, and what it makes of a World changed by hand between steps:
// weapons and decoys followed through a list that loses members in its middle, destructions,
// take-offs and landings, and a restart.
#include "records/acmi_export.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <string>

namespace {

using vtr::acmiNumber;

// A locale that writes "1.234,5": what printf-style formatting would pick up.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // One byte of value 3, not the digit: groups of three digits, repeated.
    std::string do_grouping() const override { return "\3"; }
};

// The number of decimals is an upper limit: trailing zeros are dropped, so 90 with two decimals
// stays "90", 1.10000001 becomes "1.1" and 359.999 rounds up to "360". An empty text means that
// there is no number to write, which in a position leaves the field as it was.
TEST(AcmiNumber, CompactAndTheSameInEveryLocale) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        int decimals;
        const char* text;
    } cases[] = {
        {0, 2, "0"},
        {-0.0, 2, "0"},
        {-0.004, 2, "0"},  // no "-0"
        {0.005, 2, "0.01"},
        {-0.005, 2, "-0.01"},
        {2.5, 0, "3"},  // half away from zero
        {-2.5, 0, "-3"},
        {90, 2, "90"},
        {123.456789, 2, "123.46"},
        {1.10000001, 2, "1.1"},
        {0.0000001, 7, "0.0000001"},
        {-0.0123, 7, "-0.0123"},
        {-1.4355, 7, "-1.4355"},
        {359.999, 2, "360"},
        {1234567.0, 0, "1234567"},
        {1e15, 2, "1000000000000000"},
        {1e300, 2, ""},  // beyond what the digits hold: left unchanged, as NaN
        {nan, 2, ""},
        {inf, 2, ""},
        {-inf, 2, ""},
    };
    // The same table runs under both locales. EXPECT_EQ does not leave the test when it fails, so
    // the locales are still put back at the end.
    auto check = [&](const char* where) {
        for (const auto& c : cases)
            EXPECT_EQ(acmiNumber(c.v, c.decimals), c.text) << c.v << " " << where;
    };
    check("in the C locale");
    // The new locale takes ownership of the facet, so nothing deletes it here. A locale put
    // together this way has no name, and std::locale::global() then leaves the C locale alone;
    // that is why setlocale() is called separately below.
    const std::locale before =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    // A null locale only asks for the current one. The text is copied because a later setlocale()
    // call may overwrite what the pointer refers to.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // where installed; the C++ locale above stands anyway
    check("with a decimal comma");
    std::setlocale(LC_ALL, cLocale.c_str());
    std::locale::global(before);
}

// A comma would end the field and a line break the line, so the first is escaped and the second
// becomes a space. Carriage return and tab turn into one space each, which gives the two at the
// end of "break". A backslash at the very end would escape the comma that follows the field, so it
// becomes a slash.
TEST(AcmiText, KeepsTheLineAndTheFieldsWhole) {
    EXPECT_EQ(vtr::acmiText("MIG29"), "MIG29");
    EXPECT_EQ(vtr::acmiText("A,B"), "A\\,B");
    EXPECT_EQ(vtr::acmiText("line\nbreak\r\t"), "line break  ");
    EXPECT_EQ(vtr::acmiText("ends\\"), "ends/");
    // Single-byte texts become UTF-8.
    EXPECT_EQ(vtr::acmiText("\xE9g\xFF"), "\xC3\xA9g\xC3\xBF");
}

sim::Unit aircraft(const char* name, int32_t side, double x, double z) {
    sim::Unit u;
    u.name = name;
    u.category = sim::kCategoryAircraft;
    u.side = side;
    u.x = x;
    u.y = 300;
    u.z = z;
    u.onGround = 0;
    return u;
}

// The owner is an index into world.units, so owner 0 gives Parent=101 and owner 1 gives
// Parent=102. Weapon 1 takes its name from the weapon type that SetUp() names.
sim::Missile missile(int32_t owner, float launchTime, double x) {
    sim::Missile m;
    m.owner = owner;
    m.weapon = 1;
    m.launchTime = launchTime;
    m.x = x;
    m.y = 300;
    m.z = 1000;
    return m;
}

// Everything the export wrote after `from`.
std::string after(const vtr::AcmiExporter& e, size_t from) {
    return e.text().substr(from);
}

class Exporter : public ::testing::Test {
protected:
    // The three units take the ids 101 to 103 in list order, so whatever a test adds first becomes
    // 104. The unit at playerIndex is the one written with Pilot=Player.
    void SetUp() override {
        world.units = {aircraft("VTR", sim::kSidePlayer, 1000, 1000),
                       aircraft("MIG29", sim::kSideEnemy, 3000, 1000)};
        sim::Unit tank;
        tank.name = "TANK";
        tank.category = sim::kCategoryGround;
        tank.subtype = 5;
        tank.side = sim::kSideEnemy;
        tank.x = tank.z = 5000;
        world.units.push_back(tank);
        world.playerIndex = 0;
        world.mission.weaponTypes[1].name = "HEAT SEEKER";
        exporter.start(world);
    }
    // One step of the World as the simulation would leave it.
    void step() {
        // The count goes up before the export, so the first step is written at 0.025 s and the
        // second at 0.05 s.
        ++world.stepCount;
        world.missionTime = static_cast<float>(world.stepCount * 0.025);
        exporter.step(world);
    }

    sim::World world;
    vtr::AcmiExporter exporter{{"T", "vtrnative", "test", "", ""}};
};

TEST_F(Exporter, UnitsOpenInListOrderWithTheirTags) {
    const std::string& t = exporter.text();
    const size_t vtr = t.find("101,T=");
    const size_t mig = t.find("102,T=");
    const size_t tank = t.find("103,T=");
    ASSERT_NE(tank, std::string::npos) << t;
    EXPECT_LT(vtr, mig);
    EXPECT_LT(mig, tank);
    EXPECT_NE(t.find("Type=Air+FixedWing,Name=VTR,Pilot=Player,Coalition=Allies,Color=Blue", vtr),
              std::string::npos);
    EXPECT_NE(t.find("Type=Ground+Vehicle,Name=TANK,Coalition=Enemies,Color=Red", tank),
              std::string::npos);
    // The world's centre is the reference point; x east, z north, y up, in metres.
    EXPECT_TRUE(t.starts_with("FileType=text/acmi/tacview\nFileVersion=2.2\n")) << t;
    // 300 units of height give 1463.04 m, or 4.8768 m a unit. At x 1000 the aircraft is 31768
    // units west of the centre at 32768, 154926 m, which at 111319.49 m a degree is -1.3917256.
    EXPECT_NE(t.find("\n#0\n101,T=-1.3917256|-1.3917256|1463.04|0|0|0,"), std::string::npos) << t;
}

TEST_F(Exporter, WeaponsKeepTheirIdsWhenOthersLeaveTheList) {
    // The two missiles of owner 0 differ in launch time, which stays the same in flight, while x
    // and the place in the list both change below.
    world.missiles = {missile(0, 0.025f, 1000), missile(1, 0.025f, 3000), missile(0, 0.05f, 1100)};
    step();
    const std::string launches = exporter.text();
    for (const char* line :
         {"\n104,T=", "\n105,T=", "\n106,T=", "Type=Weapon+Missile,Name=HEAT SEEKER,Parent=101,",
          "Type=Weapon+Missile,Name=HEAT SEEKER,Parent=102,Coalition=Enemies,Color=Red"})
        EXPECT_NE(launches.find(line), std::string::npos) << line;

    // The middle one hits; the others fly on, and a new one is appended.
    world.missiles.erase(world.missiles.begin() + 1);
    for (sim::Missile& m : world.missiles)
        m.x += 50;
    world.missiles.push_back(missile(1, 0.075f, 3000));
    // A move is not written at once in each step, so several steps are run to bring the new
    // position of 104 into the text.
    for (int i = 0; i < 4; ++i)
        step();
    const std::string later = after(exporter, launches.size());
    EXPECT_NE(later.find("\n-105\n"), std::string::npos) << later;
    EXPECT_EQ(later.find("\n-104"), std::string::npos) << later;
    EXPECT_EQ(later.find("\n-106"), std::string::npos) << later;
    EXPECT_NE(later.find("\n104,T="), std::string::npos) << "moved: " << later;
    EXPECT_NE(later.find("\n107,T="), std::string::npos) << "the new one: " << later;
    // Counts the ids given out, 101 to 107, including 105 which is already gone.
    EXPECT_EQ(exporter.objectCount(), 7u);
}

TEST_F(Exporter, DecoysBelongToTheAircraftThatReleasedThem) {
    // The test names no owner. The flare lies 2 units from the first aircraft and the chaff 1 unit
    // from the second, and the parents expected below are those nearest aircraft.
    sim::Countermeasure flare;
    flare.x = 1002;
    flare.y = 300;
    flare.z = 1000;
    sim::Countermeasure chaff = flare;
    chaff.type = 1;
    chaff.x = 3001;
    world.countermeasures = {flare, chaff};
    step();
    const std::string& t = exporter.text();
    EXPECT_NE(t.find("104,T=-1.391638|-1.3917256|1463.04,Type=Misc+Decoy+Flare,Name=Flare,"
                     "Parent=101,Coalition=Allies,Color=Blue"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Type=Misc+Decoy+Chaff,Name=Chaff,Parent=102,Coalition=Enemies"),
              std::string::npos);
    const size_t before = t.size();
    // The chaff moves from place 1 to place 0 in the list and must keep its id: only the removal
    // of 104 may be written.
    world.countermeasures.erase(world.countermeasures.begin());
    step();
    EXPECT_EQ(after(exporter, before), "#0.05\n-104\n");
}

TEST_F(Exporter, KillsTakeOffsAndLandingsAreEvents) {
    world.units[1].onGround = 1;
    world.units[2].destroyed = 1;
    step();
    std::string t = exporter.text();
    EXPECT_NE(t.find("#0.025\n0,Event=Landed|102|\n"), std::string::npos) << t;
    // The event stands before the removal, while 103 is still an object that it can name.
    EXPECT_NE(t.find("0,Event=Destroyed|103|\n-103\n"), std::string::npos) << t;
    const size_t before = t.size();
    world.units[1].onGround = 0;
    for (int i = 0; i < 8; ++i)
        step();
    t = after(exporter, before);
    EXPECT_NE(t.find("0,Event=TakenOff|102|"), std::string::npos) << t;
    EXPECT_EQ(t.find("103"), std::string::npos) << "a destroyed unit is written no more: " << t;
}

TEST_F(Exporter, ARestartStartsTheUnitsAgainUnderNewIds) {
    world.missiles = {missile(0, 0.025f, 1000)};
    for (int i = 0; i < 5; ++i)
        step();
    const size_t before = exporter.text().size();
    world.missiles.clear();
    world.units[0].x = 1000;  // back where the mission put it
    // After this the step count falls from 5 to 1, and the exporter has to see a restart in that.
    // Its own clock goes on instead of back: five steps and one more give 6 * 0.025 = 0.15 s.
    world.stepCount = 0;
    step();
    const std::string t = after(exporter, before);
    EXPECT_TRUE(t.starts_with("#0.15\n-101\n-102\n-103\n-104\n0,Event=Bookmark||Restart\n105,T="))
        << t;
    EXPECT_NE(t.find("\n107,T="), std::string::npos) << t;
    const std::string whole = exporter.finish(world);
    // Looks for a second "#0.15" behind the first: finish() must not open the same moment again.
    EXPECT_EQ(whole.find("#0.15", whole.find("#0.15") + 1), std::string::npos)
        << "moments only grow";
}

TEST_F(Exporter, TheLastMomentHoldsEveryObjectWhereItEnded) {
    step();
    world.units[1].x += 10;
    step();
    const std::string whole = exporter.finish(world);
    // Only the longitude has changed; the five empty fields after it mean that the earlier values
    // stand.
    EXPECT_TRUE(whole.ends_with("#0.05\n102,T=-1.3036694|||||\n")) << whole;
}

}  // namespace

namespace {

TEST_F(Exporter, NumbersTheWorldCannotHoldLeaveTheFieldsAsTheyWere) {
    const size_t before = exporter.text().size();
    world.units[1].x = std::numeric_limits<double>::quiet_NaN();
    world.units[1].heading = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 4; ++i)
        step();
    world.units[1].x = 3010;
    world.units[1].heading = 0;
    for (int i = 0; i < 4; ++i)
        step();
    // The first four steps write nothing, not even a time. The move to 3010 comes out at step 8, 8
    // * 0.025 = 0.2 s, and the heading is back at its old value, so its field stays empty.
    EXPECT_EQ(after(exporter, before), "#0.2\n102,T=-1.3036694|||||\n") << "no nan, no jump";
}

}  // namespace
