// The demo's missions: quick missions, the four editor missions with their reserve units, and
// five campaigns, written as mission files with the mission list and one cell map each.
#pragma once

#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace demodata {

struct DemoMissionList {
    std::vector<std::string> quick;                   // mission ids in the list's first part
    std::vector<std::vector<std::string>> campaigns;  // mission ids per campaign
    std::vector<std::string> editor;                  // "QMC01".."QMC04"
    std::vector<std::string> all() const;
};

const DemoMissionList& demoMissions();

// "VTR.MSN", every mission + ".ORF" and + ".REF".
void putDemoMissions(datakit::ArchiveWriter& archive);

}  // namespace demodata
