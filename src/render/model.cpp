/*
 * Turns one variant of a package into a model ready to draw: its meshes are split by material into
 * parts, with vertices converted to drawing axes and metres. Child offsets are already added to
 * the vertices, and each part also keeps its offset as a pivot and its mesh's index as pose slot.
 * On the way buildModel records the lowest height per mesh name, which lowestHeight later looks
 * up. Textures come only through the caller's loader, and vertices stay in ordinary memory.
 */
#include "render/model.h"

#include <algorithm>
#include <cmath>

namespace vtr {

namespace {

// Normals are stored as fixed-point fractions: 16384 becomes 0.5.
constexpr float kNormalScale = 1.0f / 32768.0f;

// Matrices are stored by column, element (row, col) at col * 3 + row. The product applies b first,
// then a.
Mat3f multiply(const Mat3f& a, const Mat3f& b) {
    Mat3f r{};
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            float s = 0;
            for (int k = 0; k < 3; ++k)
                s += a[k * 3 + row] * b[col * 3 + k];
            r[col * 3 + row] = s;
        }
    }
    return r;
}

Vec3f materialColour(const PackageMaterial& m) {
    return {m.red / 255.0f, m.green / 255.0f, m.blue / 255.0f};
}

}  // namespace

float Model::lowestHeight(std::string_view meshName) const {
    const auto it = lowestY.find(meshName);
    return it == lowestY.end() ? kNoLowestHeight : it->second;
}

// Angles a and c enter negated, b as it is. For a column vector the turn about z comes first, then
// x, then y; changing the order changes every pose with more than one angle. A zero pose gives the
// identity.
Mat3f partRotation(const PartPose& pose) {
    const float ca = std::cos(-pose.a), sa = std::sin(-pose.a);
    const float cb = std::cos(pose.b), sb = std::sin(pose.b);
    const float cc = std::cos(-pose.c), sc = std::sin(-pose.c);
    const Mat3f ry{ca, 0, -sa, 0, 1, 0, sa, 0, ca};
    const Mat3f rx{1, 0, 0, 0, cb, sb, 0, -sb, cb};
    const Mat3f rz{cc, sc, 0, -sc, cc, 0, 0, 0, 1};
    return multiply(multiply(ry, rx), rz);
}

Model buildModel(const PackageVariant& variant, const ModelTextureLoader& loadTexture) {
    Model model;
    model.variant = variant.index;
    // A variant without meshes gives a model with no parts, and returning here keeps meshes[0]
    // below valid.
    if (variant.meshes.empty())
        return model;
    // The radius is 16.16 fixed point, 98304 meaning 1.5, and comes from the first mesh alone.
    model.radius = static_cast<float>(variant.meshes[0].radius) / 65536.0f;
    const auto& children = variant.meshes[0].childOffsets;

    for (size_t k = 0; k < variant.meshes.size(); ++k) {
        const PackageMesh& mesh = variant.meshes[k];
        // 64-bit sums: a child offset plus a vertex may pass the 32-bit range.
        std::array<int64_t, 3> offset{};
        // The first mesh is the parent and lists the offsets of the others: mesh 3 takes entry 2.
        // The parent, and a mesh beyond the end of the list, stay at zero.
        if (k >= 1 && k - 1 < children.size())
            offset = {children[k - 1][0], children[k - 1][1], children[k - 1][2]};
        const Vec3f pivot = toDrawingAxes(static_cast<float>(offset[0]) * kModelUnitMetres,
                                          static_cast<float>(offset[1]) * kModelUnitMetres,
                                          static_cast<float>(offset[2]) * kModelUnitMetres);

        float lowest = kNoLowestHeight;
        std::map<uint32_t, std::vector<ModelVertex>> groups;  // ascending material index
        for (const PackageFace& face : mesh.faces) {
            // A face with any index out of range is dropped whole, before its material group is
            // created, so no empty group arises.
            const bool inside = std::all_of(face.vertex.begin(), face.vertex.end(),
                                            [&](uint32_t v) { return v < mesh.vertices.size(); });
            if (!inside)
                continue;
            std::vector<ModelVertex>& out = groups[face.material];
            for (int c = 0; c < 3; ++c) {
                const PackageVertex& pv = mesh.vertices[face.vertex[c]];
                const Vec3f p =
                    toDrawingAxes(static_cast<float>(offset[0] + pv.x) * kModelUnitMetres,
                                  static_cast<float>(offset[1] + pv.y) * kModelUnitMetres,
                                  static_cast<float>(offset[2] + pv.z) * kModelUnitMetres);
                // A corner whose normal index is out of range points straight up.
                Vec3f n{0, 1, 0};
                if (face.normal[c] < mesh.normals.size()) {
                    const auto& fn = mesh.normals[face.normal[c]];
                    n = toDrawingAxes(fn[0] * kNormalScale, fn[1] * kNormalScale,
                                      fn[2] * kNormalScale);
                }
                lowest = std::min(lowest, p[1]);
                out.push_back(
                    {p[0], p[1], p[2], n[0], n[1], n[2], pv.u / 65536.0f, pv.v / 65536.0f});
            }
        }
        // Meshes may share a name; the entry then keeps the lowest of them. Faces whose material
        // is rejected below still count here, and a mesh without usable faces enters
        // kNoLowestHeight.
        auto [slot, fresh] = model.lowestY.try_emplace(mesh.name, lowest);
        if (!fresh)
            slot->second = std::min(slot->second, lowest);

        for (auto& [index, vertices] : groups) {
            if (index >= mesh.materials.size())
                continue;
            const PackageMaterial& m = mesh.materials[index];
            ModelPart part;
            part.mode = m.mode();
            part.unlit = m.unlit();
            part.partName = mesh.name;
            part.textureName = m.texture;
            // The mesh's index, not the part's: all parts cut from one mesh share a slot and so a
            // pose.
            part.poseSlot = static_cast<int>(k);
            part.pivot = pivot;
            if (m.texture.empty()) {
                part.colour = materialColour(m);
            } else if (loadTexture) {
                part.texture = loadTexture(m.texture, part.mode);
                // White leaves the texture's own colours unchanged; magenta marks a texture that
                // failed to load.
                part.colour = part.texture != 0 ? Vec3f{1, 1, 1} : Vec3f{1, 0, 1};
            }
            if (m.animated()) {
                // Frames are consecutive materials starting at this one, cut off at the end of the
                // list: index 3 with 4 frames and 5 materials gives frames 3 and 4.
                const size_t end = std::min<size_t>(mesh.materials.size(), index + m.frameCount);
                for (size_t f = index; f < end; ++f) {
                    const PackageMaterial& fm = mesh.materials[f];
                    if (fm.texture.empty()) {
                        part.frames.push_back({0, materialColour(fm)});
                    } else {
                        // Every frame is loaded with the mode of the first, since the part has
                        // only one.
                        const GLuint t = loadTexture ? loadTexture(fm.texture, part.mode) : 0;
                        part.frames.push_back({t, {1, 1, 1}});
                    }
                }
            }
            // Counted before the move, which may leave the vector empty.
            part.vertexCount = static_cast<GLsizei>(vertices.size());
            part.vertices = std::move(vertices);
            model.parts.push_back(std::move(part));
        }
    }
    return model;
}

}  // namespace vtr
