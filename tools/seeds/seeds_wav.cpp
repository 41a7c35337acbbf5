// Sounds: demo WAVs (8-bit and 16-bit mono), a stereo 16-bit one and one with an odd chunk.
#include <vector>

#include "datakit/sound_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_wav) {
    for (const char* name : {"CLICK.WAV", "FLARE.WAV", "ENG2.WAV"}) {
        std::vector<uint8_t> bytes = seeds::demoMember(name);
        if (name == std::string_view("ENG2.WAV") && bytes.size() > 2000)
            bytes.resize(2000);  // cut inside its data: the reader keeps the whole frames
        seeds.add(name, bytes);
    }
    std::vector<float> stereo;
    for (int i = 0; i < 64; ++i) {
        stereo.push_back(static_cast<float>(i) / 64.0f);
        stereo.push_back(-static_cast<float>(i) / 64.0f);
    }
    seeds.add("stereo16.wav", datakit::wavBytes(stereo, 44100, 2, 16));
    const std::vector<uint8_t> odd = {1, 2, 3};
    const std::vector<uint8_t> data(60, 0x80);
    seeds.add("odd_chunk.wav", datakit::RiffWriter()
                                   .chunk("LIST", odd)
                                   .chunk("fmt ", datakit::wavFormat(11025, 1, 8))
                                   .chunk("data", data)
                                   .build());
}
