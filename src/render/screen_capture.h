// A 32-bit BMP picture of the back buffer (the self-test runs' screenshots).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "render/gl_functions.h"

namespace vtr {

// Writes the picture's bytes to a file; the shell routes it through a temporary file and an
// atomic replace. False when the file cannot be written.
using FileWriter = std::function<bool(const std::string& path, const std::vector<uint8_t>& bytes)>;

// Reads width × height pixels from (0, 0) of the back buffer as B, G, R, A bytes bottom row
// first (pack alignment 1) and writes them as a BMP file. Nothing is written for a size below 1
// or when the file cannot be created.
bool writeScreenBmp(const std::string& path, int width, int height, const GlFunctions& gl,
                    const FileWriter& write);

}  // namespace vtr
