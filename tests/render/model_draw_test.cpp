// The per-part draw plan: passes, hidden parts, part poses and animation frames.
#include <gtest/gtest.h>

#include "render/model_draw.h"

namespace {

using namespace vtr;

// The slot number is written into the pivot and the texture, so a plan step can be traced to its
// part: slot 3 gives pivot (3, 0, 0), slot 2 gives texture 12.
ModelPart part(const std::string& name, int slot, int mode) {
    ModelPart p;
    p.partName = name;
    p.poseSlot = slot;
    p.mode = mode;
    p.pivot = {static_cast<float>(slot), 0, 0};
    p.texture = static_cast<GLuint>(10 + slot);
    return p;
}

// Keeps the plan's order, so one comparison checks both which parts were chosen and their
// sequence.
std::vector<size_t> drawnParts(const std::vector<PartDrawStep>& steps) {
    std::vector<size_t> out;
    for (const auto& s : steps)
        out.push_back(s.part);
    return out;
}

class ModelDrawPlan : public ::testing::Test {
protected:
    void SetUp() override {
        // Slots equal indices here. GLASS is the only modulating part, so in a solid pass with
        // nothing hidden steps 0 to 3 are parts 0, 2, 3 and 4.
        model_.parts = {part("BODY", 0, kModeOpaque), part("GLASS", 1, kModeModulating),
                        part("GEAR", 2, kModeAlphaTested), part("FLAP", 3, kModeOpaque),
                        part("RUDDER", 4, kModeOpaque)};
        item_.model = &model_;
    }
    Model model_;
    DrawItem item_;
};

TEST_F(ModelDrawPlan, PassesAndHiddenSets) {
    EXPECT_EQ(drawnParts(planItemDraw(item_, kPassSolid, 0)), (std::vector<size_t>{0, 2, 3, 4}));
    EXPECT_EQ(drawnParts(planItemDraw(item_, kPassModulating, 0)), (std::vector<size_t>{1}));
    const std::unordered_set<std::string> hidden{"GEAR", "GLASS"};
    // The item holds only a pointer, so the set must outlive the plans made from it.
    item_.hiddenParts = &hidden;
    EXPECT_EQ(drawnParts(planItemDraw(item_, kPassSolid, 0)), (std::vector<size_t>{0, 3, 4}));
    EXPECT_TRUE(planItemDraw(item_, kPassModulating, 0).empty());
    item_.model = nullptr;
    EXPECT_TRUE(planItemDraw(item_, kPassSolid, 0).empty());
}

TEST_F(ModelDrawPlan, PosesRotateHideAndReset) {
    // Slot 0 turns, slot 2 hidden, slot 3 unturned (resets), slot 4 outside the table.
    const PartPose poses[4] = {{0.5f, 0, 0, false}, {}, {0, 0, 0, true}, {}};
    item_.partPoses = poses;
    const auto steps = planItemDraw(item_, kPassSolid, 0);
    ASSERT_EQ(drawnParts(steps), (std::vector<size_t>{0, 3, 4}));
    // With GLASS in the other pass and GEAR hidden, steps 0, 1 and 2 are BODY, FLAP and RUDDER.
    EXPECT_TRUE(steps[0].setRotation);
    EXPECT_EQ(steps[0].rotation, partRotation(poses[0]));
    EXPECT_EQ(steps[0].pivot, (Vec3f{0, 0, 0}));
    EXPECT_TRUE(steps[1].resetRotation);
    EXPECT_FALSE(steps[2].resetRotation);  // already back to identity

    const PartPose turnFlap[5] = {{}, {}, {}, {0, 0.2f, 0, false}, {}};
    item_.partPoses = turnFlap;
    const auto flap = planItemDraw(item_, kPassSolid, 0);
    ASSERT_EQ(flap.size(), 4u);
    // No part before BODY has turned, so its zero angles need neither a set nor a reset.
    EXPECT_FALSE(flap[0].setRotation || flap[0].resetRotation);
    EXPECT_TRUE(flap[2].setRotation);
    EXPECT_EQ(flap[2].pivot, (Vec3f{3, 0, 0}));
    EXPECT_TRUE(flap[3].resetRotation);  // slot 4 has zero angles after a turned part

    const PartPose shortTable[1] = {{0.1f, 0, 0, false}};
    item_.partPoses = shortTable;
    const auto outside = planItemDraw(item_, kPassSolid, 0);
    EXPECT_TRUE(outside[1].resetRotation);  // slot 2 lies outside the table
}

TEST_F(ModelDrawPlan, AnimationFrames) {
    ModelPart& fx = model_.parts[0];
    // Textures are 100, 101, 0 and 103; only frame 2 has a different colour, so picking it shows
    // in both fields.
    for (GLuint t = 0; t < 4; ++t)
        fx.frames.push_back({t == 2 ? 0 : 100 + t, {t == 2 ? 0.5f : 1, 1, 1}});
    struct Case {
        int frame;
        float start, time;
        size_t count;
        int index;
    };
    // A negative frame selects by time at 8 frames per second: 1.3 s gives 10.4, hence 10, which
    // is 2 modulo 4 but 1 modulo 3. Frame 0 already counts as fixed.
    const Case cases[] = {
        {-1, 0, 1.3f, 4, 2},                       // floor(10.4) = 10, modulo 4
        {-1, 0, 1.3f, 3, 1}, {-1, 2, 1.3f, 4, 2},  // before the start: floor(-5.6) = -6 wraps to 2
        {6, 0, 99, 4, 2},                          // a fixed frame wins over the time
        {0, 0, 1.3f, 4, 0},  {-1, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        item_.frame = c.frame;
        item_.startTime = c.start;
        EXPECT_EQ(animationFrame(item_, c.count, c.time), c.index) << c.frame << " " << c.time;
    }
    // The loop leaves its last row in the item; setting both fields keeps this plan independent of
    // the row order.
    item_.frame = -1;
    item_.startTime = 0;
    const auto steps = planItemDraw(item_, kPassSolid, 1.3f);
    EXPECT_EQ(steps[0].texture, 0u);  // frame 2: untextured with its own colour
    EXPECT_EQ(steps[0].colour, (Vec3f{0.5f, 1, 1}));
    EXPECT_EQ(steps[1].texture, 12u);  // unanimated parts keep their own
}

}  // namespace
