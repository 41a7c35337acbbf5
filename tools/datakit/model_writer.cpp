/*
 * Serialises a package description into one growing byte vector, little-endian, and builds the
 * box-based shapes that feed it. Space is reserved zero-filled at the end of the vector, then
 * fields are patched in by offset, so a count or link can be written once its target exists. A
 * package becomes a header, a variant directory, and for each variant a mesh list followed by its
 * meshes. Shape builders return plain definitions in 16.16 fixed point and touch no bytes, so a
 * caller can alter them before writing.
 */
#include "datakit/model_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace datakit {

namespace {

constexpr size_t kHeaderSize = 64;
constexpr size_t kMeshHeaderSize = 88;

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

// Copies at most width bytes and adds no terminator. Shorter text is followed by the zeros that
// grow left there, but a name of exactly 8 characters fills its field completely.
void putText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t width) {
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), width));
}

// Returns an offset and not a pointer, because a later resize may move the buffer. The zero fill
// matters: fields that no caller writes are meant to read as 0.
size_t grow(std::vector<uint8_t>& out, size_t n) {
    const size_t at = out.size();
    out.resize(at + n, 0);
    return at;
}

// Appends the header first and the five tables after it, then returns to the header for the table
// offsets, which are known only once each table has been placed. The result is the mesh's own
// start, which the caller links from its list.
size_t writeMesh(std::vector<uint8_t>& out, const ModelMeshDef& mesh) {
    const size_t base = grow(out, kMeshHeaderSize);
    putText(out, base, mesh.name, 8);
    put32(out, base + 16, static_cast<uint32_t>(mesh.radius));
    put32(out, base + 44, static_cast<uint32_t>(mesh.materials.size()));
    put32(out, base + 48, static_cast<uint32_t>(mesh.vertices.size()));
    put32(out, base + 52, static_cast<uint32_t>(mesh.faces.size()));
    put32(out, base + 56, static_cast<uint32_t>(mesh.normals.size()));
    put32(out, base + 60, static_cast<uint32_t>(mesh.childOffsets.size()));

    // Each material record is 28 bytes. The texture takes bytes 0 to 12, so it cannot run into the
    // flags at 15.
    const size_t materials = grow(out, 28 * mesh.materials.size());
    for (size_t i = 0; i < mesh.materials.size(); ++i) {
        const ModelMaterialDef& m = mesh.materials[i];
        const size_t at = materials + 28 * i;
        putText(out, at, m.texture, 13);
        out[at + 15] = m.flags;
        out[at + 16] = m.red;
        out[at + 17] = m.green;
        out[at + 18] = m.blue;
        out[at + 22] = m.modeByte;
        out[at + 25] = m.frameCount;
        out[at + 26] = m.animation;
    }
    const size_t vertices = grow(out, 44 * mesh.vertices.size());
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const ModelVertexDef& v = mesh.vertices[i];
        const size_t at = vertices + 44 * i;
        put32(out, at, static_cast<uint32_t>(v.x));
        put32(out, at + 4, static_cast<uint32_t>(v.y));
        put32(out, at + 8, static_cast<uint32_t>(v.z));
        put32(out, at + 32, static_cast<uint32_t>(v.u));
        put32(out, at + 36, static_cast<uint32_t>(v.v));
    }
    const size_t faces = grow(out, 32 * mesh.faces.size());
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const ModelFaceDef& f = mesh.faces[i];
        const size_t at = faces + 32 * i;
        // Indices become byte offsets into their tables by multiplying with the record size:
        // vertex 3 is written as 132, normal 3 as 48 and material 2 as 56. These factors must
        // match the sizes passed to grow for those tables.
        put32(out, at + 4, f.material * 28u);
        for (size_t k = 0; k < 3; ++k) {
            put32(out, at + 8 + 4 * k, f.vertex[k] * 44u);
            put32(out, at + 20 + 4 * k, f.normal[k] * 16u);
        }
    }
    const size_t normals = grow(out, 16 * mesh.normals.size());
    for (size_t i = 0; i < mesh.normals.size(); ++i) {
        for (size_t k = 0; k < 3; ++k)
            put32(out, normals + 16 * i + 4 * k, static_cast<uint32_t>(mesh.normals[i][k]));
    }
    const size_t children = grow(out, 12 * mesh.childOffsets.size());
    for (size_t i = 0; i < mesh.childOffsets.size(); ++i) {
        for (size_t k = 0; k < 3; ++k)
            put32(out, children + 12 * i + 4 * k, static_cast<uint32_t>(mesh.childOffsets[i][k]));
    }
    // Table offsets count from the mesh header, not from the start of the file. With one material
    // the materials lie at 88 and the vertices at 88 + 28 = 116. An empty table gets the same
    // offset as the table after it, so its count must be consulted first.
    put32(out, base + 68, static_cast<uint32_t>(materials - base));
    put32(out, base + 72, static_cast<uint32_t>(vertices - base));
    put32(out, base + 76, static_cast<uint32_t>(faces - base));
    put32(out, base + 80, static_cast<uint32_t>(normals - base));
    put32(out, base + 84, static_cast<uint32_t>(children - base));
    return base;
}

// Corner (sx, sy, sz) in {-1, 1}^3 of a box; pinch moves +y corners' z to the bottom.
ModelVertexDef corner(double hx, double hy, double hz, int sx, int sy, int sz, bool wedge) {
    const double z = (wedge && sy > 0) ? -hz : sz * hz;
    // Texture coordinates come from the corner signs, not from the final position, so the pinched
    // corners of a wedge keep different v values although their z is equal.
    return {fixedWu(sx * hx), fixedWu(sy * hy), fixedWu(z), fixedWu(sx > 0 ? 1 : 0),
            fixedWu(sz > 0 ? 1 : 0)};
}

ModelMeshDef boxLike(const std::string& name, double hx, double hy, double hz,
                     const ModelMaterialDef& material, bool wedge) {
    ModelMeshDef mesh;
    mesh.name = name;
    // Half the box diagonal, the distance from the centre to a corner. A wedge uses the same
    // value, since its corners never leave the box.
    mesh.radius = fixedWu(std::sqrt(hx * hx + hy * hy + hz * hz));
    mesh.materials = {material};
    // The bits of i choose the signs: bit 0 is x, bit 1 is y and bit 2 is z. Corner 5 (binary 101)
    // is therefore +x, -y, +z. The side table below depends on this numbering.
    for (int i = 0; i < 8; ++i)
        mesh.vertices.push_back(
            corner(hx, hy, hz, (i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1, wedge));
    // Six sides as (normal, four corner indices counter-clockwise seen from outside).
    struct Side {
        std::array<int32_t, 3> normal;
        std::array<uint32_t, 4> c;
    };
    const Side sides[6] = {
        {{32768, 0, 0}, {1, 3, 7, 5}}, {{-32768, 0, 0}, {0, 4, 6, 2}},
        {{0, 32768, 0}, {2, 6, 7, 3}}, {{0, -32768, 0}, {0, 1, 5, 4}},
        {{0, 0, 32768}, {4, 5, 7, 6}}, {{0, 0, -32768}, {0, 2, 3, 1}},
    };
    for (uint32_t s = 0; s < 6; ++s) {
        mesh.normals.push_back(sides[s].normal);
        const auto& c = sides[s].c;
        // Splits the side along the diagonal from c[0] to c[2], keeping the winding: corners 1, 3,
        // 7, 5 give triangles 1, 3, 7 and 1, 7, 5. Normal s exists because it was pushed just
        // before, in the same order.
        mesh.faces.push_back({0, {c[0], c[1], c[2]}, {s, s, s}});
        mesh.faces.push_back({0, {c[0], c[2], c[3]}, {s, s, s}});
    }
    return mesh;
}

}  // namespace

// Rounds to the nearest step of 1/65536, so 0.5 becomes 32768 and -1 becomes -65536. The magnitude
// must stay below 32768 units to fit the 32-bit result.
int32_t fixedWu(double wu) {
    return static_cast<int32_t>(std::lround(wu * 65536.0));
}

std::vector<uint8_t> writeModelPackage(const ModelPackageDef& pkg) {
    // The directory has to be contiguous behind the header, so all its entries are reserved before
    // any variant data. With two variants it ends at 64 + 16 = 80, where the first mesh list
    // starts.
    std::vector<uint8_t> out(kHeaderSize + 8 * pkg.variants.size(), 0);
    std::memcpy(out.data(), "3DPK", 4);
    put32(out, 40, static_cast<uint32_t>(pkg.variants.size()));
    for (size_t a = 0; a < pkg.variants.size(); ++a) {
        const ModelVariantDef& variant = pkg.variants[a];
        put16(out, kHeaderSize + 8 * a + 2, variant.selection);
        // A list is 8 bytes with the mesh count at +4, then 20 bytes per mesh, of which only the
        // leading offset is filled. Reserving it whole keeps its entries together ahead of the
        // meshes.
        const size_t list = grow(out, 8 + 20 * variant.meshes.size());
        put32(out, kHeaderSize + 8 * a + 4, static_cast<uint32_t>(list));
        put32(out, list + 4, static_cast<uint32_t>(variant.meshes.size()));
        for (size_t k = 0; k < variant.meshes.size(); ++k) {
            const size_t mesh = writeMesh(out, variant.meshes[k]);
            // This offset, like the one to the list, counts from the start of the file.
            put32(out, list + 8 + 20 * k, static_cast<uint32_t>(mesh));
        }
    }
    return out;
}

ModelMeshDef boxMesh(const std::string& name, double halfX, double halfY, double halfZ,
                     const ModelMaterialDef& material) {
    return boxLike(name, halfX, halfY, halfZ, material, false);
}

ModelMeshDef wedgeMesh(const std::string& name, double halfX, double halfY, double halfZ,
                       const ModelMaterialDef& material) {
    return boxLike(name, halfX, halfY, halfZ, material, true);
}

ModelPackageDef smallJetPackage(const std::string& bodyTexture) {
    ModelMaterialDef grey;
    grey.texture = bodyTexture;
    grey.red = grey.green = grey.blue = 150;
    ModelMaterialDef wingColour;
    wingColour.red = 90;
    wingColour.green = 110;
    wingColour.blue = 90;

    // File axes: y runs along the body (the nose at -y ends up along -z when drawn), z is up.
    ModelMeshDef body = boxMesh("BODY", 0.12, 0.9, 0.12, grey);
    ModelMeshDef wing = wedgeMesh("WING", 0.7, 0.25, 0.03, wingColour);
    ModelMeshDef fin = wedgeMesh("FIN", 0.02, 0.15, 0.2, wingColour);
    // Two offsets for the two parts that follow the body in the second variant.
    body.childOffsets = {{0, fixedWu(0.1), 0}, {0, fixedWu(0.7), fixedWu(0.3)}};
    // Replaces the radius of about 0.916 that boxMesh computed from the fuselage alone.
    body.radius = fixedWu(1.0);

    ModelPackageDef pkg;
    ModelMeshDef coarse = boxMesh("BODY", 0.3, 0.9, 0.15, grey);
    pkg.variants.push_back({5, {coarse}});
    pkg.variants.push_back({12, {body, wing, fin}});
    return pkg;
}

}  // namespace datakit
