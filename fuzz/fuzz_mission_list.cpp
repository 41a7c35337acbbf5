// The mission list and mission header readers on any bytes.
#include <cstddef>
#include <cstdint>
#include <span>

#include "sim/mission_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    sim::MissionList list;
    sim::parseMissionList(bytes, list);
    sim::MissionHeader header;
    sim::parseMissionHeader(bytes, header);
    return 0;
}
