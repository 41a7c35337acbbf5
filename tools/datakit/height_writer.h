// Height pictures ("DEPTH%02d.PCX"): 512 × 512 8-bit PCX files whose pixel values are heights.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "data/indexed_image.h"

namespace datakit {

constexpr int kHeightSize = 512;

// sample(row, column) gives the value at z cell row, x cell column.
vtr::IndexedImage heightImage(const std::function<uint8_t(int row, int column)>& sample,
                              int width = kHeightSize, int height = kHeightSize);
std::vector<uint8_t> heightPcx(const std::function<uint8_t(int row, int column)>& sample,
                               int width = kHeightSize, int height = kHeightSize);
std::vector<uint8_t> flatHeightPcx(uint8_t value, int width = kHeightSize,
                                   int height = kHeightSize);

}  // namespace datakit
