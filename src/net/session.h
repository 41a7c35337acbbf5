// A network session: the lobby, the start and the lockstep flight of up to eight machines, one of
// them the host. The host takes joiners, hands out slots and sides, measures each joiner's round
// trip, picks the input delay and starts the flight; while flying it passes every player's records
// on to the others (the joiners only talk to the host, so only the host's port has to be open),
// drops a player who leaves or falls silent, and ends the session on a state-hash difference.
//
// The caller owns the socket and the clock and pumps the session from its frame loop:
//
//     session.poll(now);                      // packets in, timers, packets out
//     while (a step is due) {
//         if (session.wantsLocalInput())
//             session.submitLocalInput(sampleThisMachine(), control);
//         std::optional<ReadyStep> step = session.nextStep();
//         if (!step)
//             break;                          // waiting for someone's records
//         if (!step->paused)
//             stepTheWorld(step->inputs, step->present);
//         session.stepDone();                 // may ask the state-hash callback
//     }
//     session.flush(now);                     // this frame's own records out at once
//     while (auto event = session.nextEvent()) ...
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "net/lockstep.h"
#include "net/messages.h"
#include "net/packet.h"
#include "net/replay_window.h"
#include "platform/udp_socket.h"

namespace vtr::net {

constexpr uint16_t kDefaultPort = 47810;
// The input delay with no measured round trip, and the least the session ever uses.
constexpr int kDefaultInputDelay = 3;
constexpr int kMaxInputDelay = 30;

// The input delay for the joiners' measured round trips (nanoseconds): enough steps for a record
// to cross the slowest path between two players (through the host), and one more for the spread
// of the delays. A measured round trip already holds the frames a packet waits for at both ends.
int inputDelayForRoundTrips(const std::vector<uint64_t>& roundTripsNs);

struct SessionConfig {
    std::string programVersion;  // the same build on every machine, or the steps differ
    uint64_t archiveHash = 0;    // the game data the World is made from
    uint64_t imageHash = 0;
    std::string playerName;
    // The host's choice; a joiner learns them from the host.
    std::string missionId;
    GameMode mode = GameMode::Coop;
    // The host's input delay in steps; 0 picks it from the measured round trips.
    int inputDelay = 0;
};

struct SessionTimeouts {
    uint64_t helloInterval = 250'000'000;
    uint64_t lobbyInterval = 250'000'000;
    uint64_t startInterval = 100'000'000;
    // A packet goes to every peer at least this often while flying, new records or not.
    uint64_t heartbeat = 50'000'000;
    uint64_t joinTimeout = 10'000'000'000;
    uint64_t lobbyTimeout = 10'000'000'000;
    // Silence that drops a player (or ends the session, for the host's silence) while flying:
    // longer than a passing outage, which only holds the steps until it is over.
    uint64_t dropTimeout = 15'000'000'000;
};

enum class SessionState { Joining, Lobby, Running, Ended };

struct SessionEvent {
    enum class Kind {
        Joined,        // this machine was taken into the lobby (slot)
        PlayerJoined,  // slot
        PlayerLeft,    // slot; fromTick: the first step the AI flies for it; timedOut
        Started,       // the flight starts (the steps are there)
        Ended,         // text says why
    };
    Kind kind = Kind::Ended;
    int slot = -1;
    uint32_t fromTick = 0;
    bool timedOut = false;
    std::string text;
};

// Packets counted by what became of them. Every dropped packet is counted once.
struct NetStats {
    uint64_t received = 0;
    uint64_t accepted = 0;
    uint64_t sent = 0;
    uint64_t sendFailures = 0;
    uint64_t droppedSize = 0;        // truncated, too long, length field wrong
    uint64_t droppedForeign = 0;     // not this protocol
    uint64_t droppedVersion = 0;     // another protocol version
    uint64_t droppedSession = 0;     // another session
    uint64_t droppedAuth = 0;        // the MAC did not check out: forged, damaged, other code
    uint64_t droppedType = 0;        // authentic but of an unknown message type
    uint64_t droppedReplay = 0;      // a sequence number (or hello) seen before
    uint64_t droppedMalformed = 0;   // authentic but the payload breaks the layout
    uint64_t droppedUnexpected = 0;  // authentic but from the wrong address, slot or moment
    uint64_t dropped() const {
        return droppedSize + droppedForeign + droppedVersion + droppedSession + droppedAuth +
               droppedType + droppedReplay + droppedMalformed + droppedUnexpected;
    }
};

class NetSession {
public:
    static std::unique_ptr<NetSession> host(platform::UdpSocket& socket, const SessionKeys& keys,
                                            const SessionConfig& config, uint64_t nowNs,
                                            const SessionTimeouts& timeouts = {});
    static std::unique_ptr<NetSession> join(platform::UdpSocket& socket, const SessionKeys& keys,
                                            const platform::UdpEndpoint& host,
                                            const SessionConfig& config, uint64_t nowNs,
                                            const SessionTimeouts& timeouts = {});
    ~NetSession();
    NetSession(const NetSession&) = delete;
    NetSession& operator=(const NetSession&) = delete;

    // The World's state hash, asked after every kHashCheckSteps World steps. Without one no
    // hashes are compared.
    void setStateHash(std::function<uint64_t()> stateHash) { stateHash_ = std::move(stateHash); }

    void poll(uint64_t nowNs);
    void flush(uint64_t nowNs);
    std::optional<SessionEvent> nextEvent();

    // Host, in the lobby: a head-to-head player's side (0 or 1). False when not allowed.
    bool setSide(int slot, int side);
    // Host, in the lobby: starts the flight with the players there now.
    bool start();
    // Leaves (a host's leaving ends the session for everyone).
    void leave();

    bool wantsLocalInput() const;
    void submitLocalInput(const StepInput& input, const StepControl& control);
    std::optional<ReadyStep> nextStep() const;
    void stepDone();
    // The players whose records the next step waits for.
    uint8_t waitingFor() const;

    bool isHost() const { return isHost_; }
    SessionState state() const { return state_; }
    int localSlot() const { return localSlot_; }
    const std::vector<PlayerInfo>& players() const { return players_; }
    GameMode mode() const { return config_.mode; }
    // The host's mission (a joiner knows it once taken into the lobby).
    const std::string& missionId() const { return config_.missionId; }
    int inputDelay() const { return lockstep_ ? lockstep_->inputDelay() : 0; }
    // The host's measured round trip to a joiner (median of the last few), nanoseconds.
    uint64_t roundTrip(int slot) const;
    const std::string& endText() const { return endText_; }
    const NetStats& stats() const { return stats_; }
    const Lockstep* lockstep() const { return lockstep_.get(); }

private:
    struct Peer {
        bool used = false;
        bool gone = false;
        bool started = false;
        platform::UdpEndpoint endpoint;
        uint64_t nonce = 0;
        PlayerInfo info;
        uint64_t lastHeard = 0;
        uint64_t lastSent = 0;
        uint64_t lastStartSent = 0;
        ReplayWindow window;
        std::array<uint32_t, kMaxPlayers> acks{};
        std::deque<uint64_t> roundTrips;
    };

    NetSession(platform::UdpSocket& socket, const SessionKeys& keys, const SessionConfig& config,
               uint64_t nowNs, const SessionTimeouts& timeouts, bool isHost);

    void receiveAll();
    void handleDatagram(const platform::UdpEndpoint& from, std::span<const uint8_t> bytes);
    bool handleHost(const platform::UdpEndpoint& from, const PacketHeader& header,
                    Message& message);
    bool handleJoiner(const PacketHeader& header, Message& message);
    void hostHello(const platform::UdpEndpoint& from, const Hello& hello);
    void takeInputs(int from, const Inputs& inputs);
    void runTimers();
    void send(Peer& peer, const Message& message);
    void sendInputs(Peer& peer);
    void sendLobbyToAll();
    Lobby lobbyMessage() const;
    void refreshPlayers();
    void beginFlight(const Start& start);
    void dropPeer(int slot, DepartureReason reason);
    void desync(uint32_t worldStep, int except);
    void end(std::string text);
    void trim();
    void event(SessionEvent e) { events_.push_back(std::move(e)); }

    platform::UdpSocket& socket_;
    SessionKeys keys_;
    SessionConfig config_;
    SessionTimeouts timeouts_;
    bool isHost_;
    SessionState state_;
    int localSlot_ = -1;
    uint8_t hostSide_ = 0;
    uint64_t now_ = 0;
    uint64_t begun_ = 0;
    uint64_t sequence_ = 0;
    uint64_t nonce_ = 0;
    uint64_t lastHello_ = 0;
    uint64_t lastLobby_ = 0;
    bool lobbyDirty_ = false;
    bool dirty_ = false;
    // Peers by slot: the host's joiners, or a joiner's host in slot 0.
    std::array<Peer, kMaxPlayers> peers_;
    std::set<uint64_t> usedNonces_;
    std::vector<PlayerInfo> players_;
    std::vector<Departure> departures_;
    std::unique_ptr<Lockstep> lockstep_;
    std::function<uint64_t()> stateHash_;
    std::deque<SessionEvent> events_;
    std::string endText_;
    NetStats stats_;
};

}  // namespace vtr::net
