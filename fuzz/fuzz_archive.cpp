// Archive directories of any shape: opening, key detection and lookups stay inside the bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/resource_archive.h"

// Opens the input as an archive and, if that succeeds, looks its listed names up again and reads
// the members found.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtr::ResourceArchive archive;
    std::vector<uint8_t> bytes(data, data + size);
    std::optional<vtr::ArchiveKey> hint;
    if (size >= 4)
        hint = vtr::ArchiveKey{data[0], data[1], data[2], data[3]};
    if (!archive.openBytes(std::move(bytes), hint))
        return 0;
    volatile uint8_t sink = 0;
    for (const std::string& name : archive.namesEndingWith("")) {
        (void)name;
    }
    for (const char* suffix : {".PCX", ".WAV", "X"}) {
        for (const std::string& stem : archive.namesEndingWith(suffix)) {
            const vtr::MemberView m = archive.find(stem + suffix);
            // Touching the first and last byte exposes a view that runs past its buffer to a
            // memory checker; the volatile sink keeps the reads from being optimised away.
            if (m && m.size > 0)
                sink = sink ^ m.data[0] ^ m.data[m.size - 1];
        }
    }
    (void)sink;
    return 0;
}
