/*
 * Computes the numeric tables in floating point, rounds each value to the nearest integer and
 * stores it at the offset the simulation headers give for it.
 */
#include "datakit/ai_program_writer.h"

#include <cmath>
#include <numbers>

#include "sim/ai/ai_fixed.h"
#include "sim/ai/o_host.h"

namespace datakit {

void putAiTrigTables(ImageWriter& image) {
    for (uint32_t i = 0; i < sim::kSineEntries; ++i) {
        // 512 steps make a full turn, so entry 128 is sin(pi/2) and is stored as 65536, too large
        // for 16 bits.
        const double s = std::sin(2.0 * std::numbers::pi * i / 512.0);
        image.putI32(sim::kSineTableOffset + 4 * i, static_cast<int32_t>(std::lround(s * 65536)));
    }
    for (uint32_t k = 0; k < sim::kAtanEntries; ++k) {
        // k / 4096 is the tangent, so k = 4096 gives atan(1) = pi/4, stored as 8192, an eighth of
        // a 65536 turn.
        const double a = std::atan(k / 4096.0) * 32768.0 / std::numbers::pi;
        image.putU16(sim::kAtanTableOffset + 2 * k, static_cast<uint16_t>(std::lround(a)));
    }
}

void putAiSkillFactors(ImageWriter& image, const AiSkillFactors& f) {
    for (uint32_t i = 0; i < 4; ++i) {
        image.putI32(sim::kVmaxFactors + 4 * i,
                     static_cast<int32_t>(std::lround(f.vmax[i] * 65536)));
        image.putI32(sim::kTurnRateFactors + 4 * i,
                     static_cast<int32_t>(std::lround(f.turnRate[i] * 65536)));
        image.putI32(sim::kVtgtFactors + 4 * i,
                     static_cast<int32_t>(std::lround(f.vtgt[i] * 65536)));
    }
}

void putAiRadioCalls(ImageWriter& image, const std::array<AiRadioCall, 5>& calls) {
    for (uint32_t i = 0; i < 5; ++i) {
        image.putU32(sim::kRadioTexts + 4 * i, image.addText(calls[i].text));
        image.putU16(sim::kRadioSounds + 2 * i, calls[i].event);
    }
}

}  // namespace datakit
