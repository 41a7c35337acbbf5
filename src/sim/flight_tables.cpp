/*
 * Copies four tables from fixed offsets in the legacy image, each through its own reader, and
 * chains the reads so that the first failure stops the rest. The results gather in a local object,
 * so the caller receives all four tables or none.
 */
#include "sim/flight_tables.h"

#include "data/byte_reader.h"
#include "data/legacy_image.h"

namespace sim {

namespace {

template <size_t N>
bool readU16Table(std::span<const uint8_t> bytes, uint32_t offset, std::array<uint16_t, N>& out) {
    vtr::ByteReader reader(bytes);
    if (!reader.seek(offset))
        return false;
    // Running out of bytes midway leaves the array partly filled, so it must not be used after a
    // false return.
    for (auto& v : out)
        if (!reader.u16(v))
            return false;
    return true;
}

template <size_t N>
bool readI32Table(std::span<const uint8_t> bytes, uint32_t offset, std::array<int32_t, N>& out) {
    vtr::ByteReader reader(bytes);
    if (!reader.seek(offset))
        return false;
    for (auto& v : out)
        if (!reader.i32(v))
            return false;
    return true;
}

}  // namespace

bool readFlightTables(const vtr::LegacyImage& image, FlightTables& out) {
    FlightTables t;
    const auto bytes = image.data();
    const bool ok = readU16Table(bytes, FlightTables::kThrustOffset, t.thrust) &&
                    readI32Table(bytes, FlightTables::kDragOffset, t.drag) &&
                    readI32Table(bytes, FlightTables::kLiftOffset, t.lift) &&
                    readI32Table(bytes, FlightTables::kControlOffset, t.control);
    // Zeros replace whatever the caller held before.
    out = ok ? t : FlightTables{};
    return ok;
}

}  // namespace sim
