// The save file reader on any bytes: it ends, and what it read writes a file that reads back
// the same, whole (a file of the writer is never taken for a damaged one and kept aside).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "frontend/roster.h"
#include "frontend/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::Roster roster;
    vtr::parseRoster(std::string_view(reinterpret_cast<const char*>(data), size), roster);
    const std::string text = vtr::formatRoster(roster);
    vtr::Roster again;
    const bool whole = vtr::parseRoster(text, again);
    if (!whole || vtr::formatRoster(again) != text)
        std::abort();
    return 0;
}
