/*
 * Keeps a square, wrapping grid of byte heights and turns a position in metres into a height by
 * fixed-point interpolation within a cell. Loading a picture and filling with one value both end
 * by rebuilding the block maxima and the overall maximum, so these bounds stay in step with the
 * samples. Until there are samples, the height is 0 everywhere.
 */
#include "sim/height_field.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/indexed_image.h"
#include "data/resource_archive.h"
#include "sim/torus.h"

namespace sim {

std::string HeightField::fileName(int terrain) {
    char name[32];
    std::snprintf(name, sizeof name, "DEPTH%02d.PCX", terrain);
    return name;
}

bool HeightField::load(const vtr::ResourceArchive& archive, int terrain, std::string& error) {
    const std::string name = fileName(terrain);
    const vtr::MemberView member = archive.find(name);
    vtr::IndexedImage picture;
    // The checks run in order and the grid is replaced only by the last, so a failed load keeps
    // the previous terrain.
    if (!member || !vtr::decodePcx(member.span(), picture) || picture.width != kSize ||
        picture.height != kSize || !assign(picture.pixels)) {
        error = "Missing " + name;
        return false;
    }
    return true;
}

bool HeightField::assign(std::span<const uint8_t> samples) {
    if (samples.size() != kSampleCount)
        return false;
    samples_.assign(samples.begin(), samples.end());
    summarise();
    return true;
}

void HeightField::fill(uint8_t value) {
    samples_.assign(kSampleCount, value);
    summarise();
}

void HeightField::summarise() {
    // Each block's bound covers one sample row and column past its edge (across the seam too),
    // so the four samples of any cell starting inside the block lie under it.
    constexpr int kSpan = (1 << kBlockShift) + 1;
    blockTop_.assign(static_cast<size_t>(kBlocks) * kBlocks, 0);
    top_ = 0;
    for (int br = 0; br < kBlocks; ++br) {
        for (int bc = 0; bc < kBlocks; ++bc) {
            int m = 0;
            for (int r = 0; r < kSpan; ++r)
                for (int c = 0; c < kSpan; ++c)
                    m = std::max(m, at((br << kBlockShift) + r, (bc << kBlockShift) + c));
            blockTop_[static_cast<size_t>(br) * kBlocks + static_cast<size_t>(bc)] =
                static_cast<uint8_t>(m);
            top_ = std::max(top_, m);
        }
    }
}

double HeightField::heightMetres(double x, double z) const {
    if (samples_.empty())
        return 0;
    // 7 fraction bits per height step: one period is 512 × 128 units.
    const int64_t X = floorToInt(x / kPeriodMetres * (kSize * 128.0));
    const int64_t Z = floorToInt(z / kPeriodMetres * (kSize * 128.0));
    // Flooring and masking keep negative positions continuous: X = -1 gives fraction 127 in the
    // last column, just before the seam.
    const int64_t fx = X & 127;
    const int64_t fz = Z & 127;
    const int64_t c = (X >> 7) & (kSize - 1);
    const int64_t r = (Z >> 7) & (kSize - 1);
    const int64_t h00 = at(r, c);
    const int64_t h10 = at(r, c + 1);
    const int64_t h01 = at(r + 1, c);
    const int64_t h11 = at(r + 1, c + 1);
    int64_t h;
    // The cell is split along the diagonal from h00 to h11, and each half is a plane through its
    // three corners. With h00 = 0, h10 = h11 = 100, fx = 64 and fz = 32, the sum is 400 + 0 - 200
    // = 200, in quarter steps, so 50.
    if (fx > fz)
        h = 4 * h11 + (((h10 - h11) * (512 - 4 * fz)) >> 7) + (((h00 - h10) * (512 - 4 * fx)) >> 7);
    else
        h = 4 * h00 + (((h11 - h01) * 4 * fx) >> 7) + (((h01 - h00) * 4 * fz) >> 7);
    // h is four times the sample scale, so a full sample of 255 gives 1020 and maps to
    // kMaxHeightMetres.
    return static_cast<double>(h) / 1020.0 * kMaxHeightMetres;
}

}  // namespace sim
