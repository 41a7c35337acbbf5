// KDV videos: every block type, repeats within and across frames, a palette and a short one, an
// unknown chunk, mono and stereo sound; and a larger picture made by the encoder.
#include <vector>

#include "datakit/kdv_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_kdv) {
    datakit::KdvPalette palette{};
    for (int i = 0; i < 768; ++i)
        palette[i] = static_cast<uint8_t>(i * 7);
    const uint8_t four[4] = {0x1B, 0xE4, 0x1B, 0xE4};
    const uint8_t two[2] = {0x0F, 0xF0};
    datakit::KdvFrameWriter a;
    a.fourColour({1, 2, 3, 0}, {0xE4, 0x1B, 0x00, 0xFF})
        .repeat(four)
        .twoColour(4, 5, 0x8421)
        .repeat(two)
        .raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 9)
        .fill(6)
        .repeat()
        .fill(0);
    datakit::KdvFrameWriter b;
    b.repeat(two).fill(7).repeat().raw({}).fourColour({8, 9, 10, 11}, {1, 2, 3, 4}).repeat(four);
    datakit::KdvWriter w(16, 8, 4);
    const std::vector<uint8_t> left(40, 0x90), right(30, 0x70), junk = {1, 2, 3};
    w.palette(palette)
        .monoSound(left)
        .frame(a.payload())
        .chunk("XVDK", junk)
        .shortPalette(palette, 100)
        .stereoSound(left, right)
        .frame(b.payload());
    seeds.add("blocks.kdv", w.build());

    datakit::KdvFrameEncoder encoder(64, 32);
    datakit::KdvWriter e(64, 32, 0);
    e.palette(palette);
    std::vector<uint8_t> picture(64 * 32);
    for (int n = 0; n < 3; ++n) {
        for (size_t i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<uint8_t>(1 + (i % 64 / 8 + i / 64 / 4 + n) % 6 +
                                              (i % 29 == 0 ? 40 : 0));
        e.frame(encoder.encode(picture));
    }
    seeds.add("encoded.kdv", e.build());
}
