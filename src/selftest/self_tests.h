// The table of the self-test runs the shell starts by their command-line options: each run is
// one entry point over the SelfTestContext, and the shell runs the first one asked for, in the
// table's order, instead of the game. (--joytest is not here: it reports on the controllers at
// start-up, before the data is opened.)
//
// A new run: its pieces in a file of their own here, its flag in SelfTestOptions, its option in
// parseCommandLine, and an entry in the table (self_tests.cpp).
#pragma once

#include <span>

#include "selftest/self_test_context.h"
#include "selftest/self_test_options.h"

namespace vtr {

struct SelfTestRun {
    const char* option;            // the command-line option that asks for it
    bool SelfTestOptions::*asked;  // the flag that option sets
    // Whether the run is made after the window, the GL context and the set-up (every run of
    // the table is, as the game's own start-up is).
    bool needsWindow;
    // The run; returns the process exit code.
    int (*run)(SelfTestContext& context);
};

std::span<const SelfTestRun> selfTestRuns();
// The first run of the table whose flag is set, or null.
const SelfTestRun* askedSelfTestRun(const SelfTestOptions& options);

}  // namespace vtr
