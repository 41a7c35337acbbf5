/*
 * Reads one variant of a 3DPK package into plain tables of materials, vertices, faces, normals and
 * child offsets. parseModelPackage reads the variant table, lets selectVariant choose an entry,
 * follows that entry to its part list and has parseMesh copy each mesh listed there. Counts and
 * offsets come from the file, so each table is checked against the bytes present before it is read
 * or memory is sized from it. Failures return false with a text for the caller.
 */
#include "render/model_package.h"

#include <cstring>

#include "data/byte_reader.h"

namespace vtr {

namespace {

// The header holds the variant count at byte 40 and the table from byte 64. In each 8-byte entry
// the selection value is at +2 and the part list offset at +4.
constexpr size_t kVariantCountOffset = 40;
constexpr size_t kVariantTableOffset = 64;
constexpr size_t kVariantEntrySize = 8;
constexpr size_t kPartEntrySize = 20;
constexpr size_t kMeshHeaderSize = 88;
// Parsed mesh tables of one variant may add up to this many times the package size.
constexpr size_t kMeshBudgetFactor = 4;

// Returns false so that a caller can report and leave in one statement; a null error pointer drops
// the text.
bool fail(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
    return false;
}

// Fixed-width text field: up to the first NUL, trailing spaces removed.
std::string readName(std::span<const uint8_t> bytes, size_t offset, size_t width) {
    std::string name;
    // A name that fills the whole field has no NUL, so the width ends it, and the second test
    // stops at the end of the data.
    for (size_t i = 0; i < width && offset + i < bytes.size(); ++i) {
        const char c = static_cast<char>(bytes[offset + i]);
        if (c == '\0')
            break;
        name.push_back(c);
    }
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

// The bytes of a table of `count` records of `recordSize` bytes at record-relative `offset`;
// false when the count is negative or the table reaches past the end.
bool tableView(std::span<const uint8_t> record, int32_t count, uint32_t offset, size_t recordSize,
               std::span<const uint8_t>& out) {
    if (count < 0)
        return false;
    const size_t n = static_cast<size_t>(count);
    // An empty table is accepted whatever its offset says.
    if (n == 0) {
        out = {};
        return true;
    }
    // The offset is tested first so that the subtraction cannot wrap, and dividing avoids an
    // overflow in count times size. Example: 100 bytes, offset 40 and records of 20 bytes leave
    // room for 3, so a count of 4 is refused.
    if (offset > record.size() || n > (record.size() - offset) / recordSize)
        return false;
    out = record.subspan(offset, n * recordSize);
    return true;
}

int32_t i32At(std::span<const uint8_t> bytes, size_t offset) {
    int32_t v = 0;
    readI32LE(bytes, offset, v);  // callers have checked the table bounds
    return v;
}

uint32_t u32At(std::span<const uint8_t> bytes, size_t offset) {
    uint32_t v = 0;
    readU32LE(bytes, offset, v);
    return v;
}

// Part lists may point many entries at one mesh record; the budget keeps such a file from
// multiplying its own size into memory.
bool parseMesh(std::span<const uint8_t> file, uint32_t meshOffset, PackageMesh& mesh,
               size_t& budget, std::string* error) {
    // After this check the header fields below can be read without further tests, the last one
    // ending at byte 88.
    if (meshOffset > file.size() || file.size() - meshOffset < kMeshHeaderSize)
        return fail(error, "mesh record outside the package");
    // The view runs to the end of the package, not to the end of the mesh: table offsets count
    // from the mesh header and may point anywhere after it.
    const std::span<const uint8_t> record = file.subspan(meshOffset);
    mesh.name = readName(record, 0, 8);
    mesh.radius = i32At(record, 16);
    const int32_t materialCount = i32At(record, 44);
    const int32_t vertexCount = i32At(record, 48);
    const int32_t faceCount = i32At(record, 52);
    const int32_t normalCount = i32At(record, 56);
    const int32_t childCount = i32At(record, 60);

    std::span<const uint8_t> materials, vertices, faces, normals, children;
    if (!tableView(record, materialCount, u32At(record, 68), kPackageMaterialSize, materials) ||
        !tableView(record, vertexCount, u32At(record, 72), kPackageVertexSize, vertices) ||
        !tableView(record, faceCount, u32At(record, 76), kPackageFaceSize, faces) ||
        !tableView(record, normalCount, u32At(record, 80), kPackageNormalSize, normals) ||
        !tableView(record, childCount, u32At(record, 84), kPackageChildSize, children)) {
        return fail(error, "mesh \"" + mesh.name + "\" has a table outside the package");
    }
    const size_t tableBytes = materials.size() + vertices.size() + faces.size() + normals.size() +
                              children.size() + kMeshHeaderSize;
    // The budget is shared by all meshes of the variant, and the header is counted so that empty
    // meshes use it up too. Example: a 1000-byte package starts with 4000; four entries naming a
    // 900-byte mesh leave 400, and a fifth is refused.
    if (tableBytes > budget)
        return fail(error, "package repeats its meshes beyond its size");
    budget -= tableBytes;

    mesh.materials.resize(materials.size() / kPackageMaterialSize);
    for (size_t i = 0; i < mesh.materials.size(); ++i) {
        const std::span<const uint8_t> m = materials.subspan(i * kPackageMaterialSize);
        PackageMaterial& out = mesh.materials[i];
        out.texture = readName(m, 0, 13);
        out.flags = m[15];
        out.red = m[16];
        out.green = m[17];
        out.blue = m[18];
        out.modeByte = m[22];
        out.frameCount = m[25];
        out.animation = m[26];
    }
    mesh.vertices.resize(vertices.size() / kPackageVertexSize);
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const size_t at = i * kPackageVertexSize;
        // Bytes 12 to 31 of the vertex record are skipped; the last two values come from bytes 32
        // and 36.
        mesh.vertices[i] = {i32At(vertices, at), i32At(vertices, at + 4), i32At(vertices, at + 8),
                            i32At(vertices, at + 32), i32At(vertices, at + 36)};
    }
    mesh.faces.resize(faces.size() / kPackageFaceSize);
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const size_t at = i * kPackageFaceSize;
        PackageFace& f = mesh.faces[i];
        // Faces refer to their material, vertices and normals by byte offset into the table, and
        // dividing by the record size gives the index. The result is stored without a comparison
        // to the table's length.
        f.material = u32At(faces, at + 4) / kPackageMaterialSize;
        for (size_t k = 0; k < 3; ++k) {
            f.vertex[k] = u32At(faces, at + 8 + 4 * k) / kPackageVertexSize;
            f.normal[k] = u32At(faces, at + 20 + 4 * k) / kPackageNormalSize;
        }
    }
    mesh.normals.resize(normals.size() / kPackageNormalSize);
    for (size_t i = 0; i < mesh.normals.size(); ++i) {
        const size_t at = i * kPackageNormalSize;
        mesh.normals[i] = {i32At(normals, at), i32At(normals, at + 4), i32At(normals, at + 8)};
    }
    mesh.childOffsets.resize(children.size() / kPackageChildSize);
    for (size_t i = 0; i < mesh.childOffsets.size(); ++i) {
        const size_t at = i * kPackageChildSize;
        mesh.childOffsets[i] = {i32At(children, at), i32At(children, at + 4),
                                i32At(children, at + 8)};
    }
    return true;
}

}  // namespace

// Bit 0x80 wins over 0x10, so 0x90 is modulating even with a texture. Bit 0x10 counts only with a
// texture; without one the material is opaque.
int PackageMaterial::mode() const {
    if (modeByte & 0x80)
        return kModeModulating;
    if (!texture.empty() && (modeByte & 0x10))
        return kModeAlphaTested;
    return kModeOpaque;
}

// The flag bit alone is not enough: a textured or modulating material stays lit even when it is
// set.
bool PackageMaterial::unlit() const {
    return (flags & 0x80) != 0 && texture.empty() && mode() == kModeOpaque;
}

bool hasPackageMagic(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "3DPK", 4) == 0;
}

bool readVariantSelections(std::span<const uint8_t> bytes, std::vector<uint16_t>& out,
                           std::string* error) {
    out.clear();
    if (!hasPackageMagic(bytes))
        return fail(error, "not a 3DPK package");
    int32_t count = 0;
    if (!readI32LE(bytes, kVariantCountOffset, count))
        return fail(error, "package header cut short");
    if (count <= 0)
        return fail(error, "package has no variant");
    const size_t n = static_cast<size_t>(count);
    // Checked before the resize, so a huge count in a short file cannot cause a huge allocation.
    if (bytes.size() < kVariantTableOffset ||
        n > (bytes.size() - kVariantTableOffset) / kVariantEntrySize) {
        return fail(error, "variant table outside the package");
    }
    out.resize(n);
    for (size_t a = 0; a < n; ++a)
        readU16LE(bytes, kVariantTableOffset + kVariantEntrySize * a + 2, out[a]);
    return true;
}

// Example with selections 0, 5, 12, 20: -1 gives index 2, the first value of 10 or more, and 0 if
// there were none. A request of 9 is held to the last index, 3, and one of -5 gives 0.
int selectVariant(std::span<const uint16_t> selections, int requested) {
    if (selections.empty())
        return -1;
    const int last = static_cast<int>(selections.size()) - 1;
    if (requested == -1) {
        for (int a = 0; a <= last; ++a) {
            if (selections[static_cast<size_t>(a)] >= 10)
                return a;
        }
        return 0;
    }
    if (requested < 0)
        return 0;
    return requested > last ? last : requested;
}

bool parseModelPackage(std::span<const uint8_t> bytes, int requestedVariant, PackageVariant& out,
                       std::string* error) {
    out = {};
    std::vector<uint16_t> selections;
    if (!readVariantSelections(bytes, selections, error))
        return false;
    // The selections are not empty here, since a count of 0 or less was refused, so the chosen
    // index is valid for the lookups below.
    const int chosen = selectVariant(selections, requestedVariant);
    out.index = chosen;
    out.selection = selections[static_cast<size_t>(chosen)];

    uint32_t listOffset = 0;
    readU32LE(bytes, kVariantTableOffset + kVariantEntrySize * static_cast<size_t>(chosen) + 4,
              listOffset);
    int32_t meshCount = 0;
    // Testing the offset first also keeps the subspan below within bounds. Widening to size_t
    // before adding 4 avoids a 32-bit wrap for offsets near the maximum.
    if (listOffset > bytes.size() || !readI32LE(bytes, size_t{listOffset} + 4, meshCount))
        return fail(error, "part list outside the package");
    std::span<const uint8_t> entries;
    if (!tableView(bytes.subspan(listOffset), meshCount, 8, kPartEntrySize, entries))
        return fail(error, "part list outside the package");

    out.meshes.resize(entries.size() / kPartEntrySize);
    size_t budget = kMeshBudgetFactor * bytes.size();
    for (size_t k = 0; k < out.meshes.size(); ++k) {
        if (!parseMesh(bytes, u32At(entries, k * kPartEntrySize), out.meshes[k], budget, error)) {
            // Meshes parsed before the failure are dropped, so the caller never gets half a
            // variant; index and selection keep their values.
            out.meshes.clear();
            return false;
        }
    }
    return true;
}

}  // namespace vtr
