// The vtrsim keyboard script parser on any bytes: never a crash, and what it accepts is ordered by
// step and starts at step 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "vtrsim/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<vtr::ScriptAction> actions;
    std::string error;
    if (vtr::parseScript(in, actions, error)) {
        for (size_t i = 0; i < actions.size(); ++i) {
            if (actions[i].step < 1 || (i > 0 && actions[i].step < actions[i - 1].step))
                std::abort();
        }
    }
    return 0;
}
