// Weapons in flight: what the launchers put into the World and the renderer and effects read.
#pragma once

#include <cstdint>

namespace sim {

struct Missile {
    int32_t weapon = 0;  // WeaponType index
    int32_t owner = -1;  // unit index
    int32_t target = -1;
    double x = 0, y = 0, z = 0;
    double vx = 0, vy = 0, vz = 0;  // drop phase and bombs
    double heading = 0, pitch = 0;
    int32_t speed = 0;  // 16.16 wu per step
    int32_t boost = 0;
    int32_t turnRate = 0;
    int32_t life = 0;
    int32_t drop = 0;
    uint8_t proximityArmed = 0;
    uint8_t dead = 0;
    float launchTime = 0;
};

struct Bullet {
    double x = 0, y = 0, z = 0;
    double vx = 0, vy = 0, vz = 0;
    int32_t life = 380;
    int32_t owner = -1;
    int32_t damage = 0;
    uint8_t groundFire = 0;  // fired by a ground gun: hits aircraft only
};

struct Countermeasure {
    double x = 0, y = 0, z = 0;
    int32_t life = 200;
    int32_t type = 0;  // 0 flare, 1 chaff
    float releaseTime = 0;
};

struct Blast {
    double x = 0, y = 0, z = 0;
    float startTime = 0;
    float size = 0;
};

}  // namespace sim
