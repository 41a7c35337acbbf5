// vtrdis IMAGE [ADDRESS]: prints the legacy AI programs of an image, from every entry point the
// AI host starts units at (or from ADDRESS), following their jumps and calls.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "data/legacy_image.h"
#include "datakit/ai_assembler.h"
#include "sim/ai/o_host.h"

namespace {

constexpr const char* kUsage = "usage: vtrdis IMAGE [ADDRESS]";

// Collects the start addresses with a label for each. The map is keyed by address, so the listing
// is sorted and an address shared by two entries appears once, under the label that was put in
// first.
std::map<uint32_t, std::string> entryPoints(const vtr::LegacyImage& image) {
    std::map<uint32_t, std::string> e = {
        {sim::kEntryTaxi, "start taxiing"},
        {sim::kEntryTakeoff, "take-off run"},
        {sim::kEntryAirStart, "start in the air"},
        {sim::kEntryPullUp, "pull-up"},
        {sim::kEntryFormation, "formation"},
        {sim::kEntryAttack, "attack"},
        {sim::kEntryNoTarget, "no target"},
        {sim::kEntryLeaderLanded, "the leader has landed"},
        {sim::kEntryWingPatrol, "wingman command 1"},
        {sim::kEntryWingFormation, "wingman command 2"},
        {sim::kEntryWingEngage, "wingman command 3"},
        {sim::kEntryWingYourTarget, "wingman command 4"},
        {sim::kEntryWingCover, "wingman command 5"},
        {sim::kProgramMember, "formation program of a member"},
        {sim::kProgramNewLeader, "formation program of a new leader"},
    };
    // These addresses come from tables of 32-bit words in the image itself, so subtype 3 is read
    // 12 bytes after the table's start. A zero word counts as no program and is skipped, and
    // emplace leaves an address that already has a label as it is.
    for (uint32_t k = 0; k < 4; ++k)
        if (const uint32_t a = image.u32At(sim::kFirstStateEntries + 4 * k))
            e.emplace(a, "first program of ground subtype " + std::to_string(k));
    for (uint32_t k = 0; k < 8; ++k)
        if (const uint32_t a = image.u32At(sim::kEvasionEntries + 4 * k))
            e.emplace(a, "evasion " + std::to_string(k));
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "%s\n", kUsage);
        return 1;
    }
    vtr::LegacyImage image;
    image.load(argv[1]);
    if (image.empty()) {
        std::fprintf(stderr, "vtrdis: cannot read the image %s\n", argv[1]);
        return 1;
    }
    std::map<uint32_t, std::string> entries;
    if (argc == 3) {
        char* end = nullptr;
        // Base 0 lets the prefix choose the notation: 0x10 is 16, 10 is ten and 010 is 8.
        const unsigned long long a = std::strtoull(argv[2], &end, 0);
        // The range is tested before the cast to 32 bits, which would turn 0x100000000 into
        // address 0.
        if (*end != 0 || a > 0xFFFFFFFFull) {
            std::fprintf(stderr, "vtrdis: not an address: %s\n%s\n", argv[2], kUsage);
            return 1;
        }
        entries[static_cast<uint32_t>(a)] = argv[2];
    } else {
        entries = entryPoints(image);
        // An entry needs four bytes inside the image. The sum is made in 64 bits because
        // 0xFFFFFFFE + 4 would wrap to 2 in 32 bits and pass as inside.
        for (const auto& [offset, name] : entries)
            std::printf("entry %05X %s%s\n", offset, name.c_str(),
                        uint64_t{offset} + 4 > image.size() ? " (past the end of the image)" : "");
        std::printf("\n");
    }
    const std::string listing = datakit::disassembleReachable(image.data(), entries);
    std::fputs(listing.empty() ? "no code at these addresses\n" : listing.c_str(), stdout);
    return 0;
}
