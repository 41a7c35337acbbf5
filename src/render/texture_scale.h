// CPU picture scaling shared by the terrain and the models: the bilinear resampler that brings
// every tile layer to one size, and the doubler used when smooth textures are on.
#pragma once

#include "media/png.h"

namespace vtr {

// True when the picture's pixel bytes match its size (width, height >= 1).
bool isWellFormed(const RgbaImage& image);
// True when any texel has alpha below 255.
bool hasTranslucentTexel(const RgbaImage& image);

// Bilinear resampling with pixel centres aligned: destination pixel i reads source coordinate
// (i + 0.5) * src / dst - 0.5, neighbours clamped to the picture, each channel rounded half up.
// Equal sizes copy. Empty result for a malformed source or a size below 1.
RgbaImage resampleBilinear(const RgbaImage& source, int width, int height);

// 2w x 2h from w x h. Pictures with any translucent texel take the Scale2x rule on whole texels
// (edges are kept exactly, nothing is blended); opaque pictures take the Catmull-Rom cubic then
// a sharpening pass, and come out opaque. Empty result for a malformed source.
RgbaImage doubleTexture(const RgbaImage& source);

// The two halves of doubleTexture, for callers and tests that need one rule.
RgbaImage scale2x(const RgbaImage& source);
RgbaImage catmullRomSharpen2x(const RgbaImage& source);

}  // namespace vtr
