/*
 * Turns the states of a running World into the text of an ACMI recording. A caller passes the
 * World to start, then to step after each simulation step, and takes the text from finish. frame
 * compares the World with the tracks kept from the last call and writes openings, changes, events
 * and removals into moment_; flushMoment then puts a time line before them and moves them to out_.
 * Positions go through writeTrack, which leaves out fields whose printed form has not changed.
 * Units are handled before weapons, decoys and the pilot, because those look up unit ids and live
 * flags.
 */
#include "records/acmi_export.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

#include "sim/torus.h"
#include "sim/weapons.h"

namespace vtr {
namespace {

constexpr double kMetresPerWu = 4.8768;
constexpr double kDegrees = 180.0 / std::numbers::pi;
// The legacy angle unit (2^25 per turn) in degrees.
constexpr double kAngleUnitDegrees = 360.0 / 33554432.0;
// Velocities in the World are per step, so this factor gives metres per second directly.
constexpr double kMetresPerSecondPerWuStep = kMetresPerWu / sim::World::kStepSeconds;
// A decoy belongs to the unit that released it, which is at most a step's flight away.
constexpr double kDecoyOwnerReach = 50.0;

// Indexed by the number of decimals, which is why appendAcmiNumber accepts 0 to 9 and nothing
// above.
constexpr std::array<double, 10> kPowers{1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Printed forms of one object's position fields: lon, lat, alt, roll, pitch, yaw.
constexpr std::array<int, 6> kFieldDecimals{7, 7, 2, 2, 2, 2};

// Lower-case hex without a prefix. A 32-bit id has at most 8 digits, so the buffer cannot run out
// and the result needs no error check.
void appendHex(std::string& out, uint32_t id) {
    char buffer[12];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, id, 16);
    out.append(buffer, r.ptr);
}

struct Side {
    const char* coalition;
    const char* color;
};

Side sideOf(int32_t side) {
    switch (side) {
        case sim::kSidePlayer:
            return {"Allies", "Blue"};
        case sim::kSideEnemy:
            return {"Enemies", "Red"};
        case sim::kSideNeutral:
        case sim::kSideInert:
            return {"Neutral", "Grey"};
        default:
            // Further sides fight neither the player nor the enemy's side.
            return {"Others", "Green"};
    }
}

const char* unitType(const sim::Unit& u) {
    switch (u.category) {
        case sim::kCategoryAircraft:
            return "Air+FixedWing";
        case sim::kCategoryGround:
            // Anti-aircraft guns, missile launchers and missile sites.
            return u.subtype <= 2 ? "Ground+AntiAircraft" : "Ground+Vehicle";
        case sim::kCategoryStructure:
            return "Ground+Static+Building";
        default:
            return "Ground+Static+Aerodrome";
    }
}

// Brings an angle into the range from low up to, but not including, low + 360. With low -180, 270
// gives 270 - 360 = -90. A NaN or infinite angle comes out as NaN, which appendAcmiNumber then
// refuses to print.
double wrapDegrees(double d, double low) {
    double r = d - std::floor((d - low) / 360.0) * 360.0;
    // Rounding can land on the upper end: a tiny negative d with low 0 becomes exactly 360, and
    // this brings it back to 0.
    if (r >= low + 360.0)
        r -= 360.0;
    return r;
}

}  // namespace

// Appends v rounded to the given decimals, without trailing zeros, and returns the number of
// characters added. 0 means nothing was appended: the value is not finite, too large, or decimals
// is out of range. Example: -12.5 with 2 decimals scales to 1250, splits into 12 and 50, and
// prints as -12.5.
size_t appendAcmiNumber(std::string& out, double v, int decimals) {
    if (!std::isfinite(v) || decimals < 0 || decimals > 9)
        return 0;
    // Half away from zero on the magnitude, in exact double steps (no printf, no locale).
    const double scaled = std::fabs(v) * kPowers[static_cast<size_t>(decimals)];
    double whole = std::floor(scaled);
    if (scaled - whole >= 0.5)
        whole += 1.0;
    // Keeps the conversion to uint64_t in range and the digits to 19. The negated form also turns
    // away an infinity from the scaling.
    if (!(whole < 9.0e18))
        return 0;
    const auto n = static_cast<uint64_t>(whole);
    // Handled before the sign, so -0.001 with 2 decimals prints as 0 and not as -0.
    if (n == 0) {
        out.push_back('0');
        return 1;
    }
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n);
    auto length = static_cast<size_t>(r.ptr - digits);
    const size_t before = out.size();
    if (v < 0)
        out.push_back('-');
    const auto places = static_cast<size_t>(decimals);
    // The value is below 1, so zeros may be needed after the point. 0.05 with 2 decimals has the
    // single digit 5 and gets one zero before it; 0.5 has the digits 50, loses the last one and
    // needs none.
    if (length <= places) {
        out.push_back('0');
        size_t fraction = places;
        while (digits[length - 1] == '0') {  // n != 0: a non-zero digit stops it
            --length;
            --fraction;
        }
        out.push_back('.');
        out.append(fraction - length, '0');
        out.append(digits, length);
        return out.size() - before;
    }
    const size_t integer = length - places;
    out.append(digits, integer);
    size_t end = length;
    // Stops at the integer part, so 100 with 2 decimals (digits 10000) loses its two decimals and
    // keeps its own zeros.
    while (end > integer && digits[end - 1] == '0')
        --end;
    if (end > integer) {
        out.push_back('.');
        out.append(digits + integer, end - integer);
    }
    return out.size() - before;
}

// An empty string stands for a value that cannot be printed; telemetry relies on that to skip it.
std::string acmiNumber(double v, int decimals) {
    std::string s;
    appendAcmiNumber(s, v, decimals);
    return s;
}

// Makes text fit for a property value. Each byte is taken as one Latin-1 character and written as
// UTF-8, so 0xE9 becomes 0xC3 0xA9; text that is already UTF-8 would be encoded twice.
std::string acmiText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x20 || c == 0x7F) {
            // A line break would end the record in the middle of the text.
            out.push_back(' ');
        } else if (c == ',') {
            // A bare comma would start the next property. The backslash is the escape sign here,
            // so one in the text itself is replaced by a slash below.
            out += "\\,";
        } else if (c == '\\') {
            out.push_back('/');
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

// The last printed text of a field, kept without allocating.
struct AcmiExporter::Fields {
    // appendAcmiNumber yields at most 21 characters (19 digits, a sign and a point), so each text
    // fits.
    std::array<std::array<char, 23>, 6> text{};
    std::array<uint8_t, 6> length{};
};

// What was last written of one object. The id is 0 until openObject assigns one, and open turns
// true once writeTrack has written the first line with the head.
struct AcmiExporter::Track {
    uint32_t id = 0;
    bool open = false;
    std::string head;  // the first line's properties after T
    // The raw pair is the last finite World position; the unwrapped pair adds up the steps between
    // samples and may run past the World's edge.
    double rawX = 0, rawZ = 0;
    double unwrappedX = 0, unwrappedZ = 0;
    std::array<double, 6> input{};  // the World's values of the last sample
    Fields fields;
};

// One weapon in flight. The World's weapons are recognised from step to step by weapon, owner and
// launch time together.
struct AcmiExporter::Shot {
    int32_t weapon = 0;
    int32_t owner = -1;
    float launchTime = 0;
    Track track;
};

// One decoy in the air. All fields but the id serve to recognise it; no Track is kept, since a
// decoy gets one position line and later its removal.
struct AcmiExporter::Decoy {
    int32_t type = 0;
    float releaseTime = 0;
    double x = 0, y = 0, z = 0;
    uint32_t id = 0;
};

// Constructor and destructor are defined here, below the nested types, because their members can
// be built and destroyed only where those types are complete.
AcmiExporter::AcmiExporter(AcmiInfo info) : info_(std::move(info)) {}
AcmiExporter::~AcmiExporter() = default;

// Goes straight to out_, ahead of the first time line, since these lines belong to the whole
// recording.
void AcmiExporter::header(const sim::World& world) {
    out_ += "FileType=text/acmi/tacview\nFileVersion=2.2\n";
    // No wall clock: the same flight gives the same bytes. The hour follows the mission's time of
    // day, so that a viewer lights the scene about as the game did (UTC is the local solar time
    // at longitude 0).
    static constexpr std::array<const char*, 6> kHours{"12", "12", "00", "06", "12", "18"};
    // Time of day 3 picks hour 06. A value outside 1 to 5 falls back to 1, so the array's first
    // entry is just a filler.
    const auto tod = static_cast<size_t>(
        world.mission.timeOfDay >= 1 && world.mission.timeOfDay <= 5 ? world.mission.timeOfDay : 1);
    out_ += "0,ReferenceTime=2000-01-01T";
    out_ += kHours[tod];
    out_ += ":00:00Z\n0,ReferenceLongitude=0,ReferenceLatitude=0\n";
    out_ += "0,Title=" + acmiText(info_.title);
    out_ += ",DataSource=" + acmiText(info_.dataSource);
    out_ += ",DataRecorder=" + acmiText(info_.dataRecorder);
    if (!info_.author.empty())
        out_ += ",Author=" + acmiText(info_.author);
    if (!info_.comments.empty())
        out_ += ",Comments=" + acmiText(info_.comments);
    out_ += '\n';
}

// Writes the header and a full first sample. Later calls do nothing, so step and finish can call
// it when the caller did not.
void AcmiExporter::start(const sim::World& world) {
    if (started_)
        return;
    started_ = true;
    header(world);
    lastStepCount_ = world.stepCount;
    frame(world, true);
    lastSampled_ = true;
    flushMoment();
}

// Expects one call per World step. A first call without start becomes the opening moment and does
// not advance the time.
void AcmiExporter::step(const sim::World& world) {
    if (!started_) {
        start(world);
        return;
    }
    // Recording time counts these calls and not the World's step count, so it keeps running
    // forward through a restart.
    ++frames_;
    // Any step count other than the next one means that the World is not the continuation of the
    // last one: after 500, 501 goes on, while 0 or 500 again restarts. All objects are removed,
    // and frame then opens the present ones under new ids.
    if (world.stepCount != lastStepCount_ + 1) {
        removeAll();
        moment_ += "0,Event=Bookmark||Restart\n";
    }
    lastStepCount_ = world.stepCount;
    lastSampled_ = frames_ % kAcmiSampleSteps == 0;
    frame(world, lastSampled_);
    flushMoment();
}

// Adds a full sample if the last step was not one, so the recording ends with the final state.
// Running frame twice on the same step repeats no event, because the live and on-ground flags are
// already up to date. The text is moved out, so this ends the use of the exporter.
std::string AcmiExporter::finish(const sim::World& world) {
    if (!started_)
        start(world);
    if (!lastSampled_)
        frame(world, true);
    lastSampled_ = true;
    flushMoment();
    return std::move(out_);
}

// Moves the collected lines to out_ under a time line in seconds. A moment without lines leaves no
// trace. Frame 41 is 1025 ms and gives #1.025; frame 4 is 100 ms and gives #0.1.
void AcmiExporter::flushMoment() {
    if (moment_.empty())
        return;
    // Happens when finish adds its sample to a step that step has already flushed; a second time
    // line would repeat the same time.
    if (frames_ == writtenFrame_) {  // more of the moment already written
        out_ += moment_;
        moment_.clear();
        return;
    }
    writtenFrame_ = frames_;
    // The moment in whole milliseconds: 25 per step.
    const int64_t ms = frames_ * 25;
    out_ += '#';
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, ms / 1000);
    out_.append(buffer, r.ptr);
    if (int64_t fraction = ms % 1000; fraction != 0) {
        out_ += '.';
        out_ += static_cast<char>('0' + fraction / 100);
        fraction %= 100;
        if (fraction != 0) {
            out_ += static_cast<char>('0' + fraction / 10);
            if (fraction % 10 != 0)
                out_ += static_cast<char>('0' + fraction % 10);
        }
    }
    out_ += '\n';
    out_ += moment_;
    moment_.clear();
}

// Names the object by id, so it has to be written before the object's removal line.
void AcmiExporter::event(std::string_view kind, uint32_t id) {
    moment_ += "0,Event=";
    moment_ += kind;
    moment_ += '|';
    appendHex(moment_, id);
    moment_ += "|\n";
}

// Assigns a new id and forgets the printed fields, but writes nothing. The caller has to set the
// head before writeTrack puts out the first line.
void AcmiExporter::openObject(Track& t) {
    t.id = nextId_++;
    t.open = false;
    t.fields = Fields{};
}

// Writes the removal line alone; the caller must drop the track or clear its live flag, or the
// object would be removed twice.
void AcmiExporter::removeObject(const Track& t) {
    moment_ += '-';
    appendHex(moment_, t.id);
    moment_ += '\n';
}

// Returns 0 for an index without a unit, and callers then leave out the parent. The id stays in
// units_ after the unit's removal, until the slot is reopened or removeAll clears it.
uint32_t AcmiExporter::unitId(int32_t index) const {
    // Also a unit removed in this moment: a launcher shot down as its missile leaves.
    if (index < 0 || static_cast<size_t>(index) >= units_.size())
        return 0;
    return units_[static_cast<size_t>(index)].id;
}

// Skips units that are not live, as their removal line is already written. The remembered
// telemetry goes too, so that the player's new object starts with the full set.
void AcmiExporter::removeAll() {
    for (size_t i = 0; i < units_.size(); ++i)
        if (unitLive_[i])
            removeObject(units_[i]);
    for (const Shot& s : shots_)
        removeObject(s.track);
    for (const Decoy& d : decoys_) {
        moment_ += '-';
        appendHex(moment_, d.id);
        moment_ += '\n';
    }
    for (const Track& p : pilots_)
        removeObject(p);
    units_.clear();
    unitLive_.clear();
    unitOnGround_.clear();
    shots_.clear();
    decoys_.clear();
    pilots_.clear();
    telemetry_.clear();
}

// Writes one line for the object, with the fields whose printed text changed, or no line at all.
// The first line carries the head as well. The extra text, if any, must begin with a comma. With
// attitude false the line ends after the altitude.
void AcmiExporter::writeTrack(Track& t, double x, double y, double z, double roll, double pitch,
                              double yaw, bool attitude, std::string_view extra) {
    if (std::isfinite(x) && std::isfinite(z)) {
        // On a world 1000 wide, going from 999 to 1 adds 2 and gives 1001, so a viewer sees no
        // jump across the map.
        if (t.open && std::isfinite(t.unwrappedX) && std::isfinite(t.unwrappedZ)) {
            // The short way round from the last sample: a seam crossing is a small step.
            t.unwrappedX += sim::wrapDelta(x, t.rawX);
            t.unwrappedZ += sim::wrapDelta(z, t.rawZ);
        } else {
            t.unwrappedX = x;
            t.unwrappedZ = z;
        }
        t.rawX = x;
        t.rawZ = z;
    } else if (!t.open) {
        // Leaves longitude and latitude empty on the first line. The next finite sample finds the
        // NaN and starts afresh from the raw position.
        t.unwrappedX = t.unwrappedZ = std::numeric_limits<double>::quiet_NaN();
    }
    const std::array<double, 6> input{x, y, z, roll, pitch, yaw};
    // Spares the formatting for objects at rest. A NaN input never compares equal, so it goes on
    // to the field comparison.
    if (t.open && extra.empty() && input == t.input)
        return;
    t.input = input;
    // The World's centre lies at longitude 0, latitude 0, and both axes use the same metres per
    // degree. A height of 100 gives 487.68 metres.
    const std::array<double, 6> values{
        (t.unwrappedX - sim::kHalfWorld) * kMetresPerWu / kAcmiMetresPerDegree,
        (t.unwrappedZ - sim::kHalfWorld) * kMetresPerWu / kAcmiMetresPerDegree,
        y * kMetresPerWu,
        wrapDegrees(roll * kDegrees, -180.0),
        pitch * kDegrees,
        wrapDegrees(yaw * kDegrees, 0.0),
    };
    const size_t count = attitude ? 6 : 3;
    const size_t lineStart = moment_.size();
    appendHex(moment_, t.id);
    const size_t afterId = moment_.size();
    moment_ += ",T=";
    bool changed = false;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            moment_ += '|';
        // The field is printed in place and cut off again if it equals the last text. If the
        // altitude alone changed to 250, the position reads T=||250|||; the bars stay, as they
        // give each field its place.
        const size_t at = moment_.size();
        const size_t n = appendAcmiNumber(moment_, values[i], kFieldDecimals[i]);
        auto& last = t.fields.text[i];
        const uint8_t lastLength = t.fields.length[i];
        if (t.open && n == lastLength && std::memcmp(moment_.data() + at, last.data(), n) == 0) {
            moment_.resize(at);  // unchanged: left empty
            continue;
        }
        if (n == 0 && t.open) {
            continue;  // not a number: the last value stands
        }
        std::memcpy(last.data(), moment_.data() + at, std::min(n, last.size()));
        t.fields.length[i] = static_cast<uint8_t>(std::min(n, last.size()));
        changed = true;
    }
    if (!t.open) {
        moment_ += ',';
        moment_ += t.head;
        t.open = true;
        changed = true;
    }
    if (!extra.empty()) {
        // No field changed, so the position part is cut off and the id is followed directly by the
        // properties.
        if (!changed)
            moment_.resize(afterId);  // the properties alone
        moment_ += extra;
        changed = true;
    }
    // The inputs moved, but by less than the printed decimals show, so the line begun above is
    // withdrawn.
    if (!changed) {
        moment_.resize(lineStart);
        return;
    }
    moment_ += '\n';
}

// Compares the World with the tracks and writes the differences. Openings, removals and events are
// noticed at each call; with sampleAll false, positions of known objects are written just for
// weapons near their target and for those targets.
void AcmiExporter::frame(const sim::World& world, bool sampleAll) {
    const size_t count = world.units.size();
    // Grows but does not shrink here, so an index stays valid for units that have left the list.
    if (units_.size() < count) {
        units_.resize(count);
        unitLive_.resize(count, 0);
        unitOnGround_.resize(count, 0);
    }
    // Weapons closing on their targets are written every step, and their targets with them.
    std::vector<uint8_t>& nearUnits = nearUnits_;
    nearUnits.assign(count, 0);
    for (const sim::Missile& m : world.missiles) {
        if (!world.validUnit(m.target))
            continue;
        const sim::Unit& t = world.units[static_cast<size_t>(m.target)];
        if (!t.destroyed && sim::length(sim::wrappedDifference(
                                {m.x, m.y, m.z}, sim::World::position(t))) < kAcmiNearTarget)
            nearUnits[static_cast<size_t>(m.target)] = 1;
    }

    for (size_t i = 0; i < units_.size(); ++i) {
        Track& t = units_[i];
        if (i >= count) {  // the list grew shorter: those units left the flight
            if (unitLive_[i])
                removeObject(t);
            unitLive_[i] = 0;
            continue;
        }
        const sim::Unit& u = world.units[i];
        // A slot that is not live holds a unit not seen before or one that came back after its
        // removal; both get a new id. One that is already destroyed is never opened.
        if (!unitLive_[i]) {
            if (u.destroyed)
                continue;
            openObject(t);
            const Side side = sideOf(u.side);
            t.head = "Type=";
            t.head += unitType(u);
            t.head += ",Name=" + acmiText(u.name);
            if (static_cast<int32_t>(i) == world.playerIndex)
                t.head += ",Pilot=Player";
            t.head += ",Coalition=";
            t.head += side.coalition;
            t.head += ",Color=";
            t.head += side.color;
            unitLive_[i] = 1;
            // Taken over without an event, so an aircraft that starts on the runway does not count
            // as having landed.
            unitOnGround_[i] = u.onGround;
            const bool player = static_cast<int32_t>(i) == world.playerIndex;
            writeTrack(t, u.x, u.y, u.z, u.roll, u.pitch, u.heading, true,
                       player ? telemetry(world) : std::string());
            continue;
        }
        // The order matters: the last position first, then the event while the object still
        // exists, then the removal.
        if (u.destroyed) {
            writeTrack(t, u.x, u.y, u.z, u.roll, u.pitch, u.heading, true);
            event("Destroyed", t.id);
            removeObject(t);
            unitLive_[i] = 0;
            continue;
        }
        if (u.category == sim::kCategoryAircraft && u.onGround != unitOnGround_[i])
            event(u.onGround ? "Landed" : "TakenOff", t.id);
        unitOnGround_[i] = u.onGround;
        // A near target between samples gets its position alone; telemetry waits for the full
        // sample.
        if (sampleAll || nearUnits[i]) {
            const bool player = static_cast<int32_t>(i) == world.playerIndex;
            writeTrack(t, u.x, u.y, u.z, u.roll, u.pitch, u.heading, true,
                       player && sampleAll ? telemetry(world) : std::string());
        }
    }
    weapons(world, sampleAll);
    decoys(world);
    pilot(world, sampleAll);
}

// Returns the properties whose printed text changed, each with a leading comma, ready for
// writeTrack. It also records them as written, so a result that is thrown away would be missing
// from the recording. A gear counter of 16 gives (64 - 16) / 64 = 0.75.
std::string AcmiExporter::telemetry(const sim::World& world) {
    const sim::PlayerFlight& f = world.human.flight;
    const std::array<std::pair<const char*, std::string>, 4> values{{
        {"TAS", acmiNumber(sim::length(f.velocity) * kMetresPerSecondPerWuStep, 1)},
        {"AOA", acmiNumber(f.angleOfAttack * kAngleUnitDegrees, 2)},
        {"Throttle", acmiNumber(f.throttleCommand / 100.0, 2)},
        // The gear counter runs from 0 (down) to 64 (up).
        {"LandingGear", acmiNumber((64 - f.gearPosition) / 64.0, 2)},
    }};
    telemetry_.resize(values.size());
    std::string extra;
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i].second.empty() || values[i].second == telemetry_[i])
            continue;
        telemetry_[i] = values[i].second;
        extra += ',';
        extra += values[i].first;
        extra += '=';
        extra += values[i].second;
    }
    return extra;
}

// Matches the World's list with shots_ in one walk. If the last step had A, B, C and this one has
// A, C, D, then A matches, C matches and B, skipped on the way, is removed; D finds no match and
// is opened.
void AcmiExporter::weapons(const sim::World& world, bool sampleAll) {
    // The World keeps its weapons in launch order, drops the dead ones in place and appends new
    // ones: the list of this step is what survived of the last one, then the launches.
    std::vector<Shot> next;
    next.reserve(world.missiles.size());
    size_t old = 0;
    for (const sim::Missile& m : world.missiles) {
        // Starts behind the last match, so two weapons with equal fields are paired one to one in
        // launch order.
        size_t match = old;
        while (match < shots_.size() &&
               !(shots_[match].weapon == m.weapon && shots_[match].owner == m.owner &&
                 shots_[match].launchTime == m.launchTime))
            ++match;
        Shot shot;
        if (match < shots_.size()) {
            for (; old < match; ++old)
                removeObject(shots_[old].track);
            shot = std::move(shots_[match]);
            old = match + 1;
        } else {
            shot.weapon = m.weapon;
            shot.owner = m.owner;
            shot.launchTime = m.launchTime;
            openObject(shot.track);
            const bool bomb = m.weapon == sim::kWeaponBomb;
            const sim::WeaponType* type = sim::weaponType(world, m.weapon);
            std::string name = type ? type->name : std::string();
            if (name.empty())
                name = bomb ? "Bomb" : "Missile";
            shot.track.head = bomb ? "Type=Weapon+Bomb" : "Type=Weapon+Missile";
            shot.track.head += ",Name=" + acmiText(name);
            // Goes through unitId and not validUnit, so that a launcher removed in this very step
            // is still named as parent.
            if (const uint32_t parent = unitId(m.owner)) {
                shot.track.head += ",Parent=";
                appendHex(shot.track.head, parent);
            }
            const Side side =
                sideOf(world.validUnit(m.owner) ? world.units[static_cast<size_t>(m.owner)].side
                                                : sim::kSideNeutral);
            shot.track.head += ",Coalition=";
            shot.track.head += side.coalition;
            shot.track.head += ",Color=";
            shot.track.head += side.color;
        }
        // The same test as in frame, so a weapon and its target are written in the same steps.
        bool near = false;
        if (world.validUnit(m.target)) {
            const sim::Unit& t = world.units[static_cast<size_t>(m.target)];
            near = !t.destroyed && sim::length(sim::wrappedDifference(
                                       {m.x, m.y, m.z}, sim::World::position(t))) < kAcmiNearTarget;
        }
        // A new weapon gets its first line at once, even between samples.
        if (!shot.track.open || sampleAll || near) {
            double heading = m.heading, pitch = m.pitch;
            if (m.weapon == sim::kWeaponBomb) {
                // A bomb points along its fall.
                heading = std::atan2(m.vx, m.vz);
                // Falling as fast as it moves forward gives a pitch of -45 degrees.
                pitch = std::atan2(m.vy, std::hypot(m.vx, m.vz));
            }
            writeTrack(shot.track, m.x, m.y, m.z, 0.0, pitch, heading, true);
        }
        next.push_back(std::move(shot));
    }
    // What the walk did not reach is gone from the World.
    for (; old < shots_.size(); ++old)
        removeObject(shots_[old].track);
    shots_ = std::move(next);
}

void AcmiExporter::decoys(const sim::World& world) {
    // Decoys never move and burn out in release order, so the same walk as the weapons' finds
    // them; their fields never change, so they match exactly.
    std::vector<Decoy> next;
    next.reserve(world.countermeasures.size());
    size_t old = 0;
    for (const sim::Countermeasure& c : world.countermeasures) {
        size_t match = old;
        while (match < decoys_.size() &&
               !(decoys_[match].type == c.type && decoys_[match].releaseTime == c.releaseTime &&
                 decoys_[match].x == c.x && decoys_[match].y == c.y && decoys_[match].z == c.z))
            ++match;
        if (match < decoys_.size()) {
            for (; old < match; ++old) {
                moment_ += '-';
                appendHex(moment_, decoys_[old].id);
                moment_ += '\n';
            }
            // Kept without a line, as its position is already in the recording.
            next.push_back(decoys_[match]);
            old = match + 1;
            continue;
        }
        Decoy d;
        d.type = c.type;
        d.releaseTime = c.releaseTime;
        d.x = c.x;
        d.y = c.y;
        d.z = c.z;
        // The releasing unit: the nearest one still flying, within a step's flight.
        int32_t owner = -1;
        double best = kDecoyOwnerReach;
        for (size_t i = 0; i < world.units.size(); ++i) {
            const sim::Unit& u = world.units[i];
            // frame has already sized unitLive_ to cover the World's units. A live flag also means
            // that the unit has an id to name as parent.
            if (u.destroyed || u.category != sim::kCategoryAircraft || !unitLive_[i])
                continue;
            const double distance =
                sim::length(sim::wrappedDifference({c.x, c.y, c.z}, sim::World::position(u)));
            // Strictly less: a unit exactly at the limit does not count, and of two equally near
            // ones the first in the list wins.
            if (distance < best) {
                best = distance;
                owner = static_cast<int32_t>(i);
            }
        }
        // Serves just to write the single line; the id is all that is kept of it.
        Track t;
        openObject(t);
        d.id = t.id;
        const Side side =
            sideOf(owner >= 0 ? world.units[static_cast<size_t>(owner)].side : sim::kSideNeutral);
        t.head =
            c.type == 0 ? "Type=Misc+Decoy+Flare,Name=Flare" : "Type=Misc+Decoy+Chaff,Name=Chaff";
        if (owner >= 0) {
            t.head += ",Parent=";
            appendHex(t.head, unitId(owner));
        }
        t.head += ",Coalition=";
        t.head += side.coalition;
        t.head += ",Color=";
        t.head += side.color;
        writeTrack(t, c.x, c.y, c.z, 0, 0, 0, false);
        next.push_back(d);
    }
    for (; old < decoys_.size(); ++old) {
        moment_ += '-';
        appendHex(moment_, decoys_[old].id);
        moment_ += '\n';
    }
    decoys_ = std::move(next);
}

// Keeps at most one track, present while the parachute is active. The first line is written at
// once, later ones at full samples.
void AcmiExporter::pilot(const sim::World& world, bool sampleAll) {
    const sim::PlayerFlight& f = world.human.flight;
    if (!f.parachuteActive) {
        for (const Track& p : pilots_)
            removeObject(p);
        pilots_.clear();
        return;
    }
    if (pilots_.empty()) {
        Track t;
        openObject(t);
        const sim::Unit* p = world.player();
        // Without a player unit the pilot counts as on the player's side.
        const Side side = sideOf(p ? p->side : sim::kSidePlayer);
        t.head = "Type=Human+Parachutist,Name=Pilot,Pilot=Player";
        // The abandoned aircraft, removed in this moment.
        if (p && units_[static_cast<size_t>(world.playerIndex)].id != 0) {
            t.head += ",Parent=";
            appendHex(t.head, units_[static_cast<size_t>(world.playerIndex)].id);
        }
        t.head += ",Coalition=";
        t.head += side.coalition;
        t.head += ",Color=";
        t.head += side.color;
        pilots_.push_back(std::move(t));
    } else if (!sampleAll) {
        return;
    }
    const sim::V3& at = f.pilotPosition;
    writeTrack(pilots_.front(), at.x, at.y, at.z, 0, 0, f.pilotHeading, true);
}

}  // namespace vtr
