// Legacy 3D model packages ("3DPK"): detail variants, each a list of meshes with their own
// materials, vertices, faces, normals and child offsets. Parsing works on bytes only (no GL), so
// the headless runner and the fuzzer take the same path as the game.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vtr {

inline constexpr size_t kPackageMaterialSize = 28;
inline constexpr size_t kPackageVertexSize = 44;
inline constexpr size_t kPackageFaceSize = 32;
inline constexpr size_t kPackageNormalSize = 16;
inline constexpr size_t kPackageChildSize = 12;

// Material modes as the model program takes them.
enum MaterialMode : int { kModeOpaque = 0, kModeAlphaTested = 1, kModeModulating = 2 };

struct PackageMaterial {
    std::string texture;  // picture name; empty = untextured
    uint8_t flags = 0;
    uint8_t red = 0, green = 0, blue = 0;
    uint8_t modeByte = 0;
    uint8_t frameCount = 0;
    uint8_t animation = 0;

    int mode() const;
    // Flag bit 7 lights nothing only for plain colour: a texture or a modulating material ignores
    // it.
    bool unlit() const;
    bool animated() const { return frameCount > 1 && animation < 127; }
};

struct PackageVertex {
    int32_t x = 0, y = 0, z = 0;  // 16.16 wu
    int32_t u = 0, v = 0;         // 16.16
};

// Table indices, already divided from the stored byte offsets. They are not checked against the
// tables here: an out-of-range material drops the face's part, an out-of-range normal reads as
// straight up, an out-of-range vertex drops the face.
struct PackageFace {
    uint32_t material = 0;
    std::array<uint32_t, 3> vertex{};
    std::array<uint32_t, 3> normal{};
};

struct PackageMesh {
    std::string name;
    int32_t radius = 0;  // 16.16 wu
    std::vector<PackageMaterial> materials;
    std::vector<PackageVertex> vertices;
    std::vector<PackageFace> faces;
    std::vector<std::array<int32_t, 3>> normals;       // each component / 32768
    std::vector<std::array<int32_t, 3>> childOffsets;  // 16.16 wu; entry k-1 places mesh k
};

struct PackageVariant {
    int index = 0;  // the variant actually chosen
    uint16_t selection = 0;
    std::vector<PackageMesh> meshes;
};

// True when the bytes begin with "3DPK".
bool hasPackageMagic(std::span<const uint8_t> bytes);

// The selection values of the package's variants; empty (with an error text) when the magic,
// the count or the variant table is bad.
bool readVariantSelections(std::span<const uint8_t> bytes, std::vector<uint16_t>& out,
                           std::string* error = nullptr);

// -1 picks the first variant whose selection value is at least 10 (variant 0 when none is); a
// number at or past the end picks the last; other negative numbers pick variant 0.
int selectVariant(std::span<const uint16_t> selections, int requested);

// Selects the variant and parses every mesh of it. False (with an error text) when anything the
// variant needs lies outside the bytes.
bool parseModelPackage(std::span<const uint8_t> bytes, int requestedVariant, PackageVariant& out,
                       std::string* error = nullptr);

}  // namespace vtr
