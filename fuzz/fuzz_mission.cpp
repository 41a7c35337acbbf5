// The mission file reader and the options on any bytes, then a restart and a few steps of
// worlds up to a large battle's size (the steps of larger ones only cost more).
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/mission_loader.h"
#include "sim/world.h"

constexpr size_t kMaxSteppedUnits = 400;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    sim::World w;
    w.mission.optionalUnits = size > 0 && (data[0] & 0x80) != 0;
    sim::parseMission(w, bytes);
    if (size > 1 && (data[1] & 1)) {
        sim::MissionOptions o;
        o.foreign[0] = {3, 1, 3};
        o.friendly[0] = {2, 1, 2};
        o.groundObjective = 1;
        o.missileSiteCount = 2;
        o.aaGunCount = 2;
        sim::applyMissionOptions(w, o);
    }
    w.savedUnits = w.units;
    w.restart();
    if (w.units.size() > kMaxSteppedUnits)
        return 0;
    for (int i = 0; i < 8; ++i)
        w.step({});
    return 0;
}
