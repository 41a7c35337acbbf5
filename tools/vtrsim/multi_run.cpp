/*
 * Flies one mission with several human seats, either all of them in this process or as one peer of
 * a lockstep network session. runMultiHuman chooses between runSingleProcess and runPeer. Both
 * turn scripts into one optional input per seat and pass the list to MultiWorld::runStep, which
 * applies it, steps the World and writes the trace to out; messages for the user go to err. A peer
 * passes through socket, lobby, flight and a last stretch of pumping, and its World moves when the
 * session hands over a ready step.
 */
#include "multi_run.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>

#include "app/launch_options.h"
#include "records/world_hash.h"
#include "app/world_session.h"
#include "app/world_targets.h"
#include "net/join_code.h"
#include "net/session.h"
#include "notice_watch.h"
#include "platform/process/process_services.h"
#include "platform/udp_socket.h"
#include "render/model_cache.h"
#include "scripted_human.h"
#include "sim/human_input.h"
#include "trace_lines.h"

namespace vtr {
namespace {

// Goes into the session config as it stands. It carries no build number, so two builds of vtrsim
// give the same text here.
constexpr const char* kProgramVersion = "vtrsim";

// A steady clock, so that setting the system time during a run cannot shift the lobby deadline,
// the realtime step count or the linger.
uint64_t nowNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

// An empty path is a seat without a script: it succeeds and leaves actions as they were.
bool readScript(const std::string& path, std::vector<ScriptAction>& actions, std::string& error) {
    if (path.empty())
        return true;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the script " + path;
        return false;
    }
    return parseScript(file, actions, error);
}

// The World of the flight with its trace: every machine and the single process run each step
// through here with the seats' inputs, so their traces are made alike.
class MultiWorld {
public:
    // The flight is kept by reference and must outlive this object; its archive and image are
    // dereferenced here, so neither may be null.
    MultiWorld(const MultiFlight& flight, std::vector<sim::HumanSeat> seats)
        : flight_(flight),
          launch_(launchOptions(flight)),
          session_(*flight.archive, *flight.image, launch_, values_),
          models_(*flight.archive) {
        // reportEvents takes the events from the World after a phase and clears them itself, so
        // they have to be kept until then.
        session_.setKeepEvents(true);
        SceneGraphics graphics;
        graphics.models = &models_;
        session_.setGraphics(graphics);
        session_.setTargets(&targets_);
        session_.world().humanSeats = std::move(seats);
    }

    sim::World& world() { return session_.world(); }

    // Marks the notices before the mission starts, so those posted by the start come out as step
    // 0. No expiry time is given, as no step has run yet.
    bool start(std::ostream& out, std::string& error) {
        watch_.mark(world());
        if (!session_.startMission(flight_.mission, nullptr, error))
            return false;
        out << missionLine(world(), flight_.mission, session_.timeOfDay()) << '\n';
        watch_.report(out, 0, world(), std::nullopt);
        reportEvents(out, 0, world());
        return true;
    }

    // World step `step` (from 1) with each seat's input; none for a seat that is not there,
    // which from then on is the AI's.
    void runStep(std::ostream& out, int64_t step,
                 const std::vector<std::optional<sim::HumanStepInput>>& inputs) {
        sim::World& w = world();
        // The step is traced in two phases, inputs first and then the World's own step. Notices
        // expire in the second one, so only its report is given a mission time to compare against.
        watch_.mark(w);
        // Departures come before any input of the step is applied. The loop starts at 1, so seat 0
        // is not handed to the AI here even when it has no input.
        for (size_t k = 1; k < w.humanCount() && k < inputs.size(); ++k)
            if (!inputs[k] && w.humanAt(k).unit >= 0)
                w.humanLeaves(k);
        // session_.step takes seat 0's sample alone; the other seats act through applyStepInput.
        // Without an input for seat 0 this stays a default sample.
        sim::ControlSample first;
        for (size_t k = 0; k < w.humanCount() && k < inputs.size(); ++k) {
            if (!inputs[k])
                continue;
            const sim::ControlSample s = sim::applyStepInput(w, k, *inputs[k]);
            if (k == 0)
                first = s;
        }
        session_.checkEndNotice();
        watch_.report(out, step, w, std::nullopt);
        reportEvents(out, step, w);

        // Marked afresh, or the notices just reported would be written a second time after the
        // step.
        watch_.mark(w);
        session_.savePreviousPoses();
        session_.step(first);
        watch_.report(out, step, w, w.missionTime);
        reportEvents(out, step, w);
        // With every = 10 the states of steps 10, 20, 30 are written; zero or less turns state
        // lines off and also keeps the remainder from dividing by zero.
        if (flight_.every > 0 && step % flight_.every == 0)
            out << stateLine(step, w) << '\n';
    }

    void finish(std::ostream& out) { out << outcomeLine(world()) << '\n'; }

private:
    // Static because the constructor calls it in its initializer list, before the object is
    // complete.
    static LaunchOptions launchOptions(const MultiFlight& flight) {
        LaunchOptions launch;
        launch.directStart = true;
        launch.skipIntro = true;
        launch.missionId = flight.mission;
        launch.useAiBridge = flight.aivm;
        launch.timeOfDayOverride = flight.tod;
        return launch;
    }

    const MultiFlight& flight_;
    // Members are built in the order declared: launch_ and values_ are handed to session_'s
    // constructor and must stay above it.
    LaunchOptions launch_;
    ShellValues values_;
    WorldSession session_;
    ModelCache models_;
    WorldTargets targets_;
    NoticeWatch watch_;
};

// Gathers each seat's script, side, name and leaving step first, then runs the steps in one loop.
// Returns 1 when a script cannot be read or the mission does not start, otherwise 0.
int runSingleProcess(const MultiFlight& flight, const MultiOptions& o, std::ostream& out,
                     std::ostream& err) {
    const auto seats = static_cast<size_t>(o.humans);
    std::vector<sim::HumanSeat> seatList(seats);
    std::vector<ScriptedHuman> humans(seats);
    // The largest value stands for a seat that does not leave, as the step count stays below it.
    std::vector<int64_t> leaveAt(seats, INT64_MAX);
    std::string error;
    for (size_t k = 0; k < seats; ++k) {
        // Head-to-head seats start on side seat mod 2, as a lobby starts its joiners.
        seatList[k].otherSide = o.headToHead && k % 2 == 1;
        std::string path = k == 0 ? flight.script : std::string();
        // Seat 0 falls back on the flight's script, the others on none. If a seat is listed twice,
        // the last entry wins.
        for (const auto& [seat, file] : o.scripts)
            if (static_cast<size_t>(seat) == k)
                path = file;
        std::vector<ScriptAction> actions;
        if (!readScript(path, actions, error)) {
            err << "vtrsim: " << error << '\n';
            return 1;
        }
        humans[k] = ScriptedHuman(std::move(actions));
        // A leaving step for seat 0 is ignored, in keeping with runStep.
        for (const auto& [seat, step] : o.leaves)
            if (static_cast<size_t>(seat) == k && k > 0)
                leaveAt[k] = step;
        for (const auto& [seat, name] : o.names)
            if (static_cast<size_t>(seat) == k)
                seatList[k].pilotName = name;
    }
    MultiWorld mw(flight, seatList);
    if (!mw.start(out, error)) {
        err << error << '\n';
        return 1;
    }
    std::vector<std::optional<sim::HumanStepInput>> inputs(seats);
    for (int64_t s = 1; s <= flight.steps; ++s) {
        // A seat leaving at step 50 gives its last input at 49. With an input delay of 3, steps 1
        // to 3 are empty and the script is first asked at step 4: holds written for steps 1 to 3
        // take effect then, but presses written for them are lost.
        for (size_t k = 0; k < seats; ++k) {
            if (s >= leaveAt[k])
                inputs[k].reset();
            else if (s <= o.inputDelay)
                inputs[k] = sim::HumanStepInput{};  // the empty first records of a network flight
            else
                inputs[k] = humans[k].inputFor(s);
        }
        mw.runStep(out, s, inputs);
    }
    mw.finish(out);
    return 0;
}

// No path counts as success, so a host that was not asked for a file carries on.
bool writeCodeFile(const std::string& path, const std::string& code, uint16_t port) {
    return path.empty() ||
           platform::writeFileDurably(path, code + "\n" + std::to_string(port) + "\n");
}

// Takes one seat through the whole session. Returns 0 after the last step or after leaving by
// choice, and 1 for a setup error, a lobby timeout or a session that ends during the flight.
int runPeer(const MultiFlight& given, const MultiOptions& o, std::ostream& out, std::ostream& err) {
    std::string error;
    std::vector<ScriptAction> actions;
    if (!readScript(given.script, actions, error)) {
        err << "vtrsim: " << error << '\n';
        return 1;
    }
    ScriptedHuman me(std::move(actions));

    std::string code = o.code;
    // Only a host draws a code; a joiner's goes to the key derivation as given.
    if (o.host && code.empty()) {
        const auto drawn = net::generateJoinCode();
        if (!drawn) {
            err << "vtrsim: no join code: the system's random source failed\n";
            return 1;
        }
        code = *drawn;
    }
    const auto keys = net::deriveSessionKeys(code);
    if (!keys) {
        err << "vtrsim: not a join code: " << code << '\n';
        return 1;
    }
    uint32_t bindAddress = platform::UdpEndpoint::kAny;
    if (o.host && !o.bind.empty()) {
        const auto at = platform::resolveUdpEndpoint(o.bind, 0, error);
        if (!at) {
            err << "vtrsim: " << error << '\n';
            return 1;
        }
        bindAddress = at->address;
    }
    // A joiner binds port 0 and lets the system pick. A host may ask for the same by giving 0,
    // which is why portGiven is tested and not the number.
    const uint16_t port = o.host ? (o.portGiven ? o.port : net::kDefaultPort) : 0;
    auto socket = platform::openUdpSocket(bindAddress, port, error);
    if (!socket) {
        err << "vtrsim: " << error << '\n';
        return 1;
    }
    net::SessionConfig config;
    config.programVersion = kProgramVersion;
    config.archiveHash = given.archiveHash;
    config.imageHash = given.imageHash;
    config.playerName = o.name;
    config.missionId = given.mission;
    config.mode = o.headToHead ? net::GameMode::HeadToHead : net::GameMode::Coop;
    config.inputDelay = o.inputDelay;
    std::unique_ptr<net::NetSession> session;
    if (o.host) {
        session = net::NetSession::host(*socket, *keys, config, nowNs());
        const std::string shown = net::formatJoinCode(*net::normalizeJoinCode(code));
        // The port is read back from the socket, since the one asked for may have been 0. endl
        // flushes, so a waiting script sees the line at once.
        err << "vtrsim: join code " << shown << " on port " << socket->localPort() << std::endl;
        // Written after the socket is bound, so a reader of the file finds the port really in use.
        if (!writeCodeFile(o.codeFile, shown, socket->localPort())) {
            err << "vtrsim: cannot write " << o.codeFile << '\n';
            return 1;
        }
    } else {
        const auto hostAt = platform::resolveUdpEndpoint(o.address, net::kDefaultPort, error);
        if (!hostAt) {
            err << "vtrsim: " << error << '\n';
            return 1;
        }
        session = net::NetSession::join(*socket, *keys, *hostAt, config, nowNs());
    }

    // Empties the event queue and keeps the text of an Ended event in error for the messages
    // further down; other kinds are dropped. It sets ended but does not reset it.
    auto drainEvents = [&](bool& ended) {
        while (auto e = session->nextEvent()) {
            if (e->kind == net::SessionEvent::Kind::Ended) {
                ended = true;
                error = e->text;
            }
        }
    };

    // ---- The lobby ----
    const uint64_t lobbyUntil = nowNs() + static_cast<uint64_t>(o.waitSeconds * 1e9);
    bool ended = false;
    while (session->state() != net::SessionState::Running) {
        const uint64_t now = nowNs();
        session->poll(now);
        drainEvents(ended);
        if (ended || session->state() == net::SessionState::Ended) {
            err << "vtrsim: " << (error.empty() ? session->endText() : error) << '\n';
            return 1;
        }
        // The host starts once enough players are in and every slot but its own 0 has a round
        // trip; a value of 0 is taken as not measured yet. The Lobby test keeps start() from being
        // called again in a later state.
        if (o.host && session->state() == net::SessionState::Lobby &&
            session->players().size() >= static_cast<size_t>(o.players)) {
            bool measured = true;
            for (const net::PlayerInfo& p : session->players())
                if (p.slot != 0 && session->roundTrip(p.slot) == 0)
                    measured = false;
            if (measured)
                session->start();
        }
        session->flush(now);
        if (now > lobbyUntil) {
            err << "vtrsim: the lobby timed out\n";
            return 1;
        }
        socket->wait(5);
    }

    // ---- The flight: seats in slot order, the mission and mode from the host ----
    const std::vector<net::PlayerInfo> players = session->players();
    MultiFlight flight = given;
    // The session's mission and mode replace this peer's own options, so that all build the same
    // World.
    flight.mission = session->missionId();
    const bool headToHead = session->mode() == net::GameMode::HeadToHead;
    std::vector<sim::HumanSeat> seats(players.size());
    std::vector<int> slotOfSeat(players.size());
    // Seats are numbered without gaps while slots may have them: slots 0 and 2 become seats 0 and
    // 1. Sides are relative to the first player, so sides 1, 0, 1 give otherSide false, true,
    // false.
    for (size_t k = 0; k < players.size(); ++k) {
        seats[k].otherSide = headToHead && players[k].side != players[0].side;
        seats[k].pilotName = players[k].name;
        slotOfSeat[k] = players[k].slot;
    }
    err << "vtrsim: slot " << session->localSlot() << " of " << players.size() << ", input delay "
        << session->inputDelay() << std::endl;
    MultiWorld mw(flight, seats);
    if (!mw.start(out, error)) {
        err << error << '\n';
        // Leaving needs the flush after it, as the process stops pumping the session here.
        session->leave();
        session->flush(nowNs());
        return 1;
    }
    session->setStateHash([&mw] { return worldStateHash(mw.world()); });

    std::vector<std::optional<sim::HumanStepInput>> inputs(seats.size());
    std::vector<bool> gone(seats.size(), false);
    int64_t s = 0;
    const int local = session->localSlot();
    bool left = false;
    const uint64_t flying = nowNs();
    while (s < flight.steps && !ended && !left) {
        const uint64_t now = nowNs();
        session->poll(now);
        // In realtime, the whole steps elapsed since the flight began: 1.5 seconds at 40 a second
        // makes 60. Otherwise the full count, which leaves the inputs as the one limit.
        const int64_t due = o.realtime
                                ? static_cast<int64_t>((now - flying) / net::kStepNanoseconds)
                                : flight.steps;
        int ran = 0;
        // At most 400 steps run before control goes back to poll and flush, so a long catch-up
        // does not hold up the network.
        while (s < flight.steps && s < due && ran < 400) {
            // The script is asked for the tick still to be recorded, not for the World step s.
            // Ticks count from 0 and script steps from 1, so with 3 records held it is asked for
            // step 4.
            if (session->wantsLocalInput()) {
                const uint32_t tick = session->lockstep()->have(local);
                const sim::HumanStepInput in = me.inputFor(static_cast<int64_t>(tick) + 1);
                session->submitLocalInput(sim::packStepInput(in), {});
            }
            const std::optional<net::ReadyStep> ready = session->nextStep();
            if (!ready)
                break;
            ++s;
            for (size_t k = 0; k < seats.size(); ++k) {
                const int slot = slotOfSeat[k];
                // One bit per slot: slot 2 is tested with 4. A missing bit empties the seat's
                // input, which makes runStep hand it over; gone keeps the message to one per seat.
                if (ready->present & (1u << slot)) {
                    inputs[k] = sim::unpackStepInput(ready->inputs[static_cast<size_t>(slot)]);
                } else {
                    inputs[k].reset();
                    if (!gone[k]) {
                        gone[k] = true;
                        err << "vtrsim: seat " << k << " left before step " << s << std::endl;
                    }
                }
            }
            // Headless peers never pause: every lockstep step is a World step.
            mw.runStep(out, s, inputs);
            session->stepDone();
            ++ran;
            // Tested after the step has run, so a value of 0 still flies step 1. A host ignores
            // it.
            if (o.leaveAfter >= 0 && s >= o.leaveAfter && !o.host) {
                left = true;
                break;
            }
        }
        session->flush(nowNs());
        drainEvents(ended);
        // Waits on the socket only when no step could run; otherwise the loop goes straight round.
        if (ran == 0 && !ended)
            socket->wait(2);
    }
    // The outcome line is written however the flight stopped, including after an early end.
    mw.finish(out);
    if (left) {
        session->leave();
        session->flush(nowNs());
        return 0;
    }
    if (ended) {
        err << "vtrsim: " << error << '\n';
        return 1;
    }
    // The others may still lack this machine's last records: they go out again until then.
    const uint64_t lingerUntil = nowNs() + static_cast<uint64_t>(o.lingerSeconds * 1e9);
    // An Ended event seen here just stops the pumping; the flight is complete and the result stays
    // 0.
    while (!ended && nowNs() < lingerUntil) {
        session->poll(nowNs());
        session->flush(nowNs());
        drainEvents(ended);
        socket->wait(5);
    }
    return 0;
}

}  // namespace

// The seat count and the per-seat scripts, leaves and names serve the single process; a peer does
// not look at them.
int runMultiHuman(const MultiFlight& flight, const MultiOptions& options, std::ostream& out,
                  std::ostream& err) {
    if (options.host || options.join)
        return runPeer(flight, options, out, err);
    return runSingleProcess(flight, options, out, err);
}

}  // namespace vtr
