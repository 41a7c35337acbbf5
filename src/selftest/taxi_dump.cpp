/*
 * Builds a plain-text listing of the player's unit and the rest of its group, and writes it
 * through the platform when the environment asks for it. The text builder only reads the World and
 * touches no file, so it works without the variable set. The writer tests the variable first and
 * builds no text when it is missing.
 */
#include "selftest/taxi_dump.h"

#include <cstdio>
#include <span>

#include "selftest/report_file.h"
#include "sim/world.h"

namespace vtr {
namespace {

// The legacy dump's own conversion of radians to degrees.
constexpr double kDegreesPerRadian = 57.3;

// A longer line is cut to 159 characters: snprintf returns the length it wanted to write, so the
// count appended is limited to what the buffer holds besides its terminator.
void append(std::string& out, const char* format, auto... values) {
    char line[160];
    const int n = std::snprintf(line, sizeof line, format, values...);
    if (n > 0)
        out.append(line,
                   static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

}  // namespace

std::string taxiDumpText(const sim::World& world, const std::string& missionId) {
    std::string out = missionId;
    const sim::Unit* player = world.player();
    if (!player) {
        out += " no player\n";
        return out;
    }
    append(out, " player x %.2f y %.2f z %.2f heading %.1f taxi %d group %d\n", player->x,
           player->y, player->z, player->heading * kDegreesPerRadian, player->taxiNetwork,
           player->group);
    for (size_t i = 0; i < world.units.size(); ++i) {
        const sim::Unit& u = world.units[i];
        if (static_cast<int32_t>(i) == world.playerIndex || u.group != player->group)
            continue;
        out += u.name;
        append(out, " wing %d state %d x %.2f y %.2f z %.2f heading %.1f taxi %d:", u.wingSlot,
               u.aiState, u.x, u.y, u.z, u.heading * kDegreesPerRadian, u.taxiNetwork);
        // A unit without a route, or with a number past the mission's list, still gets its line,
        // which then ends at the colon.
        if (u.taxiNetwork >= 0 &&
            static_cast<size_t>(u.taxiNetwork) < world.mission.taxiNetworks.size()) {
            for (const sim::TaxiNode& n :
                 world.mission.taxiNetworks[static_cast<size_t>(u.taxiNetwork)])
                append(out, " %.2f,%.2f/%d", n.x, n.z, n.type);
        }
        out += '\n';
    }
    return out;
}

bool writeTaxiDumpIfAsked(platform::Platform& platform, const sim::World& world,
                          const std::string& missionId, const std::string& path) {
    if (!platform.environment(kTaxiDumpVariable))
        return false;
    const std::string text = taxiDumpText(world, missionId);
    return writeFileReplacing(
        platform, path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace vtr
