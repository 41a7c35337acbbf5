/*
 * Decodes two kinds of raw mission bytes into plain structs for the menus. The list parser walks
 * the bytes front to back: the quick missions, an unused word, a campaign count, then one counted
 * block per campaign, with both kinds of list going through the same entry reader. The header
 * parser picks its fields from fixed offsets instead, so one length check at its start covers
 * them.
 */
#include "sim/mission_list.h"

#include "data/byte_reader.h"

namespace sim {
namespace {

constexpr size_t kEntrySize = 16;
constexpr size_t kHeaderMinExclusive = 648;
constexpr size_t kTitleOffset = 4;
constexpr size_t kTitleMax = 124;
constexpr size_t kFuelOffset = 125;
constexpr size_t kBriefingOffset = 132;
constexpr size_t kBriefingMax = 516;

// Bytes up to the first zero within [offset, offset + max), clipped to the view.
std::string fixedText(std::span<const uint8_t> bytes, size_t offset, size_t max) {
    std::string out;
    for (size_t i = 0; i < max && offset + i < bytes.size(); ++i) {
        const uint8_t c = bytes[offset + i];
        if (c == 0)
            break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

MissionListEntry readEntry(std::span<const uint8_t> entry, int campaign, int position) {
    MissionListEntry e;
    e.fileName = fixedText(entry, 1, kEntrySize - 1);
    // "M01.ORF" gives "M01", while a name of four characters or fewer is kept whole.
    e.missionId = e.fileName.size() > 4 ? e.fileName.substr(0, e.fileName.size() - 4) : e.fileName;
    e.campaign = campaign;
    e.position = position;
    return e;
}

// Reads up to count entries; false when the bytes end first.
bool readEntries(vtr::ByteReader& r, uint32_t count, int campaign,
                 std::vector<MissionListEntry>& out) {
    for (uint32_t i = 0; i < count; ++i) {
        std::span<const uint8_t> entry;
        if (!r.bytes(kEntrySize, entry))
            return false;
        out.push_back(readEntry(entry, campaign, static_cast<int>(i)));
    }
    return true;
}

}  // namespace

bool parseMissionList(std::span<const uint8_t> bytes, MissionList& out) {
    out = {};
    vtr::ByteReader r(bytes);
    uint32_t quickCount = 0;
    if (!r.u32(quickCount))
        return false;
    // Dividing avoids overflow from a huge count. With 40 bytes left at most two entries pass, so
    // the read below cannot run short.
    if (quickCount > r.remaining() / kEntrySize)
        return false;
    readEntries(r, quickCount, -1, out.quick);

    uint32_t unused = 0;
    uint32_t campaignCount = 0;
    if (!r.u32(unused) || !r.u32(campaignCount))
        return true;
    for (uint32_t c = 0; c < campaignCount; ++c) {
        uint32_t missionCount = 0;
        if (!r.u32(missionCount))
            break;
        std::vector<MissionListEntry> block;
        // This count is not checked beforehand; a block cut short keeps its complete entries and
        // ends the parse.
        const bool whole = readEntries(r, missionCount, static_cast<int>(c), block);
        out.campaigns.push_back(std::move(block));
        if (!whole || r.remaining() == 0)
            break;
    }
    return true;
}

bool parseMissionHeader(std::span<const uint8_t> bytes, MissionHeader& out) {
    if (bytes.size() <= kHeaderMinExclusive)
        return false;
    const uint8_t b0 = bytes[0];
    out.region = b0 & 0x0F;
    // 0x35 gives 3 - 1 = 2; a high nibble of 0 counts as 1, and 6 or more as 5.
    out.timeOfDay = (b0 < 16 ? 1 : (b0 >= 96 ? 5 : b0 >> 4)) - 1;
    for (size_t i = 0; i < 3; ++i)
        out.startingAmmo[i] = bytes[1 + i];
    out.title = fixedText(bytes, kTitleOffset, kTitleMax);
    out.fuel = bytes[kFuelOffset] * 5000 + 5000;
    out.briefing = fixedText(bytes, kBriefingOffset, kBriefingMax);
    return true;
}

}  // namespace sim
