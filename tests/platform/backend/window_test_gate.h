// Window tests need a display (or SDL's offscreen driver with Mesa), which a CI machine may lack.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#define VTR_REQUIRE_WINDOW_TESTS()                                           \
    do {                                                                     \
        const char* enabled = std::getenv("VTR_WINDOW_TESTS");               \
        if (enabled == nullptr || std::strcmp(enabled, "1") != 0) {          \
            GTEST_SKIP() << "set VTR_WINDOW_TESTS=1 to create real windows"; \
        }                                                                    \
    } while (false)
