// Small packages and archives for the model tests, all made by the datakit writers.
#pragma once

#include <string>
#include <vector>

#include "data/indexed_image.h"
#include "data/resource_archive.h"
#include "datakit/archive_writer.h"
#include "datakit/model_writer.h"
#include "datakit/picture_writer.h"

namespace modeltest {

// A mesh of one triangle per listed material index, vertices (1,2,3), (4,5,6), (7,8,9) wu.
inline datakit::ModelMeshDef triangleMesh(const std::string& name,
                                          std::vector<datakit::ModelMaterialDef> materials,
                                          std::vector<uint32_t> faceMaterials) {
    datakit::ModelMeshDef mesh;
    mesh.name = name;
    mesh.materials = std::move(materials);
    using datakit::fixedWu;
    mesh.vertices = {{fixedWu(1), fixedWu(2), fixedWu(3), fixedWu(0.25), fixedWu(0.5)},
                     {fixedWu(4), fixedWu(5), fixedWu(6), fixedWu(1), 0},
                     {fixedWu(7), fixedWu(8), fixedWu(9), 0, fixedWu(1)}};
    mesh.normals = {{0, 0, 32768}};
    for (uint32_t m : faceMaterials)
        mesh.faces.push_back({m, {0, 1, 2}, {0, 0, 0}});
    return mesh;
}

inline datakit::ModelMaterialDef colour(uint8_t r, uint8_t g, uint8_t b) {
    datakit::ModelMaterialDef m;
    m.red = r;
    m.green = g;
    m.blue = b;
    return m;
}

inline datakit::ModelMaterialDef textured(const std::string& picture, uint8_t modeByte = 0) {
    datakit::ModelMaterialDef m;
    m.texture = picture;
    m.modeByte = modeByte;
    return m;
}

// A w×h picture whose index is (x + y) % 4, palette entry i = (10·i, 20·i, 30·i).
inline vtr::IndexedImage stripes(int w, int h) {
    vtr::IndexedImage image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.pixels.push_back(static_cast<uint8_t>((x + y) % 4));
    }
    for (int i = 0; i < 256; ++i) {
        image.palette[i * 3] = static_cast<uint8_t>(10 * i);
        image.palette[i * 3 + 1] = static_cast<uint8_t>(20 * i);
        image.palette[i * 3 + 2] = static_cast<uint8_t>(30 * i);
    }
    return image;
}

inline bool openArchive(datakit::ArchiveWriter& writer, vtr::ResourceArchive& archive) {
    return archive.openBytes(writer.build());
}

}  // namespace modeltest
