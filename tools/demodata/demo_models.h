// The demo's model packages: aircraft, ground units and sites, airfield scenery, weapons,
// decoys, the parachute and the effects, all drawn from simple solids with our own pictures.
#pragma once

#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace demodata {

// Every model name the demo archive holds (without ".PAK").
const std::vector<std::string>& demoModelNames();

// Adds every "<name>.PAK" and the pictures they use.
void putDemoModels(datakit::ArchiveWriter& archive);

}  // namespace demodata
