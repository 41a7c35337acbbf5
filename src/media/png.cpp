/*
 * Reads PNG files and 24- or 32-bit BMP files into RGBA bytes, and writes RGBA bytes as PNG. A PNG
 * passes from its chunks to one compressed stream, then to filtered rows, then to pixels; the
 * filters refer to the row above, so rows are handled from the top down. Both decoders fill a
 * local image and move it to the caller only on success. Writing builds the whole file in memory
 * with uncompressed blocks before anything touches the disk.
 */
#include "media/png.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "data/byte_reader.h"
#include "data/file_bytes.h"
#include "media/inflate.h"

namespace vtr {

namespace {

constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// Holds for both formats and for writing. At this limit an RGBA picture takes 2^30 bytes, so sides
// and sizes stay well within their types.
constexpr int kMaxSide = 16384;
constexpr uint64_t kMaxFileSize = 0x10000000;

// Going through char8_t marks the bytes as UTF-8; a plain char string would be taken in the
// platform's own encoding, which on Windows may differ.
std::filesystem::path toPath(const std::string& utf8) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

// A temporary name of this write's own: two writers of one picture (threads, or two copies of
// the program) must not write into one temporary file and rename a mix of both into place. The
// counter tells this process's writes apart, the random part those of other processes.
std::string temporarySuffix() {
    // A function-local static, so the seed is made once per process even when several threads
    // arrive together.
    static const uint64_t seed = [] {
        uint64_t s =
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        try {
            std::random_device device;
            s ^= (uint64_t{device()} << 32) ^ device();
        } catch (...) {
            // No system source: the clock alone.
        }
        return s;
    }();
    static std::atomic<uint64_t> counter{0};
    // Relaxed order is enough, since only the uniqueness of the number matters. It also stands in
    // the name itself, so two calls in one process differ even if their mixed parts agree.
    const uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
    // The time of the call too: a forked child starts with its parent's seed and counter.
    const uint64_t now =
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::mt19937_64 mix(seed ^ (n * 0x9E3779B97F4A7C15ull) ^ (now << 17));
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%llu-%016llx", static_cast<unsigned long long>(n),
                  static_cast<unsigned long long>(mix()));
    return suffix;
}

// PNG stores its integers with the high byte first. The caller guarantees four readable bytes.
uint32_t readU32BE(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void putU32BE(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Entry n is the CRC-32 remainder of the single byte n, worked out bit by bit from the low end.
// For 128, seven shifts leave 1 and the eighth step gives 0xEDB88320.
const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t crc32(const uint8_t* data, size_t size) {
    const auto& table = crcTable();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The low half is 1 plus the sum of the bytes, the high half the sum of all those running sums.
// The single byte 0x61 gives 0x00620062, and empty data gives 1.
uint32_t adler32(std::span<const uint8_t> data) {
    uint32_t a = 1, b = 0;
    size_t i = 0;
    while (i < data.size()) {
        // 5552 bytes is the longest run whose sums cannot overflow before the reduction.
        const size_t run = std::min<size_t>(5552, data.size() - i);
        for (size_t k = 0; k < run; ++k) {
            a += data[i + k];
            b += a;
        }
        a %= 65521u;
        b %= 65521u;
        i += run;
    }
    return (b << 16) | a;
}

// The standard's predictor, written so that compilers pick conditional moves.
inline uint8_t paeth(int a, int b, int c) {
    // With the estimate p = a + b - c, these are the distances from p to a, b and c without
    // computing p. For a = 10, b = 20, c = 12 they are 8, 2 and 6, so b is returned. The strict
    // comparisons settle ties in the order a, b, c, which the format requires.
    int pa = b - c;
    int pb = a - c;
    int pc = std::abs(pa + pb);
    pa = std::abs(pa);
    pb = std::abs(pb);
    if (pb < pa) {
        pa = pb;
        a = b;
    }
    return static_cast<uint8_t>(pc < pa ? c : a);
}

// Undoes one row's filter from `in` into `row` (which may be the same place); prev is the
// unfiltered row above (zeros for the first).
template <size_t Bpp>
bool unfilterRowFixed(uint8_t filter, const uint8_t* in, uint8_t* row, const uint8_t* prev,
                      size_t length) {
    switch (filter) {
        case 0:
            if (in != row)
                std::memcpy(row, in, length);
            return true;
        case 1:
            // The first pixel has no left neighbour, which counts as zero. Working upwards is also
            // what lets `in` and `row` be the same place: in[i] is read before row[i] is written,
            // and only finished bytes are looked back at.
            for (size_t i = 0; i < Bpp && i < length; ++i)
                row[i] = in[i];
            for (size_t i = Bpp; i < length; ++i)
                row[i] = static_cast<uint8_t>(in[i] + row[i - Bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < length; ++i)
                row[i] = static_cast<uint8_t>(in[i] + prev[i]);
            return true;
        case 3:
            for (size_t i = 0; i < Bpp && i < length; ++i)
                row[i] = static_cast<uint8_t>(in[i] + (prev[i] >> 1));
            // The sum is formed as an int, so its carry survives the halving: 200 and 100 give
            // 150.
            for (size_t i = Bpp; i < length; ++i)
                row[i] = static_cast<uint8_t>(in[i] + ((row[i - Bpp] + prev[i]) >> 1));
            return true;
        case 4:
            // With left and upper left both zero the predictor always picks the byte above, so it
            // is added directly.
            for (size_t i = 0; i < Bpp && i < length; ++i)
                row[i] = static_cast<uint8_t>(in[i] + prev[i]);
            for (size_t i = Bpp; i < length; ++i)
                row[i] = static_cast<uint8_t>(in[i] + paeth(row[i - Bpp], prev[i], prev[i - Bpp]));
            return true;
        default:
            // Filter types above 4 do not exist; such a file is damaged.
            return false;
    }
}

// Turns the pixel size into a template argument, which gives the inner loops a constant distance
// to the left pixel. Sizes other than 1 to 3 run as 4; decodePng passes 1 to 4 only.
bool unfilterRow(uint8_t filter, const uint8_t* in, uint8_t* row, const uint8_t* prev,
                 size_t length, size_t bpp) {
    switch (bpp) {
        case 1:
            return unfilterRowFixed<1>(filter, in, row, prev, length);
        case 2:
            return unfilterRowFixed<2>(filter, in, row, prev, length);
        case 3:
            return unfilterRowFixed<3>(filter, in, row, prev, length);
        default:
            return unfilterRowFixed<4>(filter, in, row, prev, length);
    }
}

// Writes length, type, data and CRC. The length counts the data alone, while the CRC covers type
// and data. The start is kept as an index because the inserts may move the buffer.
void appendChunk(std::vector<uint8_t>& out, const char type[4], std::span<const uint8_t> data) {
    putU32BE(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putU32BE(out, crc32(out.data() + typeAt, 4 + data.size()));
}

}  // namespace

bool decodePng(std::span<const uint8_t> file, RgbaImage& out) {
    // 33 bytes are the signature and a complete IHDR chunk: 8 + 12 + 13.
    if (file.size() < 33 || std::memcmp(file.data(), kSignature.data(), kSignature.size()) != 0)
        return false;

    uint32_t width = 0, height = 0;
    uint8_t bitDepth = 0, colourType = 0, interlace = 0;
    bool haveHeader = false;
    std::span<const uint8_t> palette, trns;
    std::span<const uint8_t> singleIdat;
    std::vector<uint8_t> idat;
    int idatCount = 0;

    size_t at = 8;
    // Each chunk has 12 bytes around its data: length, type and CRC. `at` never passes the end of
    // the file, so the subtraction cannot wrap.
    while (file.size() - at >= 12) {
        const uint32_t length = readU32BE(file.data() + at);
        // A chunk cut off by the end of the file ends the walk; what was gathered before it is
        // still decoded if it suffices.
        if (length > file.size() - at - 12)
            break;
        const uint8_t* type = file.data() + at + 4;
        const std::span<const uint8_t> data = file.subspan(at + 8, length);
        at += 12 + static_cast<size_t>(length);
        if (std::memcmp(type, "IHDR", 4) == 0) {
            // `at` already stands behind this chunk, so skipping it cannot stall the loop.
            if (length < 13)
                continue;
            width = readU32BE(data.data());
            height = readU32BE(data.data() + 4);
            bitDepth = data[8];
            colourType = data[9];
            interlace = data[12];
            haveHeader = true;
        } else if (std::memcmp(type, "PLTE", 4) == 0) {
            // Palette and transparency stay views into `file`, so nothing is copied.
            palette = data;
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            trns = data;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            // Most files hold the stream in several chunks; a single one is used in place.
            if (idatCount == 0) {
                singleIdat = data;
            } else {
                // idatCount does not yet include this chunk: at 1, the earlier chunk is copied in
                // first so that the stream keeps its order.
                if (idatCount == 1)
                    idat.assign(singleIdat.begin(), singleIdat.end());
                idat.insert(idat.end(), data.begin(), data.end());
            }
            ++idatCount;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
    }
    const std::span<const uint8_t> stream =
        idatCount > 1 ? std::span<const uint8_t>(idat) : singleIdat;

    // Six bytes are the least a zlib wrapper takes: two of header and four of checksum.
    if (!haveHeader || bitDepth != 8 || interlace != 0 || width < 1 || width > kMaxSide ||
        height < 1 || height > kMaxSide || stream.size() < 6)
        return false;
    // Whole bytes per pixel, as samples are 8 bits; this is also how far back the row filters
    // look. A palette picture has one index byte.
    size_t bpp = 0;
    switch (colourType) {
        case 0:
            bpp = 1;
            break;
        case 2:
            bpp = 3;
            break;
        case 3:
            bpp = 1;
            break;
        case 4:
            bpp = 2;
            break;
        case 6:
            bpp = 4;
            break;
        default:
            return false;
    }

    const size_t rowBytes = width * bpp;
    // Every row is preceded by its filter byte: 100×50 in RGB is 50 × 301 = 15050 bytes.
    const size_t expected = static_cast<size_t>(height) * (1 + rowBytes);
    std::vector<uint8_t> raw;
    // The two zlib header bytes are skipped, as inflateRaw takes raw DEFLATE. The expected size is
    // also the output limit, so a stream giving more or less is refused.
    if (!inflateRaw(stream.subspan(2), expected, raw) || raw.size() < expected)
        return false;

    std::vector<uint8_t> zeros(rowBytes, 0);
    RgbaImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    // Starting from 255 makes pixels opaque wherever the code below writes no alpha.
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 255);
    const uint8_t* prev = zeros.data();
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = raw.data() + y * (1 + rowBytes);
        uint8_t* dst = image.rgba.data() + static_cast<size_t>(y) * width * 4;
        // RGBA rows are unfiltered straight into the picture; the others in place, then
        // expanded.
        uint8_t* row = colourType == 6 ? dst : line + 1;
        if (!unfilterRow(line[0], line + 1, row, prev, rowBytes, bpp))
            return false;
        // The filters need the unfiltered bytes of this row, not the expanded pixels. Neither
        // buffer is resized in the loop, so the pointer stays valid.
        prev = row;
        switch (colourType) {
            case 0:
                for (uint32_t x = 0; x < width; ++x)
                    dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = row[x];
                break;
            case 2:
                for (uint32_t x = 0; x < width; ++x)
                    std::memcpy(dst + 4 * x, row + 3 * x, 3);
                break;
            case 3: {
                const size_t entries = palette.size() / 3;
                for (uint32_t x = 0; x < width; ++x) {
                    const uint8_t i = row[x];
                    // An index past the palette leaves the pixel white, and one past the
                    // transparency list leaves it opaque.
                    if (i < entries)
                        std::memcpy(dst + 4 * x, palette.data() + 3 * i, 3);
                    if (i < trns.size())
                        dst[4 * x + 3] = trns[i];
                }
                break;
            }
            case 4:
                for (uint32_t x = 0; x < width; ++x) {
                    dst[4 * x] = dst[4 * x + 1] = dst[4 * x + 2] = row[2 * x];
                    dst[4 * x + 3] = row[2 * x + 1];
                }
                break;
            default:
                break;
        }
    }
    // This follows from the file's format, not from a scan of the pixels: an RGBA picture has it
    // set even when every alpha is 255.
    image.hasTransparency = colourType == 4 || colourType == 6 || !trns.empty();
    out = std::move(image);
    return true;
}

bool decodeTrueColourBmp(std::span<const uint8_t> file, RgbaImage& out) {
    // 54 bytes are the 14-byte file header and the 40-byte info header, which hold all the fields
    // read below.
    if (file.size() <= 53 || file[0] != 'B' || file[1] != 'M')
        return false;
    uint32_t dataOffset = 0, compression = 0;
    int32_t width = 0, storedHeight = 0;
    uint16_t bitsPerPixel = 0;
    if (!readU32LE(file, 10, dataOffset) || !readI32LE(file, 18, width) ||
        !readI32LE(file, 22, storedHeight) || !readU16LE(file, 28, bitsPerPixel) ||
        !readU32LE(file, 30, compression))
        return false;
    if ((bitsPerPixel != 24 && bitsPerPixel != 32) || (compression != 0 && compression != 3))
        return false;
    // Widened before negating, since the lowest int32_t value has no positive counterpart in 32
    // bits.
    const int64_t height = storedHeight < 0 ? -static_cast<int64_t>(storedHeight) : storedHeight;
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        return false;
    const size_t pixelBytes = bitsPerPixel / 8;
    // BMP rows are padded to multiples of 4 bytes: 5 pixels of 3 bytes take 16, not 15.
    const size_t stride = (static_cast<size_t>(width) * pixelBytes + 3) & ~size_t{3};
    const size_t h = static_cast<size_t>(height);
    // Dividing the bytes that are left avoids a product that could overflow; the stride is at
    // least 4 here.
    if (dataOffset > file.size() || (file.size() - dataOffset) / stride < h)
        return false;

    RgbaImage image;
    image.width = width;
    image.height = static_cast<int>(h);
    image.rgba.assign(static_cast<size_t>(width) * h * 4, 255);
    bool translucent = false;
    for (size_t y = 0; y < h; ++y) {
        // A positive height means the bottom row is stored first: with 10 rows, y = 0 reads stored
        // row 9. A negative one means top-down.
        const size_t stored = storedHeight < 0 ? y : h - 1 - y;
        const uint8_t* src = file.data() + dataOffset + stored * stride;
        uint8_t* dst = image.rgba.data() + y * static_cast<size_t>(width) * 4;
        for (int32_t x = 0; x < width; ++x, src += pixelBytes, dst += 4) {
            // BMP stores blue, green, red, so the first and third bytes change places.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            if (pixelBytes == 4) {
                dst[3] = src[3];
                translucent = translucent || src[3] != 255;
            }
        }
    }
    image.hasTransparency = translucent;
    out = std::move(image);
    return true;
}

bool readPicture(const std::string& path, RgbaImage& out) {
    // Emptied first, so that a failure does not leave the caller's earlier picture in `out`.
    out = RgbaImage{};
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes, kMaxFileSize) || bytes.empty())
        return false;
    return decodePng(bytes, out) || decodeTrueColourBmp(bytes, out);
}

// An empty result means failure: a side out of range or too few bytes in rgba. Bytes beyond the
// last row are ignored.
std::vector<uint8_t> encodePng(int width, int height, std::span<const uint8_t> rgba) {
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        return {};
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    if (rgba.size() / rowBytes < static_cast<size_t>(height))
        return {};

    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(height) * (rowBytes + 1));
    for (int y = 0; y < height; ++y) {
        // Filter type 0: the row follows unchanged.
        raw.push_back(0);
        const auto row = rgba.subspan(static_cast<size_t>(y) * rowBytes, rowBytes);
        raw.insert(raw.end(), row.begin(), row.end());
    }

    std::vector<uint8_t> z;
    // Each stored block adds 5 bytes of header; the extra 16 cover the last block's header, the
    // zlib header and the checksum.
    z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    z.push_back(0x78);
    z.push_back(0x01);
    size_t done = 0;
    do {
        // A stored block's length field has 16 bits, so 70000 bytes become blocks of 65535 and
        // 4465.
        const size_t n = std::min<size_t>(65535, raw.size() - done);
        const bool last = done + n == raw.size();
        // The lowest bit marks the final block, and the two type bits above it are 0 for stored.
        z.push_back(last ? 1 : 0);
        // The length and then its complement, low byte first: 4465 is written as 71 11 8E EE in
        // hex.
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(done),
                 raw.begin() + static_cast<std::ptrdiff_t>(done + n));
        done += n;
    } while (done < raw.size());
    // The checksum covers the uncompressed rows with their filter bytes, and goes high byte first,
    // unlike the block lengths.
    putU32BE(z, adler32(raw));

    std::vector<uint8_t> file(kSignature.begin(), kSignature.end());
    std::vector<uint8_t> header;
    putU32BE(header, static_cast<uint32_t>(width));
    putU32BE(header, static_cast<uint32_t>(height));
    // 8 bits per sample, colour type 6 (RGBA), then the standard compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    appendChunk(file, "IHDR", header);
    appendChunk(file, "IDAT", z);
    appendChunk(file, "IEND", {});
    return file;
}

bool writePng(const std::string& path, int width, int height, std::span<const uint8_t> rgba) {
    const std::vector<uint8_t> bytes = encodePng(width, height, rgba);
    if (bytes.empty())
        return false;
    // Written beside the target and renamed over it, so an interruption leaves the old picture
    // or the new one, never half of one.
    const std::filesystem::path target = toPath(path);
    std::filesystem::path temp = target;
    // Appended to the file name, so the temporary file lies in the target's directory and the
    // rename need not cross file systems.
    temp += temporarySuffix();
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        if (!file)
            return false;
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        // Flushed before the test because a full disk may show only when the buffered bytes are
        // written out.
        file.flush();
        if (!file) {
            // Closed before removal, since Windows does not normally delete a file that is still
            // open. On success the end of the block closes it ahead of the rename.
            file.close();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::error_code ignored;
        // The error_code overload does not throw, so a failed clean-up still ends in a plain
        // false.
        std::filesystem::remove(temp, ignored);
        return false;
    }
    return true;
}

}  // namespace vtr
