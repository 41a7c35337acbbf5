// The four flight-model tables taken from the legacy image.
#pragma once

#include <array>
#include <cstdint>

namespace vtr {
class LegacyImage;
}

namespace sim {

struct FlightTables {
    static constexpr uint32_t kThrustOffset = 0x2C7F0;
    static constexpr uint32_t kDragOffset = 0x2C0D0;
    static constexpr uint32_t kLiftOffset = 0x2BCD0;
    static constexpr uint32_t kControlOffset = 0x2C4D0;

    std::array<uint16_t, 102> thrust{};  // by throttleActual >> 8 (6 rows of 17)
    std::array<int32_t, 257> drag{};     // by |angle of attack| >> 16, interpolated
    std::array<int32_t, 257> lift{};     // as drag
    std::array<int32_t, 200> control{};  // 16.16 control effectiveness by speed
};

// Fills the tables from the image. Returns false (tables left zero) when the image is too short
// to hold all four.
bool readFlightTables(const vtr::LegacyImage& image, FlightTables& out);

}  // namespace sim
