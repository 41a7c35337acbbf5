// Random programs and random unit records through the AI machine, its host and the bridge: no
// crash, no hang, no access outside the records, the route and taxi data or the image.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "data/legacy_image.h"
#include "datakit/height_writer.h"
#include "sim/ai/ai_bridge.h"
#include "sim/ai/o_host.h"
#include "sim/ai/o_unit.h"
#include "sim/height_field.h"
#include "sim/world.h"

namespace {

constexpr uint32_t kCodeBase = 0x374C8;  // the programs land on the host's entry points
constexpr size_t kImageSize = 0x39000;
// At most this many input bytes reach the image: the room above the entry points, which is
// less than the room below them for the table copy.
constexpr size_t kLongestCode = kImageSize - kCodeBase;
static_assert(kLongestCode < kCodeBase);

// The harness's own byte loops: the input as code on the entry points and spread out as tables
// below them, the same bytes cleared again, and input bytes laid over the unit records. The fuzz
// build leaves them without coverage feedback (fuzz/coverage_ignorelist.txt, hence never
// inlined), where the comparisons of every byte cost more than the programs' run.
[[gnu::noinline]] void layProgram(uint8_t* bytes, const uint8_t* data, size_t code) {
    std::memcpy(bytes + kCodeBase, data, code);
    for (size_t i = 0; i < code; ++i)
        bytes[(0x24618 + i * 7) % kCodeBase] = data[i];
}

[[gnu::noinline]] void clearProgram(uint8_t* bytes, size_t code) {
    std::memset(bytes + kCodeBase, 0, code);
    for (size_t i = 0; i < code; ++i)
        bytes[(0x24618 + i * 7) % kCodeBase] = 0;
}

[[gnu::noinline]] void overwriteRecords(std::vector<sim::OUnit>& records, const uint8_t* data,
                                        size_t size) {
    // Byte k of record i follows the input byte at (i * 131 + k * 3) % size, kept without a
    // division per byte.
    for (size_t i = 0; i < records.size(); ++i) {
        size_t at = i * 131 % size;
        for (size_t k = 0; k < sim::kRecordSize; ++k) {
            if ((data[at] & 7) == 0)
                records[i].bytes[k] = data[at + 1 == size ? 0 : at + 1];
            at += 3;
            while (at >= size)
                at -= size;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const size_t units = 1 + data[0] % 12;
    const int steps = 1 + data[1] % 8;
    data += 2;
    size -= 2;

    // The image: the input's tail as code on the entry points, the head as tables below them.
    // One image serves every run (a fresh 228 KiB a run was a third of the time): nothing writes
    // to it but this function, which sets the bytes an input uses and clears them afterwards.
    static vtr::LegacyImage image = [] {
        vtr::LegacyImage zero;
        zero.assign(std::vector<uint8_t>(kImageSize, 0));
        return zero;
    }();
    uint8_t* const bytes = const_cast<uint8_t*>(image.data().data());
    const size_t code = std::min(size, kLongestCode);
    layProgram(bytes, data, code);
    struct Clear {
        uint8_t* bytes;
        size_t code;
        ~Clear() { clearProgram(bytes, code); }
    } clear{bytes, code};

    // Ground under the units: squares of sea and of hills of every height up to the highest
    // sample, 8 cells (1,024 wu) a side, so that the programs' heights above it, terrain checks
    // and sight lines meet real ground.
    static const sim::HeightField heights = [] {
        sim::HeightField f;
        f.assign(datakit::heightImage([](int row, int column) {
                     return ((row ^ column) & 8) ? uint8_t{0}
                                                 : static_cast<uint8_t>(row * 29 + column * 53 + 1);
                 }).pixels);
        return f;
    }();

    sim::World w;
    w.image = &image;
    w.heights = &heights;
    w.mission.routes = {{{100, 50, 200, data[0] % 8, data[1 % size]}, {300, 60, 400, 2, 1}}, {}};
    w.mission.taxiNetworks = {{{10, 20, 1, 128}, {30, 40, 2, 0}}};
    w.units.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        sim::Unit u;
        const uint8_t b = data[i % size];
        u.id = static_cast<int32_t>(i);
        u.category = b & 3;
        u.subtype = (b >> 2) & 3;
        u.side = 1 << ((b >> 4) & 3);
        u.group = (b >> 5) & 3;
        u.wingSlot = (b >> 6) & 1;
        u.route = (b & 1) - 1 + (b >> 7);
        u.taxiNetwork = (b >> 1) & 1;
        u.aiState = b % 10;
        u.x = 1000.0 + 37.0 * static_cast<double>(i);
        u.y = 500;
        u.z = 1000;
        u.speed = 0.5;
        u.armed = 1;
        u.mobile = 1;
        u.onGround = b & 1;
        w.units.push_back(u);
    }
    w.units[0].isPlayer = 1;
    w.units[0].category = sim::kCategoryAircraft;
    w.playerIndex = 0;
    sim::attachAiBridge(w);

    // Set the records up, then overwrite them with the input, as a hostile program would.
    w.aiBridge->wingmanCommand(w, 1);
    overwriteRecords(w.aiBridge->records(), data, size);
    for (int s = 0; s < steps; ++s) {
        ++w.stepCount;
        w.aiBridge->run(w);
        w.unitAttacked(static_cast<int32_t>(s % units), 0);
        w.aiBridge->wingmanCommand(w, 1 + s % 6);
        w.aiBridge->activate(w, static_cast<int32_t>((s + 1) % units));
    }
    return 0;
}
