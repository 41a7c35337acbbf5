/*
 * Checks how a numbered time-of-day preset becomes the sky state used for drawing. One step
 * chooses the index from an option and the mission's own value, another copies that preset into a
 * SkyState with its colours and offsets scaled from 0..255 to 0..1, and the transform then puts a
 * colour through the state's matrix and offset. Indices that name no preset end up as preset 1.
 * Clouds and fog distance are set by a separate call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/time_of_day.h"

namespace {

using vtr::SkyBody;
using vtr::SkyState;

TEST(TimeOfDay, PresetsApplyTheirValues) {
    struct Case {
        int index;
        std::array<int, 3> sky;
        float shadow;
        SkyBody body;
        float halfSize;
        float m12;  // one matrix entry and one offset entry pin the table row
        float offsetBlue;
    };
    const Case cases[] = {
        {1, {188, 213, 233}, 0.5f, SkyBody::Sun, 3.0f, 0.0f, 0.0f},
        {2, {14, 14, 27}, 0.3f, SkyBody::Moon, 2.5f, 0.104f, -3.063f},
        {3, {104, 105, 150}, 0.45f, SkyBody::Sun, 3.5f, 0.04f, 3.55f},
        {4, {99, 93, 96}, 0.2f, SkyBody::None, 0.0f, -0.105f, 18.154f},
        {5, {213, 138, 105}, 0.45f, SkyBody::Sun, 3.5f, 0.042f, 0.811f},
    };
    // Entry 5 of the nine is row 1, column 2, counting row by row. The matrix is copied unscaled,
    // while sky and offset are divided by 255: a sky red of 188 becomes about 0.737.
    for (const Case& c : cases) {
        const vtr::TimeOfDay& t = vtr::timeOfDayPreset(c.index);
        EXPECT_EQ(t.body, c.body) << c.index;
        EXPECT_FLOAT_EQ(t.bodyHalfSizeDegrees, c.halfSize) << c.index;
        EXPECT_FLOAT_EQ(t.matrix[5], c.m12) << c.index;
        EXPECT_FLOAT_EQ(t.offset[2], c.offsetBlue) << c.index;

        SkyState s;
        vtr::applyTimeOfDay(s, c.index);
        EXPECT_EQ(s.index, c.index);
        EXPECT_FLOAT_EQ(s.shadowOpacity, c.shadow) << c.index;
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(s.sky[i], c.sky[i] / 255.0f) << c.index;
            EXPECT_FLOAT_EQ(s.offset[i], t.offset[i] / 255.0f) << c.index;
        }
        EXPECT_EQ(s.matrix, t.matrix);
        // 0.57735 is 1/√3, a unit vector with equal parts. Every preset sets this direction,
        // replacing the different one a fresh state starts with.
        EXPECT_NEAR(s.sunDirection[0], 0.57735f, 1e-4f);
        EXPECT_NEAR(s.sunDirection[1], 0.57735f, 1e-4f);
        EXPECT_NEAR(s.sunDirection[2], 0.57735f, 1e-4f);
    }
    // Index 0 is kept as a copy of 1; outside the table gives 1 too.
    for (int index : {0, 6, -1}) {
        EXPECT_EQ(vtr::timeOfDayPreset(index).sky, vtr::timeOfDayPreset(1).sky) << index;
        EXPECT_EQ(vtr::timeOfDayPreset(index).matrix, vtr::timeOfDayPreset(1).matrix) << index;
    }
}

TEST(TimeOfDay, ChoosingTheIndex) {
    struct Case {
        int option, mission, want;
    };
    // Option 0 leaves the choice to the mission, and 1 to 5 overrule it. An option outside that
    // range gives 1 rather than the mission's value: 7 with mission 3 gives 1.
    const Case cases[] = {{0, 3, 3}, {7, 3, 1}, {2, 5, 2}, {5, 0, 5},
                          {0, 0, 1}, {0, 6, 1}, {-1, 3, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(vtr::chooseTimeOfDay(c.option, c.mission), c.want)
            << c.option << "/" << c.mission;
    // The state stores the index actually used, so 7 is recorded as 1.
    SkyState s;
    vtr::applyTimeOfDay(s, 7);
    EXPECT_EQ(s.index, 1);
    vtr::applyTimeOfDay(s, 0);
    EXPECT_EQ(s.index, 1);
}

TEST(TimeOfDay, StateBeforeTheFirstMissionAndSettings) {
    const SkyState s;
    EXPECT_EQ(s.sky, (std::array<float, 3>{0.55f, 0.68f, 0.82f}));
    EXPECT_EQ(s.matrix, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(s.offset, (std::array<float, 3>{0, 0, 0}));
    EXPECT_TRUE(s.cloudsOn);
    EXPECT_EQ(s.sunDirection, (std::array<float, 3>{0.41f, 0.82f, -0.41f}));
    EXPECT_FLOAT_EQ(s.shadowOpacity, 0.5f);
    EXPECT_EQ(s.index, 1);
    EXPECT_FLOAT_EQ(s.fogDistance, 260000.0f);

    struct Case {
        int visibility;
        float metres;
    };
    // The distance is linear between the ends, 91000 + 1690 × visibility: 50 gives 91000 + 84500 =
    // 175500. Values outside 0..100 are clamped first.
    const Case cases[] = {{0, 91000}, {100, 260000}, {50, 175500}, {-5, 91000}, {300, 260000}};
    for (const Case& c : cases)
        EXPECT_NEAR(vtr::fogDistanceForVisibility(c.visibility), c.metres, 0.05f) << c.visibility;
    SkyState t;
    vtr::applySkySettings(t, false, 0);
    EXPECT_FALSE(t.cloudsOn);
    EXPECT_NEAR(t.fogDistance, 91000.0f, 0.05f);
}

TEST(TimeOfDay, NightTurnsWhiteIntoDimBlue) {
    // Black takes nothing from the matrix, so just the offset is left. For blue that is -3.063 /
    // 255, about -0.012, which is the value the clamp has to catch.
    SkyState s;
    vtr::applyTimeOfDay(s, 2);
    const auto c = vtr::timeOfDayTransform(s, {1, 1, 1});
    EXPECT_NEAR(c[0], 0.300f, 0.001f);
    EXPECT_NEAR(c[1], 0.283f, 0.001f);
    EXPECT_NEAR(c[2], 0.330f, 0.001f);
    // Black at night would go below zero and is clamped; day leaves colours alone.
    EXPECT_EQ(vtr::timeOfDayTransform(s, {0, 0, 0}), (std::array<float, 3>{0, 0, 0}));
    // The state still holds the night values. Preset 1 must replace both matrix and offset, or the
    // colours below would keep a tint.
    vtr::applyTimeOfDay(s, 1);
    EXPECT_EQ(vtr::timeOfDayTransform(s, {0.25f, 0.5f, 1}), (std::array<float, 3>{0.25f, 0.5f, 1}));
}

}  // namespace
