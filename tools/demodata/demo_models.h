// The demo's model packages: aircraft, ground units and sites, airfield scenery, weapons,
// decoys, the parachute and the effects, all drawn from simple solids with our own pictures.
#pragma once

#include <string>
#include <vector>

#include "datakit/archive_writer.h"
#include "datakit/model_writer.h"

namespace demodata {

// Every model name the demo archive holds (without ".PAK").
const std::vector<std::string>& demoModelNames();

// The package of one of those names (an empty package for any other name).
datakit::ModelPackageDef demoModelPackage(const std::string& name);

// Adds every "<name>.PAK" and the pictures they use.
void putDemoModels(datakit::ArchiveWriter& archive);

}  // namespace demodata
