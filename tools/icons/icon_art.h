// The program's icon, drawn by code: a jet climbing to the upper right across a round patch of
// sky. Every size is drawn anew from the shapes (not scaled from a larger picture), so the small
// ones stay sharp.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace vtricons {

// The sizes of the desktop icon theme and of the Windows icon file.
inline constexpr int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr int kIcoSizes[] = {16, 24, 32, 48, 64, 256};

// size x size RGBA pixels, top row first, straight (not premultiplied) alpha.
std::vector<uint8_t> drawIcon(int size);

// A Windows icon file holding one PNG picture per entry (each given as size and PNG bytes).
struct IcoEntry {
    int size = 0;
    std::vector<uint8_t> png;
};
std::vector<uint8_t> icoFile(std::span<const IcoEntry> entries);

}  // namespace vtricons
