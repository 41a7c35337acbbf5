#include "audio/wav_reader.h"

#include <cstring>

#include "data/byte_reader.h"

namespace vtr {
namespace {

bool idIs(std::span<const uint8_t> bytes, size_t at, const char* id) {
    return at <= bytes.size() && bytes.size() - at >= 4 && std::memcmp(&bytes[at], id, 4) == 0;
}

}  // namespace

WavSound readWav(std::span<const uint8_t> bytes) {
    WavSound out;
    if (bytes.size() <= 44 || !idIs(bytes, 0, "RIFF"))
        return out;
    uint32_t rate = 22050;
    uint16_t channels = 1;
    uint16_t bits = 16;
    // 64-bit offsets: a chunk length near 4 GiB must not wrap the walk back to its start.
    uint64_t at = 12;
    while (at < bytes.size() && bytes.size() - at >= 8) {
        const size_t chunk = static_cast<size_t>(at);
        uint32_t length = 0;
        readU32LE(bytes, chunk + 4, length);
        if (idIs(bytes, chunk, "fmt ")) {
            // Offsets from the chunk id; a short chunk is read on into what follows, as long as
            // that lies in the member.
            readU32LE(bytes, chunk + 12, rate);
            readU16LE(bytes, chunk + 10, channels);
            readU16LE(bytes, chunk + 22, bits);
        } else if (idIs(bytes, chunk, "data")) {
            const size_t begin = chunk + 8;
            const size_t end =
                static_cast<size_t>(std::min<uint64_t>(begin + uint64_t{length}, bytes.size()));
            out.rate = static_cast<int>(std::min<uint32_t>(rate, kMaxWavRate));
            out.channels = channels;
            out.bits = bits;
            const size_t sampleBytes = bits / 8u;
            const size_t frame = sampleBytes * channels;
            // 8-bit samples are one byte each; every other width is read as 16-bit values,
            // which must fit inside their frame.
            const bool eightBit = bits == 8;
            const bool playable =
                frame > 0 && (eightBit || sampleBytes >= 2) && rate > 0 && rate <= kMaxWavRate;
            if (!playable)
                return out;
            const size_t frames = (end - begin) / frame;
            out.samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                const uint8_t* p = &bytes[begin + f * frame];
                float sum = 0;
                for (size_t c = 0; c < channels; ++c) {
                    if (eightBit) {
                        sum += (static_cast<float>(p[c]) - 128.0f) / 128.0f;
                    } else {
                        const uint8_t* q = p + c * sampleBytes;
                        const auto v = static_cast<int16_t>(q[0] | (q[1] << 8));
                        sum += static_cast<float>(v) / 32768.0f;
                    }
                }
                out.samples[f] = sum / static_cast<float>(channels);
            }
            return out;
        }
        at += 8 + uint64_t{length} + (length & 1u);
    }
    return out;
}

}  // namespace vtr
