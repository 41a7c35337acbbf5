// The campaign missions' full briefings: one text file per mission (mission id + ".TXT"), which
// the briefing screen shows instead of the short text of the mission file.
#pragma once

#include "datakit/archive_writer.h"

namespace demodata {

void putDemoBriefings(datakit::ArchiveWriter& archive);

}  // namespace demodata
