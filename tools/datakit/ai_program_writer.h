// Puts the tables the legacy AI host reads into a legacy image: the sine and arctangent tables,
// the skill factors and the radio calls. The programs themselves are assembled (ai_assembler.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "datakit/image_writer.h"

namespace datakit {

// Factors 16.16 by skill 0..3.
struct AiSkillFactors {
    std::array<double, 4> vmax{0.85, 0.9, 0.95, 1.0};
    std::array<double, 4> turnRate{0.8, 0.85, 0.9, 1.0};
    std::array<double, 4> vtgt{1.0, 0.82, 0.66, 0.5};
};

struct AiRadioCall {
    std::string text;
    uint16_t event = 0;  // the sound cue
};

// The sine table (512 entries a turn plus a quarter, 16.16) and the arctangent table (4097
// entries over one octant, angles of 2^16 a turn).
void putAiTrigTables(ImageWriter& image);
void putAiSkillFactors(ImageWriter& image, const AiSkillFactors& factors);
// The five radio calls (texts go to free text places).
void putAiRadioCalls(ImageWriter& image, const std::array<AiRadioCall, 5>& calls);

}  // namespace datakit
