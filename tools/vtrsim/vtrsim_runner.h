// The headless flight runner: one mission driven by a key script, traced as JSON Lines.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace vtr {

// args: the command line after the program name. programPath: the running executable, whose
// folder and its ancestors are searched for "RESOURCE.RES" as the game does (empty: only --res
// and the current directory). Returns the exit code: 0 after the last step, 1 on any failure
// (with the message on err).
int runVtrsim(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::string& programPath = {});

}  // namespace vtr
