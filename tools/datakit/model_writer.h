// Writes legacy 3D model packages ("3DPK") from shapes of our own: boxes, wedges and a small jet
// made of both, with materials, animation frames and named parts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// 16.16 fixed point from world units.
int32_t fixedWu(double wu);

struct ModelMaterialDef {
    std::string texture;  // picture name, up to 13 characters; empty = plain colour
    uint8_t flags = 0;    // bit 7: unlit plain colour
    uint8_t red = 200, green = 200, blue = 200;
    uint8_t modeByte = 0;  // bit 7: modulating; bit 4: alpha-tested (textured)
    uint8_t frameCount = 0;
    uint8_t animation = 0xFF;  // below 127 with frameCount > 1: animated
};

struct ModelVertexDef {
    int32_t x = 0, y = 0, z = 0;  // 16.16 wu, file axes (z up)
    int32_t u = 0, v = 0;         // 16.16
};

// Indices into the mesh's tables; written as byte offsets. Out-of-range indices are written as
// they are (tests of bad packages use them).
struct ModelFaceDef {
    uint32_t material = 0;
    std::array<uint32_t, 3> vertex{};
    std::array<uint32_t, 3> normal{};
};

struct ModelMeshDef {
    std::string name;  // up to 8 characters
    int32_t radius = 0;
    std::vector<ModelMaterialDef> materials;
    std::vector<ModelVertexDef> vertices;
    std::vector<ModelFaceDef> faces;
    std::vector<std::array<int32_t, 3>> normals;       // components in 1/32768
    std::vector<std::array<int32_t, 3>> childOffsets;  // 16.16 wu, first mesh only
};

struct ModelVariantDef {
    uint16_t selection = 0;
    std::vector<ModelMeshDef> meshes;
};

struct ModelPackageDef {
    std::vector<ModelVariantDef> variants;
};

std::vector<uint8_t> writeModelPackage(const ModelPackageDef& pkg);

// An axis-aligned box centred on the origin (half sizes in wu, file axes), twelve triangles with
// outward face normals, all of material `material`.
ModelMeshDef boxMesh(const std::string& name, double halfX, double halfY, double halfZ,
                     const ModelMaterialDef& material);
// A wedge: a box whose top edge at +y is pinched to a line (a ramp rising toward +y).
ModelMeshDef wedgeMesh(const std::string& name, double halfX, double halfY, double halfZ,
                       const ModelMaterialDef& material);
// A small jet: fuselage box "BODY", wedge wings "WING", a tail fin "FIN" placed by child
// offsets; two variants (selection 5: the coarse body alone, selection 12: all three parts).
ModelPackageDef smallJetPackage(const std::string& bodyTexture = "");

}  // namespace datakit
