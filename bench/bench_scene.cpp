// The CPU side of one 3D frame in a busy sky: the camera of the chase view and the draw list of
// 400 units, missiles, bullets, decoys and explosions. The GL draw itself needs a window and is
// left to the picture tests.
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "render/scene.h"

namespace {

struct BusyScene {
    BusyScene() {
        for (const char* n : {"VTR", "MIG29", "TANK", "HANGAR", "SIDEWIND", "AMRAAM", "BULLET",
                              "FLARE", "CHAFF", "EX1"}) {
            models[n].lowestY["BODY"] = -1.5f;
            models[n].radius = 3;
        }
        const char* kinds[] = {"MIG29", "TANK", "HANGAR"};
        const int categories[] = {0, 1, 3};
        sim::Unit player;
        player.name = "VTR";
        player.isPlayer = 1;
        player.x = 32768, player.y = 300, player.z = 32768;
        world.units.push_back(player);
        world.playerIndex = 0;
        for (int i = 1; i < 400; ++i) {
            sim::Unit u;
            const int k = i % 3;
            u.name = kinds[k];
            u.category = categories[k];
            // Spread over the whole torus, so that the nearest-copy placement is exercised.
            u.x = std::fmod(i * 977.0, 65536.0);
            u.z = std::fmod(i * 3571.0, 65536.0);
            u.y = k == 0 ? 400 + i : 0;
            u.onGround = k == 0 ? 0 : 1;
            u.heading = i * 0.1;
            world.units.push_back(u);
        }
        for (int i = 0; i < 40; ++i) {
            world.missiles.push_back({.weapon = 1 + i % 5, .owner = 0, .x = 32768.0 + i * 5});
            world.bullets.push_back({.x = 32700.0 + i, .vx = 1, .vy = 0.1});
            world.countermeasures.push_back({.x = 32800.0 + i, .type = i % 2});
            world.blasts.push_back({.x = 32900.0 + i, .size = 2.0f});
        }
        in.world = &world;
        in.poses = &poses;
        in.alpha = 0.5;
        in.ground = [](double x, double z) { return 50.0 + 10.0 * std::sin(x * 1e-3 + z * 1e-3); };
        scene.resolveModels(world, [this](const std::string& name, int) -> const vtr::Model* {
            auto it = models.find(name);
            return it == models.end() ? nullptr : &it->second;
        });
        scene.selectView(world, 2, false, nullptr);
    }

    std::map<std::string, vtr::Model> models;
    sim::World world;
    vtr::ScenePoses poses;
    vtr::SceneInput in;
    vtr::Scene scene;
};

void BM_SceneFrame(benchmark::State& state) {
    BusyScene s;
    std::vector<vtr::SceneItem> items;
    for (auto _ : state) {
        s.scene.updateCamera(s.in, 0.016, nullptr);
        s.scene.buildDrawList(s.in, items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_SceneFrame);

}  // namespace

BENCHMARK_MAIN();
