// Builds low-poly model meshes from simple solids, in metres with axes (right, forward, up), and
// turns them into the package's mesh records (16.16 wu, file axes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datakit/model_writer.h"

namespace demodata {

struct V3 {
    double r = 0, f = 0, u = 0;  // right, forward, up (metres)
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, double k);

// A material of plain colour, or of a picture when texture is given.
datakit::ModelMaterialDef plain(uint8_t r, uint8_t g, uint8_t b, bool unlit = false);
datakit::ModelMaterialDef textured(const std::string& picture, bool alphaTested = false);
datakit::ModelMaterialDef modulating(const std::string& picture);
datakit::ModelMaterialDef animated(const std::string& firstPicture, uint8_t frames,
                                   bool alphaTested);

// One cross-section of a loft: centre (right, up) and half width and height at a forward station.
struct Section {
    double f = 0;
    double r = 0, u = 0;
    double halfWidth = 0, halfHeight = 0;
};

class MeshBuilder {
public:
    explicit MeshBuilder(std::string name) : name_(std::move(name)) {}

    // Adds the material (or finds the same one); returns its index.
    uint32_t material(const datakit::ModelMaterialDef& m);
    // Further materials for an animation (frames follow the first in the table).
    void appendMaterial(const datakit::ModelMaterialDef& m) { materials_.push_back(m); }

    // A triangle turned so that its face looks away from `inside`.
    void tri(V3 a, V3 b, V3 c, uint32_t mat, V3 inside);
    // A triangle kept as given and its back face, for thin sheets seen from both sides.
    void sheet(V3 a, V3 b, V3 c, uint32_t mat);
    void quadSheet(V3 a, V3 b, V3 c, V3 d, uint32_t mat);
    // An octagonal tube through the sections (closed at both ends).
    void loft(const std::vector<Section>& sections, uint32_t mat);
    // A prism: the polygon (convex, in order) swept by `depth`, centred on it.
    void prism(const std::vector<V3>& polygon, V3 depth, uint32_t mat);
    void box(V3 centre, V3 half, uint32_t mat);
    // A cylinder or cone from a to b with n sides.
    void tube(V3 a, V3 b, double radiusA, double radiusB, int sides, uint32_t mat);

    // The mesh record; childOffsets (metres, same axes) go into mesh 0's table.
    datakit::ModelMeshDef build(const std::vector<V3>& childOffsets = {}) const;
    // Largest distance of a vertex from the origin, in metres.
    double extent() const;

private:
    struct Corner {
        V3 p;
        double s = 0, t = 0;
    };
    struct Face {
        uint32_t mat = 0;
        Corner c[3];
        V3 n;
    };
    void addFace(V3 a, V3 b, V3 c, uint32_t mat);
    std::string name_;
    std::vector<datakit::ModelMaterialDef> materials_;
    std::vector<Face> faces_;
};

// A package of variants, each a list of built meshes.
datakit::ModelPackageDef package(std::vector<datakit::ModelVariantDef> variants);

}  // namespace demodata
