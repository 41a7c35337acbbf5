/*
 * Collects named entries in memory and lays them out as one archive: a 16-byte header, a directory
 * of 20-byte records, then the member data. Entries keep their call order in both places. Building
 * leaves the writer unchanged, so more entries can be added and the archive built again. Names are
 * scrambled with the key only while building.
 */
#include "datakit/archive_writer.h"

#include <algorithm>

#include "data/file_bytes.h"

namespace datakit {

namespace {
// Little-endian. The four bytes must already exist, as out is not grown.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
}  // namespace

ArchiveWriter& ArchiveWriter::add(std::string_view name, std::span<const uint8_t> bytes) {
    Entry e;
    // The cut name is what has and remove compare, so a longer name no longer matches in full. A
    // repeated name gives a second entry.
    e.name = std::string(name.substr(0, 12));
    e.bytes.assign(bytes.begin(), bytes.end());
    entries_.push_back(std::move(e));
    return *this;
}

ArchiveWriter& ArchiveWriter::add(std::string_view name, std::string_view text) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    return add(name, std::span<const uint8_t>(p, text.size()));
}

ArchiveWriter& ArchiveWriter::addRaw(std::string_view name, uint32_t position, uint32_t size) {
    Entry e;
    e.name = std::string(name.substr(0, 12));
    e.raw = true;
    e.position = position;
    e.size = size;
    entries_.push_back(std::move(e));
    return *this;
}

bool ArchiveWriter::remove(std::string_view name) {
    return std::erase_if(entries_, [&](const Entry& e) { return e.name == name; }) > 0;
}

bool ArchiveWriter::has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.name == name; });
}

std::vector<uint8_t> ArchiveWriter::build() const {
    const size_t directoryEnd = 16 + 20 * entries_.size();
    size_t total = directoryEnd;
    // Raw entries take a directory record but add nothing to the data area.
    for (const Entry& e : entries_) {
        if (!e.raw)
            total += e.bytes.size();
    }
    std::vector<uint8_t> out(total, 0);
    std::string magic = magic_;
    magic.resize(12, '\0');
    std::copy(magic.begin(), magic.end(), out.begin());
    // A claimed count changes only this field; the directory still has one record per entry.
    put32(out, 12, claimCount_ ? claimedCount_ : static_cast<uint32_t>(entries_.size()));

    // With two entries the directory ends at 56, so the first stored member gets position 36.
    size_t dataAt = directoryEnd;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const size_t at = 16 + 20 * i;
        for (size_t p = 0; p < 12; ++p) {
            const uint8_t c = p < e.name.size() ? static_cast<uint8_t>(e.name[p]) : 0;
            // The padding is scrambled too, so it shows the key itself: after a five-character
            // name, byte 5 holds key_[1].
            out[at + p] = c ^ key_[p % 4];
        }
        if (e.raw) {
            put32(out, at + 12, e.position);
            put32(out, at + 16, e.size);
            continue;
        }
        // The stored position is 20 bytes before the data.
        put32(out, at + 12, static_cast<uint32_t>(dataAt - 20));
        put32(out, at + 16, static_cast<uint32_t>(e.bytes.size()));
        std::copy(e.bytes.begin(), e.bytes.end(), out.begin() + static_cast<ptrdiff_t>(dataAt));
        dataAt += e.bytes.size();
    }
    return out;
}

bool ArchiveWriter::writeFile(const std::string& path) const {
    return vtr::writeFileBytes(path, build());
}

}  // namespace datakit
