// Save files: a full roster as the program writes it, and the older records it still reads.
#include "frontend/roster.h"
#include "frontend/save_file.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_save) {
    vtr::Roster roster;
    for (int i = 0; i < vtr::kPilotSlotCount; ++i) {
        vtr::PilotSlot& slot = roster.slots[static_cast<size_t>(i)];
        slot.campaign = i % 5;
        slot.mission = i;
        slot.name = "PILOT " + std::to_string(i);
        slot.highestCampaign = i % 5;
        slot.career.fill(1000 * i);
    }
    // The loop gave slot 6 campaign 1 (6 % 5). It now gets -1 and the finished flag while
    // highestCampaign stays 1, so the file also covers a negative number.
    roster.slots[6].campaign = -1;
    roster.slots[6].finished = true;
    roster.currentPilot = 3;
    roster.stats = {12, 3, 40, 31, 250, 17.25};
    seeds.add("full.sav", vtr::formatRoster(roster));
    seeds.add("default.sav", vtr::formatRoster(vtr::Roster{}));
    // Typed out instead of going through formatRoster: slots 1 and 2 have no line, and neither
    // slot line carries a name.
    seeds.add("older.sav",
              std::string_view("slot 0 1 2\nslot 3 0 0\ncareer 1 2 3 4 5 6 7 8 9 10 11 12 13\n"
                               "medals 3\ncur 0\nopt 50 60 70 0 1\n"));
}
