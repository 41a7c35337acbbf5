// The terrain's 512 × 512 height samples on the CPU, for the World's and the renderer's queries.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {
class ResourceArchive;
}

namespace sim {

class HeightField {
public:
    static constexpr int kSize = 512;
    static constexpr size_t kSampleCount = static_cast<size_t>(kSize) * kSize;
    // One map period in metres, and the largest height (sample 255) in metres.
    static constexpr double kPeriodMetres = 319605.96875;
    static constexpr double kMaxHeightMetres = 4974.336;

    // "DEPTH%02d.PCX" for terrain set n.
    static std::string fileName(int terrain);

    // Decodes the height picture of the terrain set. On failure the field is left as it was and
    // error = "Missing " + the file name.
    bool load(const vtr::ResourceArchive& archive, int terrain, std::string& error);
    // Takes 262144 samples (row = z cell, column = x cell); false for any other count.
    bool assign(std::span<const uint8_t> samples);
    void fill(uint8_t value);
    void clear() {
        samples_.clear();
        blockTop_.clear();
        top_ = 0;
    }

    bool empty() const { return samples_.empty(); }
    std::span<const uint8_t> samples() const { return samples_; }
    // Row and column are taken modulo 512; 0 when empty.
    int at(int64_t row, int64_t column) const {
        if (samples_.empty())
            return 0;
        return samples_[static_cast<size_t>(row & (kSize - 1)) * kSize +
                        static_cast<size_t>(column & (kSize - 1))];
    }

    // Ground height in metres at (x, z) in metres, both already reduced into one period; the
    // same two triangles per cell that the drawn surface uses. 0 when empty.
    double heightMetres(double x, double z) const;

    // The largest sample of the field, 0 when empty.
    int top() const { return top_; }
    // The largest of the four samples at (row, column) .. (row + 1, column + 1), or more (the
    // largest sample of the 9 × 9 around the block holding (row, column)), taken modulo 512:
    // a bound that costs one look-up in a table small enough to stay in the cache.
    int topNear(int64_t row, int64_t column) const {
        if (blockTop_.empty())
            return 0;
        return blockTop_[static_cast<size_t>((row & (kSize - 1)) >> kBlockShift) * kBlocks +
                         static_cast<size_t>((column & (kSize - 1)) >> kBlockShift)];
    }

private:
    static constexpr int kBlockShift = 3;
    static constexpr int kBlocks = kSize >> kBlockShift;
    void summarise();

    std::vector<uint8_t> samples_;
    std::vector<uint8_t> blockTop_;  // kBlocks × kBlocks, row-major like the samples
    int top_ = 0;
};

}  // namespace sim
