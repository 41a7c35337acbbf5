// vtrsim with several humans in one World: every seat's script in one process, or one seat per
// process as a peer of a network flight (host or joiner) over the lockstep session. Each writes
// the same trace, so a peer's trace is the single process's for the same scripts.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace vtr {

class LegacyImage;
class ResourceArchive;

struct MultiOptions {
    // One process: the number of seats (2..8).
    int humans = 0;
    bool headToHead = false;
    std::vector<std::pair<int, std::string>> scripts;  // seat, script file
    std::vector<std::pair<int, int64_t>> leaves;       // seat, the World step it leaves before
    std::vector<std::pair<int, std::string>> names;    // seat, pilot name
    // The input delay whose first steps are empty for every seat (a network flight's).
    int inputDelay = 0;

    // A peer.
    bool host = false;
    int players = 2;    // the host starts once this many are in
    uint16_t port = 0;  // the host's; 0 with portGiven: one the system picks
    bool portGiven = false;
    std::string bind;  // the host's address to bind (any when empty)
    bool join = false;
    std::string address;  // the host, "a.b.c.d[:port]"
    std::string code;
    std::string codeFile;      // the host writes the join code and its port there, a line each
    std::string name;          // this peer's pilot name
    int64_t leaveAfter = -1;   // a joiner leaves the session after this many World steps
    double waitSeconds = 60;   // for the lobby
    double lingerSeconds = 3;  // pumping the session after the last step, for the others' sake
    // Steps as the game's frame clock gives them (40 a second) instead of as fast as the inputs
    // come; the steps not run while waiting are run once the inputs are in.
    bool realtime = false;

    bool any() const { return humans > 0 || host || join; }
};

struct MultiFlight {
    const ResourceArchive* archive = nullptr;
    const LegacyImage* image = nullptr;
    uint64_t archiveHash = 0;
    uint64_t imageHash = 0;
    std::string mission;  // the host's or the single process's
    bool aivm = false;
    int tod = 0;
    int64_t steps = 400;
    int64_t every = 1;
    std::string script;  // seat 0's in one process, this peer's own as a peer
};

int runMultiHuman(const MultiFlight& flight, const MultiOptions& options, std::ostream& out,
                  std::ostream& err);

}  // namespace vtr
