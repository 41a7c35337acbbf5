/*
 * Packs a player's pause and compression wishes into one byte and unpacks them, refusing any byte
 * the packing cannot produce.
 */
#include "net/step_input.h"

namespace vtr::net {

uint8_t encodeControl(const StepControl& control) {
    uint8_t index = 0;
    for (size_t i = 0; i < kCompressions.size(); ++i)
        if (kCompressions[i] == control.compression)
            index = static_cast<uint8_t>(i);
    // Pause with compression 4 (index 2) gives 1 | 4 = 5.
    return static_cast<uint8_t>((control.pause ? 1 : 0) | (index << 1));
}

std::optional<StepControl> decodeControl(uint8_t byte) {
    if (byte & 0xF8)
        return std::nullopt;
    StepControl control;
    control.pause = (byte & 1) != 0;
    // Two bits give 0 to 3, so the index stays inside the four-entry table.
    control.compression = kCompressions[(byte >> 1) & 3];
    return control;
}

}  // namespace vtr::net
