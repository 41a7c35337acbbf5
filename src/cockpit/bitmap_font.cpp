/*
 * Cuts a font picture into glyphs and maps character codes to them. The row with the most marker
 * pixels becomes the marker row: its runs give the glyphs' columns and widths, and the rows above
 * it are the glyph pixels. Loading decodes, cuts, then copies the character map that glyphFor
 * reads.
 */
#include "cockpit/bitmap_font.h"

#include <algorithm>

#include "data/legacy_image.h"
#include "data/resource_archive.h"

namespace vtr {

namespace {

constexpr uint8_t kMarker = 1;

// Appends the maximal runs of marker pixels of one row that start at or right of fromX.
void addRuns(std::span<const uint8_t> row, int fromX, std::vector<BitmapFont::Glyph>& glyphs) {
    // A run counts by where it starts: the row 0 1 1 0 1 gives {1, 2} and {4, 1} for fromX 0, but
    // only {4, 1} for fromX 2.
    const int width = static_cast<int>(row.size());
    int x = 0;
    while (x < width) {
        if (row[static_cast<size_t>(x)] != kMarker) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < width && row[static_cast<size_t>(x)] == kMarker)
            ++x;
        if (start >= fromX)
            glyphs.push_back({start, x - start});
    }
}

}  // namespace

bool BitmapFont::cut(const IndexedImage& picture) {
    if (picture.width <= 0 || picture.height <= 0)
        return false;
    const auto w = static_cast<size_t>(picture.width);
    const auto h = static_cast<size_t>(picture.height);
    if (picture.pixels.size() < w * h)
        return false;
    const std::span<const uint8_t> all(picture.pixels);
    auto row = [&](size_t y) { return all.subspan(y * w, w); };

    size_t markerRow = 0;
    std::ptrdiff_t most = -1;
    for (size_t y = 0; y < h; ++y) {
        const std::span<const uint8_t> r = row(y);
        const std::ptrdiff_t n = std::count(r.begin(), r.end(), kMarker);
        // Strictly greater, so the topmost of equal rows wins; a picture without markers stays at
        // row 0 and is refused below.
        if (n > most) {
            most = n;
            markerRow = y;
        }
    }
    if (markerRow == 0)
        return false;

    std::vector<Glyph> cutGlyphs;
    addRuns(row(markerRow), 0, cutGlyphs);
    if (markerRow + 1 < h) {
        const Glyph& last = cutGlyphs.back();  // the marker row holds at least one run
        // The sum is computed before the call, so addRuns may grow the vector that last refers to.
        addRuns(row(markerRow + 1), last.x + last.w, cutGlyphs);
    }

    // Members change only after every check has passed, so a failed cut leaves the font as it was.
    width = picture.width;
    height = static_cast<int>(markerRow);
    pixels.assign(picture.pixels.begin(),
                  picture.pixels.begin() + static_cast<std::ptrdiff_t>(markerRow * w));
    glyphs = std::move(cutGlyphs);
    return true;
}

bool BitmapFont::loadFromArchive(const ResourceArchive& archive, std::string_view fileName,
                                 const LegacyImage& image) {
    const MemberView member = archive.find(fileName);
    if (!member)
        return false;
    IndexedImage picture;
    if (!decodeBmp(member.span(), picture))
        return false;
    if (!cut(picture))
        return false;
    const std::vector<uint8_t> map = image.bytesAt(kCharMapOffset, charMap.size());
    std::copy(map.begin(), map.end(), charMap.begin());
    return true;
}

int BitmapFont::glyphFor(uint8_t code) const {
    if (code >= 'a' && code <= 'z')
        code = static_cast<uint8_t>(code - 'a' + 'A');
    const int g = charMap[code];
    // Gives 0 even for a font without glyphs, so a caller must test for that before indexing.
    return g < static_cast<int>(glyphs.size()) ? g : 0;
}

}  // namespace vtr
