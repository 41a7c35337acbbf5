// vtrsim --acmi: the export of flights read back by a small ACMI reader of the test's own and
// held against the run's trace: a dogfight with missiles, decoys and kills, a flight across the
// corner of the torus, the replay of a recorded flight, and output paths it cannot write.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "records/acmi_export.h"
#include "vtrsim_fixture.h"

namespace {

using namespace vtrsimtest;
using datakit::MissionWriter;

// Kept here rather than taken from the exporter, so that a changed scale there fails the position
// checks. 1500 wu come out as 7315.2 m.
constexpr double kMetresPerWu = 4.8768;

// Mission files hold heights in sixteenths of a wu: yField(1500) is 24000.
constexpr int32_t yField(int32_t wu) {
    return wu * 16;
}

// The properties of one line: "Name=Value" pairs split at commas that are not escaped.
std::vector<std::pair<std::string, std::string>> properties(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string part;
    auto flush = [&] {
        // Splitting at the first '=' leaves later ones in the value; a part without any becomes a
        // name with an empty value.
        const size_t eq = part.find('=');
        out.emplace_back(part.substr(0, eq), eq == std::string::npos ? "" : part.substr(eq + 1));
        part.clear();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // The backslash is dropped and the next character taken literally, so "a\,b" yields "a,b"
        // and does not split. A lone backslash at the end is kept as text, though readAcmi rejects
        // such lines earlier.
        if (text[i] == '\\' && i + 1 < text.size()) {
            part += text[++i];
        } else if (text[i] == ',') {
            flush();
        } else {
            part += text[i];
        }
    }
    // The last property has no comma after it. Empty text therefore still yields one pair, with an
    // empty name and value.
    flush();
    return out;
}

std::vector<std::string> split(const std::string& text, char by) {
    // Starting with one empty part means the result is never empty, and neighbouring separators
    // give empty parts: "1||3" becomes "1", "", "3". readAcmi needs those to see which coordinates
    // were left out.
    std::vector<std::string> out(1);
    for (const char c : text) {
        if (c == by)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// A complete pose at one moment, in seconds: fields the file left out are already filled in from
// the pose before.
struct Pose {
    double time;
    std::array<double, 6> t;  // lon, lat, alt, roll, pitch, yaw
};

// One object as rebuilt from its lines. props holds the latest value of each property, whereas
// firstLine keeps the text that created it, for checks on what must be there from the start.
struct AcmiObject {
    std::string id;
    double created = 0;
    // Negative while the object has not been removed; moments in the file start at 0, so no real
    // time can be mistaken for it.
    double removed = -1;
    std::string firstLine;
    std::map<std::string, std::string> props;
    // The running transform that partial T values are merged into; each merge is then copied to
    // poses.
    std::array<double, 6> t{};
    std::vector<Pose> poses;

    // The pose in force at that time.
    const Pose* at(double time) const {
        // Poses are stored in file order, so the last match is the newest. The 1e-9 lets a time
        // parsed from text equal a step multiplied by 0.025 despite rounding. Null means the time
        // is before the first pose.
        const Pose* found = nullptr;
        for (const Pose& p : poses)
            if (p.time <= time + 1e-9)
                found = &p;
        return found;
    }
};

// For a Destroyed event id names the object; it stays empty when the event text has no second part
// or an empty one, as with the restart's bookmark.
struct AcmiEvent {
    double time;
    std::string kind, id;
};

// What a viewer makes of the file; every rule of the format it breaks goes into problems.
struct AcmiFile {
    std::vector<std::string> problems;
    std::map<std::string, std::string> globals;
    std::vector<double> moments;
    std::vector<AcmiObject> objects;  // in order of creation
    // Maps to positions in objects rather than pointers, since the vector may move its elements as
    // it grows. Removed objects keep their entry, which is how a later line for them is noticed.
    std::map<std::string, size_t> byId;
    std::vector<AcmiEvent> events;

    const AcmiObject* object(const std::string& id) const {
        const auto it = byId.find(id);
        return it == byId.end() ? nullptr : &objects[it->second];
    }
    // Compares the whole type string and skips objects without one. The pointers lead into this
    // AcmiFile, so it must outlive them and not grow meanwhile.
    std::vector<const AcmiObject*> ofType(const std::string& type) const {
        std::vector<const AcmiObject*> out;
        for (const AcmiObject& o : objects)
            if (o.props.count("Type") && o.props.at("Type") == type)
                out.push_back(&o);
        return out;
    }
};

// Reads in one pass with now as the current moment: a '#' line moves it on, a '-' line removes an
// object, id 0 carries globals and events, and other ids create or update objects. Broken rules
// are collected instead of stopping the read, except for a bad header.
AcmiFile readAcmi(const std::string& text) {
    AcmiFile f;
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line))
        lines.push_back(line);
    if (lines.size() < 2 || lines[0] != "FileType=text/acmi/tacview" ||
        lines[1] != "FileVersion=2.2") {
        f.problems.push_back("header");
        return f;
    }
    // Below zero stands for "no moment yet": the first "#0" still counts as growth, and object
    // lines before it can be told apart.
    double now = -1;
    for (size_t n = 2; n < lines.size(); ++n) {
        const std::string& l = lines[n];
        // The empty test comes first because back() needs a character. A trailing backslash would
        // continue the line into the next, which this reader does not support.
        if (l.empty() || l.back() == '\\' || l.find('\r') != std::string::npos) {
            f.problems.push_back("line " + std::to_string(n) + ": blank, continued or CR");
            continue;
        }
        if (l[0] == '#') {
            const double t = std::stod(l.substr(1));
            // Equality counts as a problem too, so a moment may not be written twice.
            if (t <= now)
                f.problems.push_back("moment " + l + " does not grow");
            now = t;
            f.moments.push_back(t);
            continue;
        }
        if (l[0] == '-') {
            const auto it = f.byId.find(l.substr(1));
            // Catches both an id that never appeared and a second removal of the same object.
            if (it == f.byId.end() || f.objects[it->second].removed >= 0)
                f.problems.push_back("removal of an unknown object: " + l);
            else
                f.objects[it->second].removed = now;
            continue;
        }
        const size_t comma = l.find(',');
        // Without a comma, substr takes the whole line as the id.
        const std::string id = l.substr(0, comma);
        const auto props = properties(comma == std::string::npos ? "" : l.substr(comma + 1));
        if (id == "0") {
            for (const auto& [k, v] : props) {
                if (k == "Event") {
                    const auto parts = split(v, '|');
                    // A value such as "Destroyed|1a" gives the kind and the object's id. The
                    // object must already have been created by an earlier line, so an event
                    // written ahead of its object is reported.
                    f.events.push_back({now, parts[0], parts.size() > 1 ? parts[1] : ""});
                    if (parts[0] != "Bookmark" && !f.object(parts[1]))
                        f.problems.push_back("event on an unknown object: " + l);
                } else {
                    f.globals[k] = v;
                }
            }
            continue;
        }
        if (now < 0) {
            f.problems.push_back("object line before the first moment: " + l);
            continue;
        }
        auto it = f.byId.find(id);
        if (it == f.byId.end()) {
            // The size before push_back is the index the new object is about to get.
            it = f.byId.emplace(id, f.objects.size()).first;
            AcmiObject o;
            o.id = id;
            o.created = now;
            o.firstLine = l;
            f.objects.push_back(o);
        } else if (f.objects[it->second].removed >= 0) {
            f.problems.push_back("line of a removed object: " + l);
        }
        // Taken after the push_back above, which could have moved the objects and left an earlier
        // reference dangling.
        AcmiObject& o = f.objects[it->second];
        for (const auto& [k, v] : props) {
            if (k != "T") {
                o.props[k] = v;
                continue;
            }
            const auto fields = split(v, '|');
            // Three fields are longitude, latitude and altitude; six add roll, pitch and yaw.
            if (fields.size() != 3 && fields.size() != 6) {
                f.problems.push_back("T of " + std::to_string(fields.size()) + " fields: " + l);
                continue;
            }
            for (size_t i = 0; i < fields.size(); ++i)
                if (!fields[i].empty())
                    o.t[i] = std::stod(fields[i]);
            o.poses.push_back({now, o.t});
        }
    }
    return f;
}

std::string readFile(const fs::path& path) {
    // Binary mode keeps carriage returns for readAcmi to find and lets the replay test compare
    // exact bytes. A file that cannot be opened reads as empty text, which readAcmi reports as a
    // bad header.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The World's coordinates of an exported position (x and z on the torus).
std::array<double, 3> worldPosition(const Pose& p) {
    auto onTorus = [](double degrees) {
        // Longitude and latitude 0 lie at the middle of the torus, hence the 32768. Exported
        // tracks may run on past the seam, and floor folds them back from either side: 66000
        // becomes 464 and -100 becomes 65436.
        const double wu = degrees * vtr::kAcmiMetresPerDegree / kMetresPerWu + 32768.0;
        return wu - std::floor(wu / 65536.0) * 65536.0;
    };
    // Latitude is the world's z and altitude its y, so the order of the fields changes here.
    return {onTorus(p.t[0]), p.t[2] / kMetresPerWu, onTorus(p.t[1])};
}

double torusGap(double a, double b) {
    // Both values must lie within one turn of the torus. 65535 and 1 are 65534 apart directly but
    // 2 apart across the seam.
    const double d = std::fabs(a - b);
    return std::min(d, 65536.0 - d);
}

double angleGap(double degreesA, double degreesB) {
    // The two angles may come from different ranges, so whole turns are taken off first: 370
    // against -355 differs by 725, which leaves 5.
    const double d = std::fmod(std::fabs(degreesA - degreesB), 360.0);
    return std::min(d, 360.0 - d);
}

class Acmi : public DataFolder {
protected:
    // The units the export created at that moment (the start or a restart), in list order.
    static std::vector<const AcmiObject*> startUnits(const AcmiFile& f, double moment = 0) {
        std::vector<const AcmiObject*> out;
        for (const AcmiObject& o : f.objects) {
            const std::string type = o.props.count("Type") ? o.props.at("Type") : "";
            // The prefixes leave out missiles, decoys and parachutists. What remains follows the
            // mission's unit list, so position i here is unit i in the trace.
            if (o.created == moment && (type.starts_with("Air+") || type.starts_with("Ground+")))
                out.push_back(&o);
        }
        return out;
    }

    // Every unit of every state line of the trace from step `first` on, where the export places
    // it at that moment.
    void expectPositionsMatch(const Run& r, const AcmiFile& f, size_t unitCount, double moment = 0,
                              int64_t first = 0, int64_t last = INT64_MAX) {
        // A failed ASSERT leaves this helper but not the test that called it; the count is checked
        // first because units[i] is indexed by unitCount below.
        const auto units = startUnits(f, moment);
        ASSERT_EQ(units.size(), unitCount);
        int compared = 0;
        for (const StateView& s : states(r.lines)) {
            // The range confines the check to one life of the mission: units exported at a restart
            // can only match state lines from that step on.
            if (s.step < first || s.step > last)
                continue;
            const double time = static_cast<double>(s.step) * 0.025;
            for (size_t i = 0; i < unitCount; ++i) {
                const AcmiObject& o = *units[i];
                // A destroyed or removed unit has no pose to hold the trace against. The <= treats
                // a unit as gone at the very moment of its removal.
                if (s.unit(i, "destroyed") != 0 || (o.removed >= 0 && o.removed <= time))
                    continue;
                const Pose* p = o.at(time);
                ASSERT_NE(p, nullptr);
                const auto at = worldPosition(*p);
                // 0.005 wu is about 2.4 cm. x and z go round the torus, so 65535.999 and 0.001
                // must count as close; y does not wrap and is compared directly.
                EXPECT_LT(torusGap(at[0], s.unit(i, "x")), 0.005)
                    << "unit " << i << " step " << s.step;
                EXPECT_NEAR(at[1], s.unit(i, "y"), 0.005) << "unit " << i << " step " << s.step;
                EXPECT_LT(torusGap(at[2], s.unit(i, "z")), 0.005)
                    << "unit " << i << " step " << s.step;
                // The trace gives angles in radians, the export in degrees.
                const double rad = 180.0 / 3.141592653589793;
                EXPECT_LT(angleGap(p->t[5], s.unit(i, "heading") * rad), 0.006) << s.step;
                EXPECT_LT(angleGap(p->t[4], s.unit(i, "pitch") * rad), 0.006) << s.step;
                EXPECT_LT(angleGap(p->t[3], s.unit(i, "roll") * rad), 0.006) << s.step;
                ++compared;
            }
        }
        // Guards against a pass in which the skips above left nothing to compare.
        EXPECT_GT(compared, 20);
    }
};

TEST_F(Acmi, DogfightReadsBackAsTheTraceFlewIt) {
    MissionWriter m;
    m.add("VTR", 32768, yField(1500), 20000, 0, 2).id = 1;
    // Two fighters coming head-on, 1800 and 2200 wu ahead.
    for (int32_t z : {21800, 22200}) {
        // The second fighter is also 100 wu to the side, as (22200 - 21800) / 4 = 100. Heading 128
        // is half a turn, facing the player.
        auto& o = m.add("MIG29", 32768 + (z - 21800) / 4, yField(1500), z, 0, 4);
        o.heading = 128;
        o.mobile = 1;
        o.skill = 3;
    }
    writeData({{"D01", m}});
    std::string script =
        "1 press 2\n2 press Enter\n20 hold Space\n30 release Space\n"
        "200 press Enter\n220 hold Space\n230 release Space\n";
    // 45 presses, from step 100 to step 1200; the check for the player's flares further down
    // depends on decoys being released.
    for (int s = 100; s <= 1200; s += 25)
        script += std::to_string(s) + " press C\n";
    const fs::path out = dir_ / "dogfight.acmi";
    const Run r = run(script, {"--steps", "1500", "--every", "4", "--acmi", out.string()}, "D01");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(run(script, {"--steps", "1500", "--every", "4"}, "D01").out, r.out)
        << "the trace is the same with the export";
    const std::string text = readFile(out);
    // A finished run must leave no temporary file beside the output.
    EXPECT_FALSE(fs::exists(out.string() + ".tmp"));
    const AcmiFile f = readAcmi(text);
    for (const std::string& p : f.problems)
        ADD_FAILURE() << p;
    ASSERT_TRUE(f.problems.empty());

    EXPECT_EQ(f.globals.at("ReferenceTime"), "2000-01-01T12:00:00Z");
    EXPECT_EQ(f.globals.at("ReferenceLongitude"), "0");
    EXPECT_EQ(f.globals.at("ReferenceLatitude"), "0");
    EXPECT_EQ(f.globals.at("Title"), "D01");
    EXPECT_EQ(f.globals.at("DataSource"), "vtrnative");
    ASSERT_FALSE(f.moments.empty());
    EXPECT_EQ(f.moments.front(), 0);
    // 1500 steps of 0.025 s make 37.5 s.
    EXPECT_NEAR(f.moments.back(), 1500 * 0.025, 1e-9);
    // Looks at the creating line, not at props, because props would also be filled by properties
    // that arrive later.
    for (const AcmiObject& o : f.objects)
        for (const char* key : {",T=", ",Type=", ",Name=", ",Coalition=", ",Color="})
            EXPECT_NE(o.firstLine.find(key), std::string::npos) << o.firstLine;

    const auto units = startUnits(f);
    ASSERT_EQ(units.size(), 3u);
    const AcmiObject& player = *units[0];
    EXPECT_NE(player.firstLine.find(",Type=Air+FixedWing,Name=VTR,Pilot=Player,Coalition=Allies,"
                                    "Color=Blue"),
              std::string::npos);
    for (const char* key : {",TAS=", ",AOA=", ",Throttle=", ",LandingGear="})
        EXPECT_NE(player.firstLine.find(key), std::string::npos) << player.firstLine;
    EXPECT_EQ(player.props.at("LandingGear"), "0") << "in the air the gear is up";
    EXPECT_EQ(units[1]->props.at("Color"), "Red");

    // Launches carry their launcher; both sides fired.
    const auto missiles = f.ofType("Weapon+Missile");
    auto firedBy = [&](const AcmiObject* unit) {
        return std::count_if(missiles.begin(), missiles.end(), [&](const AcmiObject* x) {
            // count() comes first since at() throws for a missing key.
            return x->props.count("Parent") && x->props.at("Parent") == unit->id;
        });
    };
    EXPECT_GE(firedBy(units[0]), 1);
    EXPECT_GE(firedBy(units[1]) + firedBy(units[2]), 1);
    // Those not removed are the ones still flying at the end.
    const auto flying = std::count_if(missiles.begin(), missiles.end(),
                                      [](const AcmiObject* x) { return x->removed < 0; });
    EXPECT_EQ(flying, static_cast<long>(states(r.lines).back().field("missiles")));
    EXPECT_LT(flying, static_cast<long>(missiles.size()));
    for (const AcmiObject* x : missiles) {
        EXPECT_EQ(x->props.at("Color"), x->props.at("Parent") == units[0]->id ? "Blue" : "Red");
    }
    // Near its target a missile is written every step.
    EXPECT_TRUE(std::any_of(missiles.begin(), missiles.end(), [](const AcmiObject* x) {
        // A gap of 0.025 s between neighbouring poses is a single step; one such pair is enough.
        for (size_t i = 1; i < x->poses.size(); ++i)
            if (std::fabs(x->poses[i].time - x->poses[i - 1].time - 0.025) < 1e-9)
                return true;
        return false;
    }));
    const auto flares = f.ofType("Misc+Decoy+Flare");
    ASSERT_FALSE(flares.empty());
    EXPECT_TRUE(std::any_of(flares.begin(), flares.end(), [&](const AcmiObject* x) {
        return x->props.count("Parent") && x->props.at("Parent") == units[0]->id;
    })) << "the player's flares";

    // Each unit the trace shows destroyed has its event at that step and is removed then.
    int destroyed = 0;
    const auto trace = states(r.lines);
    for (size_t i = 0; i < units.size(); ++i) {
        const auto first = std::find_if(trace.begin(), trace.end(), [&](const StateView& s) {
            return s.unit(i, "destroyed") != 0;
        });
        const auto event = std::find_if(f.events.begin(), f.events.end(), [&](const AcmiEvent& e) {
            return e.kind == "Destroyed" && e.id == units[i]->id;
        });
        if (first == trace.end()) {
            // A unit that survives the trace must have neither the event nor a removal.
            EXPECT_EQ(event, f.events.end()) << "unit " << i;
            EXPECT_LT(units[i]->removed, 0) << "unit " << i;
            continue;
        }
        ++destroyed;
        ASSERT_NE(event, f.events.end()) << "unit " << i;
        // State lines come every 4 steps, so the kill lies after the previous line and no later
        // than this one: first seen at step 400, its event must fall after 9.9 s and by 10 s.
        EXPECT_LE(event->time, static_cast<double>(first->step) * 0.025 + 1e-9);
        EXPECT_GT(event->time, static_cast<double>(first->step - 4) * 0.025 + 1e-9);
        // Exact equality is right here, as both times were copied from the same parsed moment.
        EXPECT_EQ(units[i]->removed, event->time) << "unit " << i;
    }
    EXPECT_GE(destroyed, 1);
    expectPositionsMatch(r, f, units.size());
}

TEST_F(Acmi, TracksCrossTheTorusSeamsWithoutAJump) {
    MissionWriter m;
    // North-east from near the corner of the torus: both seams within a few hundred steps.
    auto& player = m.add("VTR", 65200, yField(1500), 65200, 0, 2);
    player.id = 1;
    player.heading = 32;
    writeData({{"T01", m}});
    const fs::path out = dir_ / "seam.acmi";
    const Run r = run("", {"--steps", "900", "--every", "4", "--acmi", out.string()}, "T01");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto trace = states(r.lines);
    ASSERT_GT(trace.front().player("x"), 65000);
    ASSERT_LT(trace.back().player("x"), 1000) << "the flight crosses the seam in x";
    ASSERT_LT(trace.back().player("z"), 1000) << "and in z";

    const AcmiFile f = readAcmi(readFile(out));
    ASSERT_TRUE(f.problems.empty()) << f.problems.front();
    const AcmiObject& o = *startUnits(f).at(0);
    ASSERT_GT(o.poses.size(), 200u);
    // The seam in degrees: 32768 wu from the centre, turned into metres and then degrees. The
    // final checks want the track beyond it, so the export has to run on instead of wrapping.
    const double seam = (65536.0 - 32768.0) * kMetresPerWu / vtr::kAcmiMetresPerDegree;
    for (size_t i = 1; i < o.poses.size(); ++i) {
        // Index 0 is longitude and 1 latitude. A wrapped coordinate would show up as a large step
        // backwards and fail the first check.
        for (size_t k : {0u, 1u}) {
            const double d = o.poses[i].t[k] - o.poses[i - 1].t[k];
            EXPECT_GT(d, 0) << "always north-east, pose " << i;
            EXPECT_LT(d, 0.001) << "no jump, pose " << i;  // about 110 m
        }
    }
    EXPECT_GT(o.poses.back().t[0], seam);
    EXPECT_GT(o.poses.back().t[1], seam);
    // worldPosition folds the track back onto the torus, so it can still be held against the
    // trace's wrapped coordinates.
    expectPositionsMatch(r, f, 1);
}

TEST_F(Acmi, ReplayExportsTheRecordedFlight) {
    MissionWriter m;
    m.add("VTR", 32768, yField(1500), 20000, 0, 2).id = 1;
    auto& enemy = m.add("MIG29", 32768, yField(1500), 21800, 0, 4);
    enemy.heading = 128;
    enemy.mobile = 1;
    writeData({{"R01", m}});
    const fs::path recording = dir_ / "flight.vtrrec";
    const fs::path flown = dir_ / "flown.acmi", replayed = dir_ / "replayed.acmi";
    const Run r = run("1 press 2\n2 press Enter\n20 hold Space\n30 release Space\n40 hold Left\n",
                      {"--steps", "600", "--every", "0", "--record", recording.string(), "--acmi",
                       flown.string()},
                      "R01");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ostringstream out, err;
    // Neither a mission, a step count nor a script is passed: the replay has to take the flight
    // from the recording.
    ASSERT_EQ(vtr::runVtrsim({"--res", (dir_ / "RESOURCE.RES").string(), "--every", "0", "--replay",
                              recording.string(), "--acmi", replayed.string()},
                             out, err),
              0)
        << err.str();
    const std::string text = readFile(flown);
    // Two files that could not be read would both come back empty and compare equal, so this comes
    // before the comparison.
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(readFile(replayed), text);
}

TEST_F(Acmi, ACrashARestartAndAnEjection) {
    MissionWriter m;
    m.add("VTR", 32768, yField(150), 20000, 0, 2).id = 1;
    m.add("RUNWAY", 32768, -16, 30500, 3, 16).id = 2;
    writeData({{"E01", m}});
    const fs::path out = dir_ / "eject.acmi";
    // Up is held from step 1 to dive into the ground, Enter at step 400 (10.0 s) restarts, and J
    // with Ctrl down at step 500 (12.5 s) ejects. The expected times below follow from these
    // steps.
    const Run r =
        run("1 hold Up\n300 release Up\n400 press Enter\n500 hold Ctrl\n500 press J\n"
            "501 release Ctrl\n",
            {"--steps", "800", "--every", "4", "--acmi", out.string()}, "E01");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto trace = states(r.lines);
    const auto crash = std::find_if(trace.begin(), trace.end(),
                                    [](const StateView& s) { return s.player("crashed") != 0; });
    ASSERT_NE(crash, trace.end());
    ASSERT_LT(crash->step, 400) << "the dive ends in the ground before the restart";

    const AcmiFile f = readAcmi(readFile(out));
    for (const std::string& p : f.problems)
        ADD_FAILURE() << p;
    // Units from before and after the restart are told apart by their creation time alone.
    const auto first = startUnits(f), second = startUnits(f, 10.0);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u) << "the units again after the restart";
    EXPECT_NE(first[0]->id, second[0]->id);
    auto eventOf = [&](const std::string& kind, const std::string& id) {
        const auto e = std::find_if(f.events.begin(), f.events.end(), [&](const AcmiEvent& x) {
            return x.kind == kind && x.id == id;
        });
        // -1 means no such event; real times are never negative.
        return e == f.events.end() ? -1.0 : e->time;
    };
    const double crashed = eventOf("Destroyed", first[0]->id);
    EXPECT_GT(crashed, static_cast<double>(crash->step - 4) * 0.025);
    EXPECT_LE(crashed, static_cast<double>(crash->step) * 0.025);
    EXPECT_EQ(first[0]->removed, crashed);
    // Unit 1 is the runway, which the crash leaves standing, so its removal can be put down to the
    // restart.
    EXPECT_EQ(first[1]->removed, 10.0) << "the restart removes what is left";
    EXPECT_EQ(eventOf("Bookmark", ""), 10.0);

    // The ejection abandons the aircraft; the pilot comes down under his parachute.
    EXPECT_EQ(eventOf("Destroyed", second[0]->id), 12.5);
    const auto pilots = f.ofType("Human+Parachutist");
    ASSERT_EQ(pilots.size(), 1u);
    const AcmiObject& pilot = *pilots[0];
    EXPECT_EQ(pilot.created, 12.5);
    // The parent is the aircraft created at the restart, not the one that crashed.
    EXPECT_EQ(pilot.props.at("Parent"), second[0]->id);
    EXPECT_EQ(pilot.props.at("Coalition"), "Allies");
    int compared = 0;
    for (const StateView& s : trace) {
        // The pilot appears at step 500, so his track is compared from the next state line, step
        // 504.
        if (s.step <= 500)
            continue;
        const Pose* p = pilot.at(static_cast<double>(s.step) * 0.025);
        ASSERT_NE(p, nullptr);
        const auto at = worldPosition(*p);
        EXPECT_LT(torusGap(at[0], s.player("pilotX")), 0.005) << s.step;
        EXPECT_NEAR(at[1], s.player("pilotY"), 0.005) << s.step;
        EXPECT_LT(torusGap(at[2], s.player("pilotZ")), 0.005) << s.step;
        ++compared;
    }
    EXPECT_GT(compared, 50);
    // Step 400 is the restart itself, where the second set of units begins. After the ejection the
    // abandoned aircraft is skipped and the runway alone is compared.
    expectPositionsMatch(r, f, 2, 10.0, 400);
}

TEST_F(Acmi, UnwritablePathsAreRefusedBeforeTheFlight) {
    MissionWriter m;
    m.add("VTR", 32768, yField(1500), 20000, 0, 2).id = 1;
    writeData({{"P01", m}});
    // One path lies in a folder that does not exist, the other is itself a folder.
    const fs::path cases[] = {dir_ / "no such folder" / "out.acmi", dir_};
    for (const fs::path& path : cases) {
        const Run r = run("", {"--steps", "10", "--acmi", path.string()}, "P01");
        EXPECT_EQ(r.code, 1) << path;
        // Empty output shows that the path is tried before the first state line is printed.
        EXPECT_TRUE(r.out.empty()) << path;
        EXPECT_EQ(r.err, "vtrsim: cannot write the ACMI recording " + path.string() + "\n");
    }
    // The refused run must not create the folder on its way to failing.
    EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

}  // namespace
