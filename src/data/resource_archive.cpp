#include "data/resource_archive.h"

#include <algorithm>
#include <cstring>

#include "data/byte_reader.h"
#include "data/file_bytes.h"

namespace vtr {

namespace {

constexpr char kMagic[] = "RESOURCE2xxx";
constexpr size_t kMagicLength = 12;
constexpr size_t kHeaderSize = 16;
constexpr size_t kEntrySize = 20;
constexpr size_t kNameLength = 12;
constexpr uint32_t kDataBias = 20;

// A directory entry as stored, before the name is known.
struct RawEntry {
    std::span<const uint8_t> name;  // 12 scrambled bytes
    uint32_t position = 0;
    uint32_t size = 0;
};

bool hasMagic(std::span<const uint8_t> bytes) {
    return bytes.size() >= kHeaderSize && std::memcmp(bytes.data(), kMagic, kMagicLength) == 0;
}

// Entries whose 20 bytes lie inside the file, whatever the count claims.
std::vector<RawEntry> rawEntries(std::span<const uint8_t> bytes) {
    std::vector<RawEntry> out;
    uint32_t count = 0;
    if (!hasMagic(bytes) || !readU32LE(bytes, kMagicLength, count))
        return out;
    const size_t fit = (bytes.size() - kHeaderSize) / kEntrySize;
    const size_t n = std::min<size_t>(count, fit);
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t at = kHeaderSize + kEntrySize * i;
        RawEntry e;
        e.name = bytes.subspan(at, kNameLength);
        readU32LE(bytes, at + 12, e.position);
        readU32LE(bytes, at + 16, e.size);
        out.push_back(e);
    }
    return out;
}

// Entries whose data is really there. Only these are entered, so only their names have to decode:
// a directory count that overstates the entries turns member data into "entries" that fail here.
bool usable(const RawEntry& e, size_t fileSize) {
    if (e.size == 0)
        return false;
    // 64-bit: the 32-bit sum of position, bias and size can wrap and pass a too-small check.
    const uint64_t end = uint64_t{e.position} + kDataBias + e.size;
    return end <= fileSize;
}

std::vector<RawEntry> usableEntries(std::span<const uint8_t> bytes) {
    std::vector<RawEntry> all = rawEntries(bytes);
    std::erase_if(all, [&](const RawEntry& e) { return !usable(e, bytes.size()); });
    return all;
}

std::string decodeName(std::span<const uint8_t> stored, const ArchiveKey& key) {
    std::string name;
    for (size_t p = 0; p < kNameLength; ++p) {
        const auto c = static_cast<char>(stored[p] ^ key[p % 4]);
        if (c == 0)
            break;
        name.push_back(c);
    }
    return name;
}

bool printableName(std::span<const uint8_t> stored, const ArchiveKey& key) {
    for (size_t p = 0; p < kNameLength; ++p) {
        const uint8_t c = stored[p] ^ key[p % 4];
        if (c == 0)
            return true;
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    return true;
}

bool allPrintable(const std::vector<RawEntry>& entries, const ArchiveKey& key) {
    return std::all_of(entries.begin(), entries.end(),
                       [&](const RawEntry& e) { return printableName(e.name, key); });
}

// Text of printable characters followed only by zero bytes.
bool strictName(std::span<const uint8_t> stored, const ArchiveKey& key) {
    size_t p = 0;
    for (; p < kNameLength; ++p) {
        const uint8_t c = stored[p] ^ key[p % 4];
        if (c == 0)
            break;
        if (c < 0x20 || c > 0x7E)
            return false;
    }
    for (; p < kNameLength; ++p) {
        if ((stored[p] ^ key[p % 4]) != 0)
            return false;
    }
    return true;
}

bool allStrict(const std::vector<RawEntry>& entries, const ArchiveKey& key) {
    return std::all_of(entries.begin(), entries.end(),
                       [&](const RawEntry& e) { return strictName(e.name, key); });
}

// How well a key explains the directory: names that decode to text followed only by zero
// padding, then the number of padding bytes. The true key makes the padding all zeros; a wrong
// byte leaves stray values behind the terminator.
struct KeyScore {
    size_t wellFormed = 0;
    size_t zeros = 0;
    bool operator>(const KeyScore& o) const {
        return wellFormed != o.wellFormed ? wellFormed > o.wellFormed : zeros > o.zeros;
    }
};

KeyScore scoreKey(const std::vector<RawEntry>& entries, const ArchiveKey& key) {
    KeyScore s;
    for (const RawEntry& e : entries) {
        size_t length = kNameLength;
        bool formed = true;
        for (size_t p = 0; p < kNameLength; ++p) {
            const uint8_t c = e.name[p] ^ key[p % 4];
            if (length == kNameLength) {
                if (c == 0) {
                    length = p;
                    ++s.zeros;
                }
            } else if (c == 0) {
                ++s.zeros;
            } else {
                formed = false;
            }
        }
        if (formed && length > 0)
            ++s.wellFormed;
    }
    return s;
}

// The most frequent values first (ties by value, so the order is fixed).
std::vector<uint8_t> rankedValues(const std::array<size_t, 256>& counts, size_t keep) {
    std::vector<uint8_t> values;
    for (int v = 0; v < 256; ++v) {
        if (counts[static_cast<size_t>(v)] != 0)
            values.push_back(static_cast<uint8_t>(v));
    }
    std::stable_sort(values.begin(), values.end(),
                     [&](uint8_t a, uint8_t b) { return counts[a] > counts[b]; });
    if (values.size() > keep)
        values.resize(keep);
    return values;
}

void addCandidate(std::vector<uint8_t>& list, uint8_t v) {
    if (std::find(list.begin(), list.end(), v) == list.end())
        list.push_back(v);
}

}  // namespace

std::optional<ArchiveKey> ResourceArchive::detectKey(std::span<const uint8_t> archiveBytes) {
    const std::vector<RawEntry> entries = usableEntries(archiveBytes);
    if (entries.empty())
        return std::nullopt;

    // A name of 8 characters or fewer is padded over bytes 8..11, which then hold the key itself.
    // Every entry's last four bytes are a candidate; the one most entries share that decodes
    // every name to text followed by nothing but zeros wins.
    std::vector<std::pair<ArchiveKey, size_t>> tails;
    for (const RawEntry& e : entries) {
        const ArchiveKey k{e.name[8], e.name[9], e.name[10], e.name[11]};
        auto it =
            std::find_if(tails.begin(), tails.end(), [&](const auto& t) { return t.first == k; });
        if (it == tails.end()) {
            tails.emplace_back(k, 1);
        } else {
            ++it->second;
        }
        // Garbage directories yield a new candidate per entry; the best-supported few suffice.
        if (tails.size() > 4096)
            break;
    }
    std::stable_sort(tails.begin(), tails.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    constexpr size_t kTriedTails = 32;
    for (size_t i = 0; i < tails.size() && i < kTriedTails; ++i) {
        if (allStrict(entries, tails[i].first))
            return tails[i].first;
    }

    // No short name, or names with stray bytes behind their end: build the key byte by byte
    // from the padding that is there and settle for names that are printable up to their end.
    std::array<std::vector<uint8_t>, 4> candidates;

    // Right to left: position 11 is padding for every name shorter than 12, and position p is
    // padding only where every later position already decodes to zero. Each key byte is taken
    // from the last position that uses it (8..11), among the names padded from there on.
    ArchiveKey tail{};
    std::array<bool, 4> known{};
    for (size_t p = kNameLength; p-- > 0;) {
        const size_t k = p % 4;
        if (known[k])
            continue;
        std::array<size_t, 256> counts{};
        size_t voters = 0;
        for (const RawEntry& e : entries) {
            bool paddedAfter = true;
            for (size_t q = p + 1; q < kNameLength && paddedAfter; ++q) {
                paddedAfter = (e.name[q] ^ tail[q % 4]) == 0;
            }
            if (paddedAfter) {
                ++counts[e.name[p]];
                ++voters;
            }
        }
        if (voters == 0)
            break;  // no name is padded this far: nothing earlier can be either
        tail[k] = rankedValues(counts, 1).front();
        known[k] = true;
    }
    for (size_t k = 0; k < 4; ++k) {
        if (known[k])
            addCandidate(candidates[k], tail[k]);
    }

    // Then the most frequent stored values at the key's positions, at the tail and overall; the
    // score below chooses among them.
    for (size_t k = 0; k < 4; ++k) {
        std::array<size_t, 256> tailCounts{};
        std::array<size_t, 256> allCounts{};
        for (const RawEntry& e : entries) {
            ++tailCounts[e.name[8 + k]];
            for (size_t p = k; p < kNameLength; p += 4)
                ++allCounts[e.name[p]];
        }
        for (uint8_t v : rankedValues(tailCounts, 2))
            addCandidate(candidates[k], v);
        for (uint8_t v : rankedValues(allCounts, 3))
            addCandidate(candidates[k], v);
        // A key byte no name is padded over cannot be seen at all; unscrambled is the one guess
        // that costs nothing.
        addCandidate(candidates[k], 0);
    }

    std::optional<ArchiveKey> best;
    KeyScore bestScore;
    for (uint8_t k0 : candidates[0]) {
        for (uint8_t k1 : candidates[1]) {
            for (uint8_t k2 : candidates[2]) {
                for (uint8_t k3 : candidates[3]) {
                    const ArchiveKey key{k0, k1, k2, k3};
                    if (!allPrintable(entries, key))
                        continue;
                    const KeyScore s = scoreKey(entries, key);
                    if (!best || s > bestScore) {
                        best = key;
                        bestScore = s;
                    }
                }
            }
        }
    }
    return best;
}

bool ResourceArchive::open(const std::string& path, std::optional<ArchiveKey> keyHint) {
    std::vector<uint8_t> bytes;
    if (!readFileBytes(path, bytes))
        return false;
    return openBytes(std::move(bytes), keyHint);
}

bool ResourceArchive::openBytes(std::vector<uint8_t> bytes, std::optional<ArchiveKey> keyHint) {
    if (!hasMagic(bytes))
        return false;
    std::optional<ArchiveKey> key;
    if (keyHint && allPrintable(usableEntries(bytes), *keyHint)) {
        key = keyHint;
    } else {
        key = detectKey(bytes);
    }
    if (!key)
        return false;

    std::unordered_map<std::string, Entry> members;
    for (const RawEntry& e : rawEntries(bytes)) {
        if (!usable(e, bytes.size()))
            continue;
        std::string name = decodeName(e.name, *key);
        for (char& c : name) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        members[std::move(name)] = Entry{e.position + kDataBias, e.size};
    }
    if (members.empty())
        return false;
    bytes_ = std::move(bytes);
    members_ = std::move(members);
    key_ = *key;
    return true;
}

MemberView ResourceArchive::find(std::string_view name) const {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    const auto it = members_.find(upper);
    if (it == members_.end())
        return {};
    return MemberView{bytes_.data() + it->second.offset, it->second.size};
}

std::vector<std::string> ResourceArchive::namesEndingWith(std::string_view suffix) const {
    std::string upper(suffix);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    std::vector<std::string> out;
    for (const auto& [name, entry] : members_) {
        if (name.size() > upper.size() && name.ends_with(upper)) {
            out.push_back(name.substr(0, name.size() - upper.size()));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace vtr
