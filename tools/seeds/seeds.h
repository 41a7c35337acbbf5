// The seed corpora of the fuzz targets: valid inputs of every format, written by our own data
// writers, so that a short fuzzing run starts from files that reach deep into each reader.
//
// A fuzz target fuzz/fuzz_<name>.cpp gets its seeds from tools/seeds/seeds_<name>.cpp:
//
//     VTR_SEEDS(fuzz_<name>) {
//         seeds.add("small.bin", bytes);
//     }
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/legacy_image.h"
#include "data/resource_archive.h"

namespace seeds {

struct Seeds {
    struct File {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<File> files;

    void add(std::string name, std::span<const uint8_t> bytes) {
        files.push_back({std::move(name), {bytes.begin(), bytes.end()}});
    }
    void add(std::string name, std::string_view text) {
        files.push_back({std::move(name), {text.begin(), text.end()}});
    }
};

using SeedMaker = void (*)(Seeds& seeds);

struct Registration {
    Registration(const char* target, SeedMaker maker);
};

struct Target {
    const char* name;
    SeedMaker maker;
};
const std::vector<Target>& targets();

// The demo data folder, made once in memory: its archive and its legacy image.
const vtr::ResourceArchive& demoArchive();
const std::vector<uint8_t>& demoImageBytes();
// A member of the demo archive (empty when it is not there).
std::vector<uint8_t> demoMember(std::string_view name);

}  // namespace seeds

#define VTR_SEEDS(target)                                                               \
    static void target##_seeds(::seeds::Seeds& seeds);                                  \
    static const ::seeds::Registration target##_registration(#target, &target##_seeds); \
    static void target##_seeds(::seeds::Seeds& seeds)
