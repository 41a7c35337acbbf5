// The demo image's AI programs as they sit on the host's entry points, with a unit count and a
// step count in front, as fuzz_aivm reads its input.
#include <vector>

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
}
