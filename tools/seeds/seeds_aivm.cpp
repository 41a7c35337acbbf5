// The demo image's AI programs as they sit on the host's entry points, with a unit count and a
// step count in front, as fuzz_aivm reads its input; and a program that puts its unit at the
// bottom of the height range over the harness's hills and asks for its height above them.
#include <string>
#include <utility>
#include <vector>

#include "datakit/ai_assembler.h"
#include "datakit/image_writer.h"
#include "demodata/demo_ai.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_aivm) {
    datakit::ImageWriter image;
    demodata::putDemoAi(image);
    const std::vector<uint8_t>& b = image.bytes();
    constexpr size_t kFrom = 0x374C8, kTo = 0x38000;
    for (const auto& [units, steps] : {std::pair<uint8_t, uint8_t>{5, 7}, {11, 3}}) {
        std::vector<uint8_t> s{units, steps};
        s.insert(s.end(), b.begin() + kFrom, b.begin() + kTo);
        seeds.add("demo_programs_" + std::to_string(units) + ".bin", s);
    }

    // The same few instructions on the taxi, take-off and air-start entry points.
    std::string source;
    for (const char* entry : {"0x374C8", "0x374E8", "0x37510"})
        source += std::string(".org ") + entry +
                  "\nLDR R0, 0x8000\nSHL R0, 16\nSTF R0, 12\nAGL R1\nEND\n";
    datakit::AiProgram program;
    std::string error;
    if (!datakit::assembleAi(source, program, error))
        return;
    datakit::ImageWriter low;
    datakit::putAiProgram(low, program);
    const std::vector<uint8_t>& l = low.bytes();
    std::vector<uint8_t> s{4, 2};
    s.insert(s.end(), l.begin() + kFrom, l.begin() + 0x37530);
    seeds.add("height_at_range_end.bin", s);
}
