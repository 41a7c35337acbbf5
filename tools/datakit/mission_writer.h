// Writes mission files (".ORF") and the mission list "VTR.MSN", including broken variants.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace datakit {

// Every byte of the 40-byte object record.
struct ObjectRecord {
    int32_t x = 0;  // wu
    int32_t y = 0;  // 1/16 wu; negative: place on the ground
    int32_t z = 0;
    uint8_t unused12 = 0;
    uint8_t side = 2;
    uint8_t mobile = 0;
    uint8_t heading = 0;  // 1/256 turn
    uint16_t model = 0;   // index into the model names
    uint8_t category = 0;
    uint8_t subtype = 0;
    uint8_t group = 0;
    uint8_t wingSlot = 0;
    uint8_t taxiNetwork = 255;
    uint8_t route = 255;
    uint8_t skill = 0;
    uint8_t holdFire = 0;
    uint8_t unused26 = 0;
    uint8_t startAirborne = 0;
    uint8_t extra1 = 0;
    uint8_t targetMask = 0;
    uint8_t wideSearch = 0;
    uint8_t formationSet = 0;
    uint8_t appearance = 0;
    uint8_t appearanceArg = 0;
    std::array<uint8_t, 4> unused34{};
    uint8_t formationSlot = 0;
    uint8_t id = 0;
};

// x and z (and y for route points) are 16.16 fixed point wu.
struct TaxiNodeRecord {
    int32_t x = 0;
    int32_t z = 0;
    uint16_t type = 0;
    uint16_t parameter = 0;
};

struct RoutePointRecord {
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint16_t type = 0;
    uint16_t parameter = 0;
};

struct GoalRecord {
    uint8_t subjectKind = 0;
    uint8_t condition = 0;
    uint16_t subject = 0;
    uint8_t action = 0;
    uint8_t actionParam = 0;
    uint8_t actionArg = 0;
    std::array<uint8_t, 5> unused{};
};

struct TextRecord {
    std::string text;   // up to 127 characters
    std::string sound;  // up to 15 characters
};

// 16.16 holds ±32768 wu; larger coordinates wrap, which on the torus is the same place.
constexpr int32_t toFixed(double wu) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(wu * 65536.0)));
}

class MissionWriter {
public:
    static constexpr size_t kObjectSize = 40;
    static constexpr size_t kNamesOffset = 644;

    uint8_t regionTime = 0x10;  // low nibble region − 1, high nibble time of day
    std::array<uint8_t, 3> ammo{2, 4, 0};
    std::string title = "TEST MISSION";  // ends before byte 125
    uint8_t fuelClass = 1;
    std::string briefing;  // ends before byte 644
    std::vector<std::string> models;
    std::vector<ObjectRecord> objects;
    std::vector<std::vector<TaxiNodeRecord>> taxiNetworks;
    std::vector<std::vector<RoutePointRecord>> routes;
    std::vector<GoalRecord> goals;
    std::vector<TextRecord> texts;
    // Directory offsets written instead of the computed ones (network or route index → offset).
    std::map<size_t, uint32_t> taxiOffsetOverrides;
    std::map<size_t, uint32_t> routeOffsetOverrides;

    void setRegion(int region) {
        regionTime = static_cast<uint8_t>((regionTime & 0xF0) | ((region - 1) & 0x0F));
    }
    void setTimeOfDay(int tod) {
        regionTime = static_cast<uint8_t>((regionTime & 0x0F) | ((tod & 0x0F) << 4));
    }
    // Adds the model name when new; returns its index.
    uint16_t model(const std::string& name);
    // Appends an object of that model; returns it for further changes.
    ObjectRecord& add(const std::string& modelName, int32_t x, int32_t y, int32_t z,
                      uint8_t category = 0, uint8_t side = 2);

    std::vector<uint8_t> build() const;
    // Offsets of the sections in build()'s bytes, for truncation tests.
    size_t objectsOffset() const;  // the object count
    size_t taxiOffset() const;     // T0
    size_t routesOffset() const;   // R0
    size_t goalsOffset() const;    // G0
    size_t textsOffset() const;    // the text count
};

class MissionListWriter {
public:
    std::vector<std::string> quick;                   // file names, e.g. "M01.ORF"
    std::vector<std::vector<std::string>> campaigns;  // file names per campaign
    uint32_t unused = 0;
    std::vector<uint8_t> build() const;
};

}  // namespace datakit
