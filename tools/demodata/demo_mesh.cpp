/*
 * Breaks solids down into flat-shaded triangles and later converts them into one mesh record.
 * Closed solids (loft, prism, box, tube) send their triangles through tri, which picks the winding
 * from an interior point, while sheets go straight to addFace in both windings. Faces hold a
 * material index, so a material is registered before the solids that use it. Geometry stays in
 * metres as doubles until build scales it to fixed point, and build changes nothing in the
 * builder.
 */
#include "demodata/demo_mesh.h"

#include <algorithm>
#include <cmath>

namespace demodata {

namespace {

constexpr double kMetresPerWu = 4.8768;

V3 cross(V3 a, V3 b) {
    return {a.f * b.u - a.u * b.f, a.u * b.r - a.r * b.u, a.r * b.f - a.f * b.r};
}
double dot(V3 a, V3 b) {
    return a.r * b.r + a.f * b.f + a.u * b.u;
}
double length(V3 a) {
    return std::sqrt(dot(a, a));
}

// Builder axes to file axes: x = right, y = -forward (the nose at -y), z = up. The reader turns
// file x into the model frame's -x, and the model frame's +x is the aircraft's left once placed
// (its columns are forward x up, up, -forward), so file +x is the right wing.
std::array<int32_t, 3> toFile(V3 p) {
    // Metres are divided down to wu before the fixed-point step: a point 9.7536 m to the right
    // gives file x = 2 wu. Negating forward here has to be matched by the normals in build.
    return {datakit::fixedWu(p.r / kMetresPerWu), datakit::fixedWu(-p.f / kMetresPerWu),
            datakit::fixedWu(p.u / kMetresPerWu)};
}

// Each field compared here keeps two materials apart; leaving one out would let material() hand
// the same index to materials that differ in it.
bool sameMaterial(const datakit::ModelMaterialDef& a, const datakit::ModelMaterialDef& b) {
    return a.texture == b.texture && a.flags == b.flags && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && a.modeByte == b.modeByte && a.frameCount == b.frameCount &&
           a.animation == b.animation;
}

}  // namespace

V3 operator+(V3 a, V3 b) {
    return {a.r + b.r, a.f + b.f, a.u + b.u};
}
V3 operator-(V3 a, V3 b) {
    return {a.r - b.r, a.f - b.f, a.u - b.u};
}
V3 operator*(V3 a, double k) {
    return {a.r * k, a.f * k, a.u * k};
}

datakit::ModelMaterialDef plain(uint8_t r, uint8_t g, uint8_t b, bool unlit) {
    datakit::ModelMaterialDef m;
    m.red = r;
    m.green = g;
    m.blue = b;
    m.flags = unlit ? 0x80 : 0;
    return m;
}

datakit::ModelMaterialDef textured(const std::string& picture, bool alphaTested) {
    datakit::ModelMaterialDef m;
    m.texture = picture;
    m.red = m.green = m.blue = 255;
    m.modeByte = alphaTested ? 0x10 : 0;
    return m;
}

datakit::ModelMaterialDef modulating(const std::string& picture) {
    datakit::ModelMaterialDef m = textured(picture);
    m.modeByte = 0x80;
    return m;
}

// Describes the first frame alone. The caller adds the others directly behind it with
// appendMaterial, because material() could answer with an earlier equal entry and break the run of
// frames.
datakit::ModelMaterialDef animated(const std::string& firstPicture, uint8_t frames,
                                   bool alphaTested) {
    datakit::ModelMaterialDef m = textured(firstPicture, alphaTested);
    m.frameCount = frames;
    m.animation = 0;
    return m;
}

uint32_t MeshBuilder::material(const datakit::ModelMaterialDef& m) {
    // Entries are never removed or moved, so an index handed out earlier stays valid. Where
    // appendMaterial has added duplicates, the first match wins.
    for (size_t i = 0; i < materials_.size(); ++i)
        if (sameMaterial(materials_[i], m))
            return static_cast<uint32_t>(i);
    materials_.push_back(m);
    return static_cast<uint32_t>(materials_.size() - 1);
}

void MeshBuilder::addFace(V3 a, V3 b, V3 c, uint32_t mat) {
    Face face;
    face.mat = mat;
    face.c[0].p = a;
    face.c[1].p = b;
    face.c[2].p = c;
    const V3 n = cross(b - a, c - a);
    const double len = length(n);
    // The cross product's length is twice the triangle's area. Slivers are dropped before the
    // division below, and loft relies on this: at a section shrunk to a point, one triangle of
    // each side pair collapses and disappears while the other forms the tip.
    if (len < 1e-12)
        return;
    face.n = n * (1.0 / len);
    faces_.push_back(face);
}

void MeshBuilder::tri(V3 a, V3 b, V3 c, uint32_t mat, V3 inside) {
    const V3 n = cross(b - a, c - a);
    const V3 centre = (a + b + c) * (1.0 / 3);
    // The normal must point the same way as the line from the inside point to the triangle's
    // centre. With inside at the origin, (0,0,1), (0,1,1), (1,0,1) gives a normal of (0,0,-1)
    // against a centre at u = 1, so b and c are swapped.
    if (dot(n, centre - inside) < 0)
        addFace(a, c, b, mat);
    else
        addFace(a, b, c, mat);
}

void MeshBuilder::sheet(V3 a, V3 b, V3 c, uint32_t mat) {
    addFace(a, b, c, mat);
    addFace(a, c, b, mat);
}

void MeshBuilder::quadSheet(V3 a, V3 b, V3 c, V3 d, uint32_t mat) {
    // The corners must run in order round the quad, since it is split along the a-c diagonal; the
    // result is four faces.
    sheet(a, b, c, mat);
    sheet(a, c, d, mat);
}

void MeshBuilder::loft(const std::vector<Section>& sections, uint32_t mat) {
    if (sections.size() < 2)
        return;
    auto ring = [](const Section& s) {
        // Eight corners in ring order, with the bevels at 0.45 of the half size: a half width of 2
        // m puts the top edge's ends 0.9 m either side of the centre. Corner k lines up with
        // corner k of the next section, which is what lets the walls be joined by index.
        static const double kr[8] = {1, 0.45, -0.45, -1, -1, -0.45, 0.45, 1};
        static const double ku[8] = {0.45, 1, 1, 0.45, -0.45, -1, -1, -0.45};
        std::array<V3, 8> p;
        for (size_t k = 0; k < 8; ++k)
            p[k] = {s.r + kr[k] * s.halfWidth, s.f, s.u + ku[k] * s.halfHeight};
        return p;
    };
    for (size_t i = 0; i + 1 < sections.size(); ++i) {
        const auto a = ring(sections[i]), b = ring(sections[i + 1]);
        // A separate inside point for each pair of sections keeps the winding right when the loft
        // bends or shifts sideways along its length.
        const V3 inside = {(sections[i].r + sections[i + 1].r) / 2,
                           (sections[i].f + sections[i + 1].f) / 2,
                           (sections[i].u + sections[i + 1].u) / 2};
        for (size_t k = 0; k < 8; ++k) {
            const size_t n = (k + 1) % 8;
            tri(a[k], a[n], b[n], mat, inside);
            tri(a[k], b[n], b[k], mat, inside);
        }
    }
    const Section& first = sections.front();
    const Section& last = sections.back();
    const V3 middle = {(first.r + last.r) / 2, (first.f + last.f) / 2, (first.u + last.u) / 2};
    for (const Section* s : {&first, &last}) {
        // A pointed end has no area to close. An end flat in just one direction passes this test,
        // but its collinear triangles are dropped by addFace.
        if (s->halfWidth <= 0 && s->halfHeight <= 0)
            continue;
        const auto p = ring(*s);
        for (size_t k = 1; k + 1 < 8; ++k)
            tri(p[0], p[k], p[k + 1], mat, middle);
    }
}

void MeshBuilder::prism(const std::vector<V3>& polygon, V3 depth, uint32_t mat) {
    if (polygon.size() < 3)
        return;
    V3 centre;
    for (const V3& p : polygon)
        centre = centre + p;
    centre = centre * (1.0 / static_cast<double>(polygon.size()));
    const V3 h = depth * 0.5;
    const size_t n = polygon.size();
    // Both ends are fans from corner 0, which covers the polygon correctly only if it is convex.
    // The polygon itself is the mid-plane, half the depth lying on each side.
    for (size_t k = 1; k + 1 < n; ++k) {
        tri(polygon[0] + h, polygon[k] + h, polygon[k + 1] + h, mat, centre);
        tri(polygon[0] - h, polygon[k] - h, polygon[k + 1] - h, mat, centre);
    }
    for (size_t k = 0; k < n; ++k) {
        const V3 a = polygon[k], b = polygon[(k + 1) % n];
        tri(a - h, b - h, b + h, mat, centre);
        tri(a - h, b + h, a + h, mat, centre);
    }
}

void MeshBuilder::box(V3 c, V3 half, uint32_t mat) {
    // The rectangle lies at the centre's height and is swept by twice half.u, so the box spans c.u
    // - half.u to c.u + half.u.
    prism({{c.r - half.r, c.f - half.f, c.u},
           {c.r + half.r, c.f - half.f, c.u},
           {c.r + half.r, c.f + half.f, c.u},
           {c.r - half.r, c.f + half.f, c.u}},
          {0, 0, 2 * half.u}, mat);
}

void MeshBuilder::tube(V3 a, V3 b, double ra, double rb, int sides, uint32_t mat) {
    const V3 axis = b - a;
    const double len = length(axis);
    if (len < 1e-9 || sides < 3)
        return;
    const V3 d = axis * (1.0 / len);
    // The helper must not run nearly parallel to the axis, or the cross product would shrink
    // towards zero and the next division would blow up. A vertical tube therefore takes the right
    // axis instead of up.
    const V3 helper = std::abs(d.u) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
    V3 x = cross(d, helper);
    x = x * (1.0 / length(x));
    const V3 y = cross(d, x);
    const V3 mid = (a + b) * 0.5;
    std::vector<V3> pa, pb;
    for (int k = 0; k < sides; ++k) {
        const double t = 6.283185307179586 * k / sides;
        const V3 off = x * std::cos(t) + y * std::sin(t);
        pa.push_back(a + off * ra);
        pb.push_back(b + off * rb);
    }
    for (int k = 0; k < sides; ++k) {
        const auto n = static_cast<size_t>((k + 1) % sides), i = static_cast<size_t>(k);
        tri(pa[i], pa[n], pb[n], mat, mid);
        tri(pa[i], pb[n], pb[i], mat, mid);
    }
    for (size_t k = 1; k + 1 < pa.size(); ++k) {
        // A zero radius makes that end a cone's tip, which needs no cap.
        if (ra > 0)
            tri(pa[0], pa[k], pa[k + 1], mat, mid);
        if (rb > 0)
            tri(pb[0], pb[k], pb[k + 1], mat, mid);
    }
}

double MeshBuilder::extent() const {
    // Measured from the origin, not from the mesh's middle, so an off-centre mesh gets a larger
    // radius. Without faces the result is 0.
    double e = 0;
    for (const Face& f : faces_)
        for (const Corner& c : f.c)
            e = std::max(e, length(c.p));
    return e;
}

datakit::ModelMeshDef MeshBuilder::build(const std::vector<V3>& childOffsets) const {
    datakit::ModelMeshDef mesh;
    mesh.name = name_;
    mesh.materials = materials_;
    if (mesh.materials.empty())
        mesh.materials.push_back(plain(200, 200, 200));
    V3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const Face& f : faces_) {
        for (const Corner& c : f.c) {
            lo = {std::min(lo.r, c.p.r), std::min(lo.f, c.p.f), std::min(lo.u, c.p.u)};
            hi = {std::max(hi.r, c.p.r), std::max(hi.f, c.p.f), std::max(hi.u, c.p.u)};
        }
    }
    // The floor of 1e-6 keeps the picture coordinates from dividing by zero on a flat mesh, and
    // also covers a mesh without faces, whose bounds are still inverted.
    const V3 size = {std::max(hi.r - lo.r, 1e-6), std::max(hi.f - lo.f, 1e-6),
                     std::max(hi.u - lo.u, 1e-6)};
    for (const Face& f : faces_) {
        // Nothing is shared between faces: each gets one normal and three vertices of its own,
        // because picture coordinates can differ at a common corner. A box becomes 12 faces, 12
        // normals and 36 vertices.
        const auto ni = static_cast<uint32_t>(mesh.normals.size());
        mesh.normals.push_back({static_cast<int32_t>(std::lround(f.n.r * 32767)),
                                static_cast<int32_t>(std::lround(-f.n.f * 32767)),
                                static_cast<int32_t>(std::lround(f.n.u * 32767))});
        datakit::ModelFaceDef face;
        face.material = f.mat;
        // Pictures are laid on by planar projection along the face's main axis.
        const double ar = std::abs(f.n.r), af = std::abs(f.n.f), au = std::abs(f.n.u);
        for (size_t k = 0; k < 3; ++k) {
            const V3 p = f.c[k].p;
            double s = 0, t = 0;
            // Ties go to the up axis, then to right. Coordinates span the whole mesh, not the
            // single face, so one picture stretches across all faces sharing a projection: in a
            // mesh from r = -2 to 2, a top vertex at r = 1 gets s = 0.75, and t is 0 at the
            // foremost point.
            if (au >= ar && au >= af) {
                s = (p.r - lo.r) / size.r;
                t = (hi.f - p.f) / size.f;
            } else if (ar >= af) {
                s = (hi.f - p.f) / size.f;
                t = (hi.u - p.u) / size.u;
            } else {
                s = (p.r - lo.r) / size.r;
                t = (hi.u - p.u) / size.u;
            }
            const auto file = toFile(p);
            face.vertex[k] = static_cast<uint32_t>(mesh.vertices.size());
            face.normal[k] = ni;
            mesh.vertices.push_back(
                {file[0], file[1], file[2], datakit::fixedWu(s), datakit::fixedWu(t)});
        }
        mesh.faces.push_back(face);
    }
    for (const V3& c : childOffsets)
        mesh.childOffsets.push_back(toFile(c));
    mesh.radius = datakit::fixedWu(extent() / kMetresPerWu);
    return mesh;
}

datakit::ModelPackageDef package(std::vector<datakit::ModelVariantDef> variants) {
    datakit::ModelPackageDef p;
    p.variants = std::move(variants);
    return p;
}

}  // namespace demodata
