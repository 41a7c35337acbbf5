/*
 * Reads a mission's terrain from the archive, turns it into textures and a grid mesh, and draws
 * the copies of the map that are visible from the eye. The calls go in the order load, upload,
 * draw: load works on the CPU side only and marks the terrain as not uploaded, upload fills the GL
 * objects, and drawing does nothing until that is done. GL names are kept in gl_ and reused, so a
 * later mission replaces the texture contents and shares the same mesh. rebuildTileArray can also
 * run alone to change the tile smoothing without reading the files again.
 */
#include "render/terrain_map.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "data/indexed_image.h"
#include "data/resource_archive.h"
#include "render/programs.h"
#include "render/terrain_files.h"
#include "render/texture_anisotropy.h"

// GL 1.1 and extension names the shared GL header does not declare yet.
extern "C" void VTR_GLAPI glFrontFace(GLenum mode);

namespace vtr {

namespace {

constexpr GLenum kGlCw = 0x0900;
constexpr GLenum kGlCcw = 0x0901;
constexpr GLint kAnisotropy = 8;

// Acts on the texture currently bound to the target. Clamping keeps linear filtering at one edge
// from mixing in texels of the opposite edge.
void setSampling(GLenum target, GLint minFilter, GLint magFilter) {
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// Creates the texture on first use and afterwards replaces its image under the same name. The
// caller sets the unpack alignment beforehand and unbinds the texture afterwards.
void upload2d(GLuint& name, GLint internalFormat, int width, int height, GLenum format,
              const uint8_t* pixels, GLint filter) {
    if (name == 0)
        glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, format, GL_UNSIGNED_BYTE,
                 pixels);
    setSampling(GL_TEXTURE_2D, filter, filter);
}

// One multi-draw where the driver has it (GL 1.4), else one draw per range.
void drawIndexRanges(const GlFunctions& gl, const std::vector<TerrainIndexRange>& ranges) {
    // The vertex array with its index buffer must be bound by now, since the offsets below point
    // into that buffer.
    if (ranges.empty())
        return;
    std::vector<GLsizei> counts(ranges.size());
    std::vector<const void*> offsets(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i) {
        counts[i] = static_cast<GLsizei>(ranges[i].count);
        // GL takes a byte offset in the form of a pointer here: a range starting at index 6 begins
        // at byte 24, with four bytes per index.
        offsets[i] = reinterpret_cast<const void*>(size_t{ranges[i].first} * sizeof(uint32_t));
    }
    if (gl.glMultiDrawElements) {
        gl.glMultiDrawElements(GL_TRIANGLES, counts.data(), GL_UNSIGNED_INT, offsets.data(),
                               static_cast<GLsizei>(ranges.size()));
        return;
    }
    for (size_t i = 0; i < ranges.size(); ++i)
        glDrawElements(GL_TRIANGLES, counts[i], GL_UNSIGNED_INT, offsets[i]);
}

}  // namespace

TerrainCopyEye terrainCopyEye(double eyeX, double eyeZ, TerrainCopy copy) {
    // The shader places a grid point at aPos · uMapSize − uEye in float. With the eye on a
    // 1/32 m grid and the copies a whole float map size apart, every term is exact near the
    // map's edges (the float spacing there is 1/32 m), so the last column of one copy and the
    // first of the next land on the same bits and the ground has no cracks along the seam.
    // Rounding each copy's eye separately would leave them up to a float step apart.
    const double size = static_cast<double>(TerrainMap::kMapSizeMetres);
    // An eye at 100.02 becomes 3200.64 steps, rounds to 3201 and comes back as 100.03125. The
    // rounding is done in double, before the copy's offset is taken off.
    const double x = std::round(eyeX * 32.0) / 32.0;
    const double z = std::round(eyeZ * 32.0) / 32.0;
    // Moving the eye back by one map size moves the drawn copy forward by the same amount: with dx
    // = 1, a grid point lands at aPos · size + size − x.
    return {static_cast<float>(x - copy.dx * size), static_cast<float>(z - copy.dz * size)};
}

int mostFrequentValue(std::span<const uint8_t> pixels) {
    std::array<size_t, 256> counts{};
    for (const uint8_t v : pixels)
        ++counts[v];
    int best = 0;
    for (int v = 1; v < 256; ++v) {
        // The strict comparison lets the smaller value win a tie: {3, 3, 7, 7} gives 3. An empty
        // picture gives 0.
        if (counts[static_cast<size_t>(v)] > counts[static_cast<size_t>(best)])
            best = v;
    }
    return best;
}

bool readTerrainFiles(const ResourceArchive& archive, int set, const std::string& missionName,
                      TerrainFiles& out, std::string& error) {
    const std::string missingTerrain = "Missing terrain data: " + missionName;
    const MemberView bin = archive.find(TerrainTileSet::fileName(set));
    const MemberView ref = archive.find(TerrainCellMap::fileName(missionName));
    if (!bin || !ref || ref.size < TerrainCellMap::kMinimumSize) {
        error = missingTerrain;
        return false;
    }
    // A tile set too short for its palette or with a tile past its end counts as missing too.
    TerrainFiles files;
    if (!files.tiles.decode(bin.span()) || !files.cells.decode(ref.span())) {
        error = missingTerrain;
        return false;
    }
    // load writes its own message into error, so none is set here.
    if (!files.heights.load(archive, set, error))
        return false;
    const std::string shadingName = terrainShadingFileName(set);
    IndexedImage& shading = files.shading;
    // The upload hands GL the width and height along with a bare pointer, so the pixel count must
    // match them or GL would read past the end of the data.
    if (!loadPcx(archive, shadingName, shading) || shading.width < 1 || shading.height < 1 ||
        shading.pixels.size() !=
            static_cast<size_t>(shading.width) * static_cast<size_t>(shading.height)) {
        error = "Missing " + shadingName;
        return false;
    }
    // out is written only once every file has passed, so a failed read leaves the caller's data as
    // it was.
    out = std::move(files);
    return true;
}

bool TerrainMap::load(const ResourceArchive& archive, int set, const std::string& missionName,
                      const TerrainLoadOptions& options, std::string& error) {
    TerrainFiles files;
    // No member has been touched yet: when reading fails, the terrain loaded earlier stays whole
    // and can still be drawn.
    if (!readTerrainFiles(archive, set, missionName, files, error))
        return false;

    TerrainTilePictures replacements;
    std::array<int, TerrainTileSet::kTileCount> sizes{};
    for (int t = 0; t < TerrainTileSet::kTileCount; ++t) {
        const size_t i = static_cast<size_t>(t);
        // Exporting comes before reading, so a tile written in this step can be picked up at once
        // as its own replacement.
        if (options.exportTiles)
            exportTerrainTile(options.texturesFolder, set, t, files.tiles.tiles[i]);
        // A replacement counts only if it is square, so its width alone describes its size; 0
        // marks a tile without one.
        if (readReplacementTile(options.texturesFolder, set, t, replacements[i]))
            sizes[i] = replacements[i].width;
    }

    set_ = set;
    smooth_ = options.smoothTextures;
    tileSet_ = std::move(files.tiles);
    replacements_ = std::move(replacements);
    replacementSizes_ = sizes;
    cellMap_ = std::move(files.cells);
    heights_ = std::move(files.heights);
    shading_ = std::move(files.shading.pixels);
    shadingWidth_ = files.shading.width;
    shadingHeight_ = files.shading.height;
    // Has to follow the move into shading_, whose pixels it counts.
    shadingNorm_ = static_cast<float>(mostFrequentValue(shading_));
    // The textures and chunk heights still belong to the previous terrain, so drawing stops until
    // upload has replaced them.
    uploaded_ = false;
    return true;
}

TerrainTileLayers TerrainMap::tileLayers(bool smooth) const {
    return buildTerrainTileLayers(tileSet_.tiles, replacements_, smooth);
}

void TerrainMap::rebuildTileArray(const GlFunctions& gl, bool smooth) {
    if (!loaded())
        return;
    // Remembered so that a later upload builds the tiles with the same choice.
    smooth_ = smooth;
    const TerrainTileLayers layers = tileLayers(smooth);
    layerSize_ = layers.size;
    if (gl_.tileArray == 0)
        glGenTextures(1, &gl_.tileArray);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D_ARRAY, gl_.tileArray);
    // The whole storage is specified anew, because the layer size can differ from that of the
    // previous build.
    gl.glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, layers.size, layers.size,
                    TerrainTileSet::kTileCount, 0, GL_RGBA, GL_UNSIGNED_BYTE, layers.rgba.data());
    // The minifying filter set next reads the smaller levels, so they must be made again from each
    // new base image.
    gl.glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
    setSampling(GL_TEXTURE_2D_ARRAY, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    setTextureDetail(GL_TEXTURE_2D_ARRAY, lowDetail_, kAnisotropy, layers.size, layers.size);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void TerrainMap::upload(const GlFunctions& gl) {
    if (!loaded())
        return;
    rebuildTileArray(gl, smooth_);

    // The rows are packed without padding. At the default alignment of 4, a one-byte picture 5
    // texels wide would be read in steps of 8 bytes and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // An integer texture cannot be filtered linearly, and a blend of two tile numbers or flag sets
    // would mean nothing, hence the nearest filter.
    upload2d(gl_.cellMap, GL_RG8UI, TerrainCellMap::kCells, TerrainCellMap::kCells, GL_RG_INTEGER,
             cellMap_.texels.data(), GL_NEAREST);
    // R8 texels are read as 0 to 1, so a height byte of 51 arrives as 0.2.
    upload2d(gl_.heights, GL_R8, sim::HeightField::kSize, sim::HeightField::kSize, GL_RED,
             heights_.samples().data(), GL_LINEAR);
    upload2d(gl_.shading, GL_R8, shadingWidth_, shadingHeight_, GL_RED, shading_.data(), GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Must come from the same samples as the height texture: drawCopy selects chunks by these
    // ranges, and stale ones could drop ground that is in view.
    chunkHeights_ = TerrainChunks::heightRanges(heights_.samples());

    // The grid never changes between terrains: one set of buffers serves every mission.
    if (gl_.vertexArray == 0) {
        const TerrainGridMesh mesh = TerrainGridMesh::build();
        gl.glGenVertexArrays(1, &gl_.vertexArray);
        gl.glBindVertexArray(gl_.vertexArray);
        gl.glGenBuffers(1, &gl_.vertexBuffer);
        gl.glBindBuffer(GL_ARRAY_BUFFER, gl_.vertexBuffer);
        gl.glBufferData(GL_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(mesh.positions.size() * sizeof(float)),
                        mesh.positions.data(), GL_STATIC_DRAW);
        gl.glEnableVertexAttribArray(0);
        // Two floats per vertex, 8 bytes apart. The call ties the attribute to the buffer bound to
        // GL_ARRAY_BUFFER at this moment.
        gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        gl.glGenBuffers(1, &gl_.indexBuffer);
        // The vertex array stores this binding, so it must be made while the array is bound;
        // drawing then needs only the vertex array.
        gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_.indexBuffer);
        gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                        mesh.indices.data(), GL_STATIC_DRAW);
        // The vertex array is released first and keeps its index buffer.
        gl.glBindVertexArray(0);
        gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl_.indexCount = static_cast<GLsizei>(mesh.indices.size());
    }
    uploaded_ = true;
}

void TerrainMap::draw(const GlFunctions& gl, const ShaderProgram& program,
                      const TerrainDrawParams& params) const {
    // Each copy is the same mesh and textures seen from a shifted eye.
    for (const TerrainCopy copy : visibleTerrainCopies(params.eyeX, params.eyeZ))
        drawCopy(gl, program, params, copy);
}

void TerrainMap::drawCopy(const GlFunctions& gl, const ShaderProgram& program,
                          const TerrainDrawParams& params, TerrainCopy copy) const {
    if (!uploaded_ || program.program == 0)
        return;
    // The enum value serves as an index into the program's uniform list, so the names it was built
    // with must stand in the order of TerrainUniform.
    auto u = [&](TerrainUniform which) { return program.uniform(static_cast<size_t>(which)); };
    gl.glUseProgram(program.program);
    gl.glUniformMatrix4fv(u(kTerrainVP), 1, GL_FALSE, params.viewProjection.data());
    const TerrainCopyEye eye = terrainCopyEye(params.eyeX, params.eyeZ, copy);
    gl.glUniform3f(u(kTerrainEye), eye.x, static_cast<float>(params.eyeY), eye.z);
    gl.glUniform1f(u(kTerrainHMax), kMaxHeightMetres);
    gl.glUniform1f(u(kTerrainMapSize), kMapSizeMetres);
    // A picture whose commonest value is 0 would divide by zero in the shader.
    gl.glUniform1f(u(kTerrainShadowNorm), std::max(shadingNorm_, 1.0f));
    gl.glUniform1f(u(kTerrainFog), params.fog);
    gl.glUniform3f(u(kTerrainSky), params.sky[0], params.sky[1], params.sky[2]);
    // GL_TRUE has GL transpose the matrix, which is stored row by row; the view-projection above
    // goes in untransposed.
    gl.glUniformMatrix3fv(u(kTerrainTodM), 1, GL_TRUE, params.todMatrix.data());
    gl.glUniform3f(u(kTerrainTodC), params.todOffset[0], params.todOffset[1], params.todOffset[2]);
    // These four unit numbers must agree with the texture bindings below.
    gl.glUniform1i(u(kTerrainTiles), 0);
    gl.glUniform1i(u(kTerrainMapTex), 1);
    gl.glUniform1i(u(kTerrainDepth), 2);
    gl.glUniform1i(u(kTerrainShadow), 3);

    gl.glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, gl_.tileArray);
    gl.glActiveTexture(GL_TEXTURE0 + 1);
    glBindTexture(GL_TEXTURE_2D, gl_.cellMap);
    gl.glActiveTexture(GL_TEXTURE0 + 2);
    glBindTexture(GL_TEXTURE_2D, gl_.heights);
    gl.glActiveTexture(GL_TEXTURE0 + 3);
    glBindTexture(GL_TEXTURE_2D, gl_.shading);

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The grid's upper side is wound clockwise for this view, so the front face is switched for
    // the terrain alone and set back after drawing.
    glFrontFace(kGlCw);
    gl.glBindVertexArray(gl_.vertexArray);
    // The chunks are tested with the same shifted eye that the shader received, so the selection
    // fits this copy and not the central map.
    const TerrainChunkSet chunks =
        visibleTerrainChunks(params.viewProjection, eye.x, static_cast<float>(params.eyeY), eye.z,
                             kMapSizeMetres, kMaxHeightMetres, chunkHeights_);
    drawIndexRanges(gl, terrainIndexRanges(chunks));
    gl.glBindVertexArray(0);
    glFrontFace(kGlCcw);
    glDisable(GL_CULL_FACE);
    // Later glBindTexture calls act on the active unit, so unit 0 is made current again.
    gl.glActiveTexture(GL_TEXTURE0);
}

}  // namespace vtr
