// A flight written as an ACMI 2.2 text recording, the format flight-analysis viewers load: every
// unit, missile, bomb, decoy and the ejected pilot with its type tags, name, coalition and colour,
// its position and attitude ten times a second (every step while a weapon closes on its target),
// the player's telemetry, and launches, destructions, take-offs, landings and restarts. Pure code
// over the World: the caller feeds it the World after the mission start and after every step and
// writes the text it gives back.
//
// The torus is laid out flat around a reference point on the equator at longitude 0: the world's
// centre (32768, 32768) sits on it, +x runs east and +z north (so the World's heading is the
// compass heading), and metres become degrees at 111319.49 m per degree in both directions. Each
// object keeps its own unwrapped position, advanced by the short way round the torus at every
// sample, so a track that crosses a seam of the torus goes on without a jump.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/world.h"

namespace vtr {

struct AcmiInfo {
    std::string title;         // the mission
    std::string dataSource;    // the program that flew it
    std::string dataRecorder;  // the program that wrote the file
    std::string author;        // may be empty
    std::string comments;      // may be empty
};

// Metres per degree of longitude on the equator (and per degree of latitude in this layout).
inline constexpr double kAcmiMetresPerDegree = 111319.49079327357;
// Steps between two samples of every object: ten samples per second.
inline constexpr int32_t kAcmiSampleSteps = 4;
// A weapon this close to its target (wu) is written every step, and its target with it.
inline constexpr double kAcmiNearTarget = 400.0;

// v rounded to `decimals` places (0..9, half away from zero) and printed without trailing zeros,
// exponent or sign of a zero: the same characters on every platform and in every locale. NaN and
// the infinities give an empty text (an ACMI field left empty keeps its last value).
std::string acmiNumber(double v, int decimals);
// Appends what acmiNumber gives; returns the number of characters appended.
size_t appendAcmiNumber(std::string& out, double v, int decimals);
// A property value as ACMI text: single-byte characters from 0x80 up become UTF-8 (read as
// Latin-1), control characters spaces, commas "\," and backslashes "/" (a trailing backslash
// would continue the line).
std::string acmiText(std::string_view text);

class AcmiExporter {
public:
    explicit AcmiExporter(AcmiInfo info);
    ~AcmiExporter();
    AcmiExporter(const AcmiExporter&) = delete;
    AcmiExporter& operator=(const AcmiExporter&) = delete;

    // The flight as the mission starts: moment 0, every unit in list order.
    void start(const sim::World& world);
    // After each World step. A step count that does not follow the last one is a restart: every
    // object is removed and the units come back with new ids.
    void step(const sim::World& world);
    // Writes every live object's last position (when the last step was not a sample) and gives
    // the whole recording. The exporter is done afterwards.
    std::string finish(const sim::World& world);

    // The recording so far.
    const std::string& text() const { return out_; }
    // Objects written so far (units, weapons, decoys, pilots).
    uint32_t objectCount() const { return nextId_ - kFirstId; }

private:
    static constexpr uint32_t kFirstId = 0x101;

    struct Fields;
    struct Track;
    struct Shot;
    struct Decoy;

    void header(const sim::World& world);
    void addUnits(const sim::World& world);
    void removeAll();
    void frame(const sim::World& world, bool sampleAll);
    void weapons(const sim::World& world, bool sampleAll);
    void decoys(const sim::World& world);
    void pilot(const sim::World& world, bool sampleAll);
    // The player's telemetry properties that changed since they were last written.
    std::string telemetry(const sim::World& world);
    void writeTrack(Track& t, double x, double y, double z, double roll, double pitch, double yaw,
                    bool attitude, std::string_view extra = {});
    void openObject(Track& t);
    void removeObject(const Track& t);
    void event(std::string_view kind, uint32_t id);
    uint32_t unitId(int32_t index) const;
    void flushMoment();

    AcmiInfo info_;
    std::string out_;
    std::string moment_;  // lines of the moment being built
    int64_t frames_ = 0;  // steps exported, restarts included: the moment is frames_ × 0.025 s
    int64_t writtenFrame_ = -1;  // the last moment whose "#" line is written
    int32_t lastStepCount_ = 0;
    uint32_t nextId_ = kFirstId;
    bool started_ = false;
    bool lastSampled_ = true;

    std::vector<Track> units_;
    std::vector<uint8_t> unitLive_, unitOnGround_;
    std::vector<Shot> shots_;
    std::vector<Decoy> decoys_;
    std::vector<Track> pilots_;  // at most one: the ejected pilot of this run
    std::vector<std::string> telemetry_;
    std::vector<uint8_t> nearUnits_;  // units a weapon closes on, this step
};

}  // namespace vtr
