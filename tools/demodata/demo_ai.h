// The demo image's AI programs, in the assembler's text, at the entry points the AI host starts
// units at, with the tables they and the host read.
#pragma once

#include <string_view>

#include "datakit/image_writer.h"

namespace demodata {

// The assembler source of the demo programs.
std::string_view demoAiSource();

// Assembles the programs and writes them with the trigonometry, skill and radio tables.
void putDemoAi(datakit::ImageWriter& image);

}  // namespace demodata
