/*
 * Runs one session over a UDP socket, as host or as joiner. poll() drives it: datagrams are
 * received and checked, their messages go to hostHello(), handleHost() or handleJoiner(), then
 * timers run and flush() sends step records. The caller reads events with nextEvent() and, in
 * flight, steps with nextStep(). The state moves from Joining or Lobby to Running, can become
 * Ended at any point and never leaves it. lockstep_ is made by beginFlight(), so code using it
 * needs the Running state first. Lost packets are made good by repeating what a peer has not
 * acknowledged.
 */
#include "net/session.h"

#include <algorithm>
#include <limits>

#include "platform/net_crypto.h"

namespace vtr::net {

namespace {

// Larger than kMaxPacketSize, so a datagram somewhat too long still fits and readPacket() can
// count it as a wrong size.
constexpr size_t kReceiveBuffer = 2048;
// Packets taken per poll: a flood cannot hold the frame loop for long.
constexpr int kMaxPacketsPerPoll = 512;
constexpr size_t kRoundTripSamples = 9;
// How often the last words (End, Leave) are sent: they get no answer.
constexpr int kLastWordRepeats = 3;
constexpr uint64_t kRelayNs = 16'666'667;

std::string refuseText(RefuseReason reason) {
    switch (reason) {
        case RefuseReason::Full:
            return "the session is full";
        case RefuseReason::Started:
            return "the session has already started";
        case RefuseReason::DifferentProgram:
            return "the host runs another version of the program";
        case RefuseReason::DifferentData:
            return "the host's game data differ from this machine's";
    }
    // Not reached for a decoded Refuse, since decode() lets only the four reasons through.
    return "the host refused";
}

std::string desyncText(uint32_t worldStep) {
    return "desync at step " + std::to_string(worldStep);
}

}  // namespace

int inputDelayForRoundTrips(const std::vector<uint64_t>& roundTripsNs) {
    std::vector<uint64_t> rtts = roundTripsNs;
    // Sorting through reverse iterators puts the largest first, so entries 0 and 1 are the two
    // slowest joiners.
    std::sort(rtts.rbegin(), rtts.rend());
    // With one joiner the records go straight between it and the host, which takes half a round
    // trip. With more, the worst path runs from the slowest joiner to the host and on to the
    // second slowest: 40 and 20 ms give 20 + 10 + 16.7 = 46.7 ms.
    uint64_t oneWay = 0;
    if (rtts.size() == 1)
        oneWay = rtts[0] / 2;
    else if (rtts.size() >= 2)
        // Joiner to joiner through the host, which passes the records on at its next poll: up
        // to a frame of 60 Hz later.
        oneWay = (rtts[0] + rtts[1]) / 2 + kRelayNs;
    // Rounds up to whole steps and adds one: a way of 2.3 steps gives 3 + 1 = 4. With no joiners
    // or no measurements the sum is 1, which the clamp raises to kDefaultInputDelay.
    const uint64_t steps = (oneWay + kStepNanoseconds - 1) / kStepNanoseconds + 1;
    return static_cast<int>(std::clamp<uint64_t>(steps, kDefaultInputDelay, kMaxInputDelay));
}

NetSession::NetSession(platform::UdpSocket& socket, const SessionKeys& keys,
                       const SessionConfig& config, uint64_t nowNs, const SessionTimeouts& timeouts,
                       bool isHost)
    : socket_(socket),
      keys_(keys),
      config_(config),
      timeouts_(timeouts),
      isHost_(isHost),
      state_(isHost ? SessionState::Lobby : SessionState::Joining),
      now_(nowNs),
      begun_(nowNs) {
    // The texts are cut now just as the wire will cut them. hostHello() and handleJoiner() compare
    // programVersion with one that has travelled, and an uncut one would never match.
    config_.playerName = wireText(config_.playerName, kMaxNameLength);
    config_.programVersion = wireText(config_.programVersion, kMaxTextLength);
    config_.missionId = wireText(config_.missionId, kMaxTextLength);
}

NetSession::~NetSession() = default;

std::unique_ptr<NetSession> NetSession::host(platform::UdpSocket& socket, const SessionKeys& keys,
                                             const SessionConfig& config, uint64_t nowNs,
                                             const SessionTimeouts& timeouts) {
    std::unique_ptr<NetSession> s(new NetSession(socket, keys, config, nowNs, timeouts, true));
    s->localSlot_ = 0;
    s->refreshPlayers();
    return s;
}

std::unique_ptr<NetSession> NetSession::join(platform::UdpSocket& socket, const SessionKeys& keys,
                                             const platform::UdpEndpoint& host,
                                             const SessionConfig& config, uint64_t nowNs,
                                             const SessionTimeouts& timeouts) {
    std::unique_ptr<NetSession> s(new NetSession(socket, keys, config, nowNs, timeouts, false));
    // A joiner has a single peer, the host in slot 0, so the loops over peers_ serve both sides.
    Peer& h = s->peers_[0];
    h.used = true;
    h.endpoint = host;
    h.lastHeard = nowNs;
    h.info.slot = 0;
    std::array<uint8_t, 8> random{};
    if (!platform::secureRandomBytes(random)) {
        // The caller still gets a session, already ended and with the reason in its event, instead
        // of a null pointer. No hello goes out.
        s->end("the system's random source failed");
        return s;
    }
    for (size_t i = 0; i < random.size(); ++i)
        s->nonce_ |= uint64_t{random[i]} << (8 * i);
    s->lastHello_ = nowNs;
    s->send(h, Hello{s->nonce_, s->config_.programVersion, s->config_.archiveHash,
                     s->config_.imageHash, s->config_.playerName});
    return s;
}

std::optional<SessionEvent> NetSession::nextEvent() {
    // The state is not looked at, so the Ended event can still be fetched after the session is
    // over.
    if (events_.empty())
        return std::nullopt;
    SessionEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
}

void NetSession::poll(uint64_t nowNs) {
    // The clock never runs backwards here. Unsigned differences such as now_ - lastHeard would
    // wrap to huge values and set off the timeouts.
    now_ = std::max(now_, nowNs);
    if (state_ == SessionState::Ended)
        return;
    receiveAll();
    if (state_ != SessionState::Ended)
        runTimers();
    // Comes last, so records the host has just received go on to the other joiners within the same
    // poll.
    flush(nowNs);
}

void NetSession::receiveAll() {
    std::array<uint8_t, kReceiveBuffer> buffer{};
    // The state is tested on each round, because a message can end the session while more packets
    // wait.
    for (int i = 0; i < kMaxPacketsPerPoll && state_ != SessionState::Ended; ++i) {
        platform::UdpEndpoint from;
        const std::optional<size_t> size = socket_.receive(from, buffer);
        if (!size)
            break;
        ++stats_.received;
        // A size beyond the buffer means the datagram did not fit, and a span of that size would
        // reach past the end.
        if (*size > buffer.size()) {
            ++stats_.droppedSize;
            continue;
        }
        handleDatagram(from, std::span<const uint8_t>(buffer.data(), *size));
    }
}

void NetSession::handleDatagram(const platform::UdpEndpoint& from, std::span<const uint8_t> bytes) {
    PacketHeader header;
    std::span<const uint8_t> payload;
    switch (readPacket(keys_, bytes, header, payload)) {
        case PacketCheck::Ok:
            break;
        case PacketCheck::WrongSize:
            ++stats_.droppedSize;
            return;
        case PacketCheck::NotOurs:
            ++stats_.droppedForeign;
            return;
        case PacketCheck::WrongVersion:
            ++stats_.droppedVersion;
            return;
        case PacketCheck::WrongSession:
            ++stats_.droppedSession;
            return;
        case PacketCheck::BadMac:
            ++stats_.droppedAuth;
            return;
        case PacketCheck::UnknownType:
            ++stats_.droppedType;
            return;
    }
    // Who sent it: a slot's packets come from the address that slot joined from. A joiner
    // without a slot may only say hello.
    Peer* peer = nullptr;
    if (isHost_) {
        if (header.sender == kNoSlot) {
            if (header.type != MessageType::Hello) {
                ++stats_.droppedUnexpected;
                return;
            }
        } else if (header.sender == 0 || header.sender >= kMaxPlayers ||
                   !peers_[header.sender].used || peers_[header.sender].gone ||
                   peers_[header.sender].endpoint != from) {
            // Late packets of a player dropped from the flight land here too: its slot stays used
            // but is marked gone.
            ++stats_.droppedUnexpected;
            return;
        } else {
            peer = &peers_[header.sender];
        }
    } else {
        if (header.sender != 0 || from != peers_[0].endpoint) {
            ++stats_.droppedUnexpected;
            return;
        }
        peer = &peers_[0];
    }
    // The number is marked only after the MAC check, so a damaged packet cannot use it up. It is
    // spent even if the message is refused below, which does no harm because send() gives each
    // repeat a new number.
    if (peer && !peer->window.accept(header.sequence)) {
        ++stats_.droppedReplay;
        return;
    }
    std::optional<Message> message = decodeMessage(header.type, payload);
    if (!message) {
        ++stats_.droppedMalformed;
        return;
    }
    if (header.type == MessageType::Hello) {
        // Hellos have no slot and so no window: their nonce tells a new joiner from a copy.
        hostHello(from, std::get<Hello>(*message));
        return;
    }
    const bool taken =
        isHost_ ? handleHost(from, header, *message) : handleJoiner(header, *message);
    if (!taken) {
        ++stats_.droppedUnexpected;
        return;
    }
    // Only a message that was taken counts as a sign of life, so a peer whose packets are all
    // refused still times out.
    ++stats_.accepted;
    if (peer)
        peer->lastHeard = now_;
}

void NetSession::hostHello(const platform::UdpEndpoint& from, const Hello& hello) {
    if (!isHost_) {
        ++stats_.droppedUnexpected;
        return;
    }
    for (int s = 1; s < kMaxPlayers; ++s) {
        Peer& p = peers_[s];
        if (p.used && p.nonce == hello.nonce) {
            // The same nonce from another address, or from a player who has left the flight, gets
            // no answer.
            if (p.endpoint != from || p.gone) {
                ++stats_.droppedReplay;
                return;
            }
            // The joiner missed the answer: the same answer again.
            ++stats_.accepted;
            p.lastHeard = now_;
            send(p, Accept{hello.nonce, static_cast<uint8_t>(s), config_.mode, config_.missionId,
                           config_.programVersion, config_.archiveHash, config_.imageHash});
            return;
        }
    }
    // No slot holds this nonce, yet it was accepted once: its joiner has left the lobby. A late
    // copy of the old hello must not seat it again.
    if (usedNonces_.count(hello.nonce)) {
        ++stats_.droppedReplay;
        return;
    }
    ++stats_.accepted;
    std::optional<RefuseReason> refuse;
    int slot = -1;
    for (int s = 1; s < kMaxPlayers && slot < 0; ++s)
        if (!peers_[s].used)
            slot = s;
    // One reason travels, the first that applies: a joiner with another program version hears that
    // even when the lobby is full.
    if (state_ != SessionState::Lobby)
        refuse = RefuseReason::Started;
    else if (hello.programVersion != config_.programVersion)
        refuse = RefuseReason::DifferentProgram;
    else if (hello.archiveHash != config_.archiveHash || hello.imageHash != config_.imageHash)
        refuse = RefuseReason::DifferentData;
    else if (slot < 0)
        refuse = RefuseReason::Full;
    if (refuse) {
        // This peer only lends send() an address. Neither a slot nor the nonce is kept, so if the
        // Refuse gets lost, the joiner's next hello is judged and answered again.
        Peer stranger;
        stranger.endpoint = from;
        send(stranger, Refuse{hello.nonce, *refuse});
        return;
    }
    usedNonces_.insert(hello.nonce);
    // The slot may have been someone's who left the lobby: nothing of theirs is kept.
    Peer& p = peers_[slot];
    p.gone = false;
    p.started = false;
    p.lastSent = 0;
    p.lastStartSent = 0;
    // The new joiner counts its packets from its own start. Against the last owner's window its
    // low numbers could look taken or too old.
    p.window = ReplayWindow{};
    p.acks.fill(0);
    p.roundTrips.clear();
    p.used = true;
    p.endpoint = from;
    p.nonce = hello.nonce;
    p.lastHeard = now_;
    p.info.slot = static_cast<uint8_t>(slot);
    // In head-to-head, odd slots start on side 1 and even ones on side 0, until setSide() changes
    // them.
    p.info.side = config_.mode == GameMode::HeadToHead ? static_cast<uint8_t>(slot % 2) : 0;
    p.info.name = hello.name;
    send(p, Accept{hello.nonce, static_cast<uint8_t>(slot), config_.mode, config_.missionId,
                   config_.programVersion, config_.archiveHash, config_.imageHash});
    refreshPlayers();
    // Makes runTimers() send the new list at once instead of waiting for the lobby interval.
    lobbyDirty_ = true;
    event({SessionEvent::Kind::PlayerJoined, slot, 0, false, hello.name});
}

bool NetSession::handleHost(const platform::UdpEndpoint& from, const PacketHeader& header,
                            Message& message) {
    // handleDatagram() has checked that this slot is in use and that the address is its own, so it
    // can index peers_. A false result means the message does not fit the state, and the caller
    // counts it as unexpected.
    const int slot = header.sender;
    Peer& peer = peers_[slot];
    switch (header.type) {
        case MessageType::LobbyAck: {
            const uint64_t echo = std::get<LobbyAck>(message).echo;
            // An echo can only be a time this session has lived through. A later one would make
            // the subtraction below wrap.
            if (echo > now_ || echo < begun_)
                return false;
            peer.roundTrips.push_back(now_ - echo);
            while (peer.roundTrips.size() > kRoundTripSamples)
                peer.roundTrips.pop_front();
            return true;
        }
        case MessageType::Inputs:
            if (state_ != SessionState::Running)
                return false;
            takeInputs(slot, std::get<Inputs>(message));
            return true;
        case MessageType::Leave:
            dropPeer(slot, DepartureReason::Left);
            return true;
        case MessageType::End: {
            const End& e = std::get<End>(message);
            // A joiner may report a desync but cannot end the session for everyone with HostLeft.
            if (e.reason != EndReason::Desync || state_ != SessionState::Running)
                return false;
            // The slot is passed on so that the joiner that reported the desync is not told of it
            // again.
            desync(e.worldStep, slot);
            return true;
        }
        default:
            return false;
    }
}

bool NetSession::handleJoiner(const PacketHeader& header, Message& message) {
    switch (header.type) {
        case MessageType::Accept: {
            const Accept& a = std::get<Accept>(message);
            // The nonce ties the answer to this machine's own hello.
            if (a.nonce != nonce_)
                return false;
            if (state_ != SessionState::Joining)
                return true;  // a copy of the answer already taken
            // The host has made the same comparison before accepting; the joiner makes it again
            // for itself.
            if (a.programVersion != config_.programVersion) {
                end(refuseText(RefuseReason::DifferentProgram));
                return true;
            }
            if (a.archiveHash != config_.archiveHash || a.imageHash != config_.imageHash) {
                end(refuseText(RefuseReason::DifferentData));
                return true;
            }
            // From now on send() puts this slot in the sender field instead of kNoSlot, and the
            // host accepts more than a hello.
            localSlot_ = a.slot;
            config_.missionId = a.missionId;
            config_.mode = a.mode;
            state_ = SessionState::Lobby;
            event({SessionEvent::Kind::Joined, localSlot_, 0, false, {}});
            return true;
        }
        case MessageType::Refuse: {
            const Refuse& r = std::get<Refuse>(message);
            if (r.nonce != nonce_ || state_ != SessionState::Joining)
                return false;
            end(refuseText(r.reason));
            return true;
        }
        case MessageType::Lobby: {
            // Without an Accept there is no slot to answer from. The host sends another Lobby
            // after its interval, so nothing is lost.
            if (state_ == SessionState::Joining)
                return false;
            const Lobby& l = std::get<Lobby>(message);
            // Answered before the state is looked at. In the lobby this is the only packet a
            // joiner sends regularly, so it also keeps the host from timing it out.
            send(peers_[0], LobbyAck{l.hostTime});
            if (state_ != SessionState::Lobby)
                return true;
            // Each Lobby holds the complete list, so joins and departures are found by comparing
            // it with the previous one. A lost Lobby only delays the events until the next.
            for (const PlayerInfo& p : l.players) {
                const bool known =
                    std::any_of(players_.begin(), players_.end(),
                                [&](const PlayerInfo& q) { return q.slot == p.slot; });
                if (!known && p.slot != localSlot_)
                    event({SessionEvent::Kind::PlayerJoined, p.slot, 0, false, p.name});
            }
            for (const PlayerInfo& q : players_) {
                const bool still =
                    std::any_of(l.players.begin(), l.players.end(),
                                [&](const PlayerInfo& p) { return q.slot == p.slot; });
                if (!still && q.slot != localSlot_)
                    event({SessionEvent::Kind::PlayerLeft, q.slot, 0, false, q.name});
            }
            players_ = l.players;
            config_.mode = l.mode;
            return true;
        }
        case MessageType::Start:
            if (state_ == SessionState::Joining)
                return false;
            // The host repeats Start until it hears Inputs. Copies are taken but not acted on, as
            // a second beginFlight() would replace the running lockstep.
            if (state_ == SessionState::Lobby)
                beginFlight(std::get<Start>(message));
            return true;
        case MessageType::Inputs:
            if (state_ != SessionState::Running)
                return false;
            takeInputs(0, std::get<Inputs>(message));
            return true;
        case MessageType::End: {
            // Taken in every state, even Joining, where the Accept may have been lost on the way.
            const End& e = std::get<End>(message);
            end(e.reason == EndReason::Desync ? desyncText(e.worldStep)
                                              : std::string("the host ended the session"));
            return true;
        }
        default:
            return false;
    }
}

void NetSession::beginFlight(const Start& start) {
    // One bit for each slot: players 0, 1 and 3 give 1 + 2 + 8 = 11. The host calls this from
    // start() and the joiners on receiving Start, so all build their Lockstep from the same
    // values.
    uint8_t mask = 0;
    for (const PlayerInfo& p : start.players)
        mask = static_cast<uint8_t>(mask | (1u << p.slot));
    // The flight needs both this machine and the host in slot 0, since all records pass through
    // the host.
    if (!(mask & (1u << localSlot_)) || !(mask & 1u)) {
        end("the host started the flight without this machine");
        return;
    }
    players_ = start.players;
    config_.mode = start.mode;
    lockstep_ = std::make_unique<Lockstep>(mask, localSlot_, start.inputDelay);
    // Acknowledgements begin at the input delay, not at 0. With a delay of 3, sendInputs() starts
    // at tick 3 and never sends the ticks before it.
    const auto d = static_cast<uint32_t>(lockstep_->inputDelay());
    for (Peer& p : peers_)
        p.acks.fill(d);
    state_ = SessionState::Running;
    // Makes the next flush() send Inputs at once, which tells the host that this joiner has
    // started.
    dirty_ = true;
    event({SessionEvent::Kind::Started, localSlot_, 0, false, {}});
}

void NetSession::takeInputs(int from, const Inputs& inputs) {
    Peer& peer = peers_[from];
    // Inputs prove that the peer has its Start: runTimers() stops repeating it and flush() begins
    // to send to this peer.
    peer.started = true;
    for (const InputBlock& block : inputs.blocks) {
        // A joiner speaks only for itself; the host for everyone but the receiver.
        if (block.player == localSlot_ || (isHost_ && block.player != from))
            continue;
        // Only the host passes records on, so only there does a positive result call for sending
        // at once. A joiner's acknowledgement waits for its next input or heartbeat.
        if (lockstep_->receive(block.player, block.first, block.records) > 0)
            dirty_ = dirty_ || isHost_;
    }
    // Packets may arrive out of order, so an acknowledgement only rises: a late 40 after a 50
    // leaves it at 50.
    for (size_t p = 0; p < inputs.have.size() && p < peer.acks.size(); ++p)
        peer.acks[p] = std::max(peer.acks[p], inputs.have[p]);
    if (!isHost_) {
        for (const Departure& d : inputs.departures) {
            // The host repeats its whole list in each packet. A player whose end tick is already
            // set is skipped, so the event is raised once.
            if (lockstep_->endTick(d.player) != std::numeric_limits<uint32_t>::max())
                continue;
            if (!(lockstep_->players() & (1u << d.player)))
                continue;
            if (d.player == localSlot_) {
                end("the host dropped this machine from the session");
                return;
            }
            // If the host's end tick cannot be applied here, this machine would run other steps
            // than the rest, so it stops.
            if (!lockstep_->depart(d.player, d.endTick)) {
                end("the session lost step agreement with the host");
                return;
            }
            event({SessionEvent::Kind::PlayerLeft,
                   d.player,
                   d.endTick,
                   d.reason == DepartureReason::TimedOut,
                   {}});
        }
    }
    for (const HashReport& h : inputs.hashes) {
        if (const std::optional<uint32_t> step = lockstep_->remoteHash(from, h.worldStep, h.hash)) {
            // With -1 no peer is left out, so the one whose hash differs is told as well.
            desync(*step, -1);
            return;
        }
    }
}

void NetSession::runTimers() {
    if (state_ == SessionState::Joining) {
        if (now_ - begun_ >= timeouts_.joinTimeout) {
            end("no answer from the host");
            return;
        }
        // A lost hello or a lost answer is covered by asking again with the same nonce, by which
        // hostHello() recognises the joiner.
        if (now_ - lastHello_ >= timeouts_.helloInterval) {
            lastHello_ = now_;
            send(peers_[0], Hello{nonce_, config_.programVersion, config_.archiveHash,
                                  config_.imageHash, config_.playerName});
        }
        return;
    }
    if (!isHost_) {
        // A joiner watches only the host, with one limit for the flight and another for the lobby.
        const uint64_t limit =
            state_ == SessionState::Running ? timeouts_.dropTimeout : timeouts_.lobbyTimeout;
        if (now_ - peers_[0].lastHeard >= limit)
            end("lost contact with the host");
        return;
    }
    for (int s = 1; s < kMaxPlayers; ++s) {
        Peer& p = peers_[s];
        if (!p.used || p.gone)
            continue;
        if (state_ == SessionState::Lobby) {
            if (now_ - p.lastHeard >= timeouts_.lobbyTimeout)
                dropPeer(s, DepartureReason::TimedOut);
        } else if (now_ - p.lastHeard >= timeouts_.dropTimeout) {
            dropPeer(s, DepartureReason::TimedOut);
        } else if (!p.started && now_ - p.lastStartSent >= timeouts_.startInterval) {
            // Repeated until the joiner's first Inputs arrive. players_ and the delay do not
            // change during a flight, so each copy says the same as the first.
            p.lastStartSent = now_;
            send(p, Start{static_cast<uint8_t>(lockstep_->inputDelay()), config_.mode, players_});
        }
    }
    // Comes after the loop, so a player who has just timed out is already off the list that goes
    // out.
    if (state_ == SessionState::Lobby &&
        (lobbyDirty_ || now_ - lastLobby_ >= timeouts_.lobbyInterval))
        sendLobbyToAll();
}

void NetSession::flush(uint64_t nowNs) {
    now_ = std::max(now_, nowNs);
    if (state_ != SessionState::Running)
        return;
    for (int s = 0; s < kMaxPlayers; ++s) {
        Peer& p = peers_[s];
        // A joiner that may not have its Start yet would refuse Inputs, so the host holds them
        // back until it has heard from it.
        if (!p.used || p.gone || (isHost_ && !p.started))
            continue;
        // The heartbeat is also the way to resend: each packet is built anew from what the peer
        // has not acknowledged.
        if (dirty_ || now_ - p.lastSent >= timeouts_.heartbeat)
            sendInputs(p);
    }
    // Cleared after the loop, because the flag stands for all peers; clearing it inside would
    // leave out the later ones.
    dirty_ = false;
}

void NetSession::send(Peer& peer, const Message& message) {
    const std::vector<uint8_t> payload = encodeMessage(message);
    // A joiner without a slot has a negative localSlot_ and signs as kNoSlot.
    const uint8_t sender = localSlot_ < 0 ? kNoSlot : static_cast<uint8_t>(localSlot_);
    // One counter serves all peers, so each of them sees gaps in the numbers. The replay window
    // only asks that a number be new.
    const std::vector<uint8_t> packet =
        writePacket(keys_, messageType(message), sender, ++sequence_, payload);
    // Nothing is retried here. lastSent keeps its old value, so in flight the heartbeat falls due
    // as if this packet had never been tried.
    if (packet.empty() || !socket_.send(peer.endpoint, packet)) {
        ++stats_.sendFailures;
        return;
    }
    ++stats_.sent;
    peer.lastSent = now_;
}

void NetSession::sendInputs(Peer& peer) {
    Inputs m;
    m.executed = lockstep_->executed();
    int count = 0;
    // have is indexed by slot, so it must reach the highest one in use: players 0, 1 and 3 give a
    // count of 4, with an entry for the empty slot 2. Slot 0 always plays, so the list is never
    // empty, as decode() requires.
    for (int p = 0; p < kMaxPlayers; ++p)
        if (lockstep_->players() & (1u << p))
            count = p + 1;
    for (int p = 0; p < count; ++p)
        m.have.push_back(lockstep_->have(p));
    for (const auto& [step, hash] : lockstep_->recentHashes(2))
        m.hashes.push_back({step, hash});
    // Departures get no acknowledgement of their own, so the whole list goes into each packet.
    if (isHost_)
        m.departures = departures_;

    // What the receiver lacks: a joiner sends its own records, the host everyone else's.
    struct Range {
        int player;
        uint32_t from, to;
    };
    std::vector<Range> ranges;
    for (int p = 0; p < count; ++p) {
        if (!(lockstep_->players() & (1u << p)))
            continue;
        if (isHost_ ? p == peer.info.slot : p != localSlot_)
            continue;
        const uint32_t from = peer.acks[static_cast<size_t>(p)];
        // Stops at the end tick of a player who has left, so nothing past it is offered.
        const uint32_t to = std::min(lockstep_->have(p), lockstep_->endTick(p));
        if (from < to)
            ranges.push_back({p, from, to});
    }
    // Also keeps the division by ranges.size() below from dividing by zero.
    if (!ranges.empty()) {
        // The oldest missing records first, as many as fit in one datagram.
        const size_t fixed = 4 + 1 + 4 * m.have.size() + 1 + 1 + 12 * m.hashes.size() + 1 +
                             6 * m.departures.size() + 6 * ranges.size();
        // fixed has to follow encode() for Inputs: 12 bytes a hash, 6 a departure and 6 for the
        // head of a block. With two players, two hashes, no departures and one range it is 46,
        // which leaves 1142 - 46 = 1096 bytes for records.
        const size_t budget = kMaxPayloadSize > fixed ? kMaxPayloadSize - fixed : 0;
        // The space is shared out equally, and what one player leaves unused is not given to
        // another. The cap keeps the count within its byte.
        const size_t each = std::min(kMaxBlockRecords, budget / ranges.size() / kStepRecordSize);
        for (const Range& r : ranges) {
            InputBlock block;
            block.player = static_cast<uint8_t>(r.player);
            block.first = r.from;
            for (uint32_t t = r.from; t < r.to && block.records.size() < each; ++t) {
                // A block names only its first tick and the rest follow from their position, so it
                // has to stop at the first gap.
                const StepRecord* rec = lockstep_->record(r.player, t);
                if (!rec)
                    break;
                block.records.push_back(*rec);
            }
            if (!block.records.empty())
                m.blocks.push_back(std::move(block));
        }
    }
    send(peer, m);
}

Lobby NetSession::lobbyMessage() const {
    // now_ comes back in the LobbyAck, and handleHost() subtracts it from the time then. The
    // result includes the wait for each side's next poll.
    return Lobby{now_, config_.mode, players_};
}

void NetSession::sendLobbyToAll() {
    lastLobby_ = now_;
    lobbyDirty_ = false;
    const Lobby lobby = lobbyMessage();
    for (int s = 1; s < kMaxPlayers; ++s)
        if (peers_[s].used && !peers_[s].gone)
            send(peers_[s], lobby);
}

void NetSession::refreshPlayers() {
    // Host first, then rising slots: readPlayers() refuses a list in any other order.
    players_.clear();
    players_.push_back({0, hostSide_, config_.playerName});
    for (int s = 1; s < kMaxPlayers; ++s)
        if (peers_[s].used && !peers_[s].gone)
            players_.push_back(peers_[s].info);
}

bool NetSession::setSide(int slot, int side) {
    if (!isHost_ || state_ != SessionState::Lobby || config_.mode != GameMode::HeadToHead ||
        side < 0 || side > 1 || slot < 0 || slot >= kMaxPlayers)
        return false;
    if (slot == 0) {
        // The host has no entry of its own in peers_, so its side is kept apart.
        hostSide_ = static_cast<uint8_t>(side);
    } else {
        if (!peers_[slot].used || peers_[slot].gone)
            return false;
        peers_[slot].info.side = static_cast<uint8_t>(side);
    }
    refreshPlayers();
    lobbyDirty_ = true;
    return true;
}

bool NetSession::start() {
    if (!isHost_ || state_ != SessionState::Lobby)
        return false;
    std::vector<uint64_t> rtts;
    for (int s = 1; s < kMaxPlayers; ++s)
        if (peers_[s].used && !peers_[s].gone)
            rtts.push_back(roundTrip(s));
    refreshPlayers();
    // A positive setting overrides the measurement but is still capped. A joiner not yet measured
    // counts as a round trip of 0.
    const int delay = config_.inputDelay > 0 ? std::min(config_.inputDelay, kMaxInputDelay)
                                             : inputDelayForRoundTrips(rtts);
    const Start start{static_cast<uint8_t>(delay), config_.mode, players_};
    // Cannot end the session on the host, because refreshPlayers() always lists slot 0. It also
    // leaves the Lobby state, so no new joiner is seated.
    beginFlight(start);
    for (int s = 1; s < kMaxPlayers; ++s) {
        if (peers_[s].used && !peers_[s].gone) {
            // runTimers() counts its repeat interval from here.
            peers_[s].lastStartSent = now_;
            send(peers_[s], start);
        }
    }
    return true;
}

void NetSession::leave() {
    if (state_ == SessionState::Ended)
        return;
    // All copies go out now, because poll() does nothing once the session has ended.
    for (int r = 0; r < kLastWordRepeats; ++r) {
        for (int s = 0; s < kMaxPlayers; ++s) {
            Peer& p = peers_[s];
            if (!p.used || p.gone || (s == 0 && isHost_))
                continue;
            // The host's going ends the session for everyone, a joiner's only its own part. One
            // that is still joining has no slot, and the host would take nothing but a hello from
            // it, so it says nothing.
            if (isHost_)
                send(p, End{EndReason::HostLeft, 0});
            else if (state_ != SessionState::Joining)
                send(p, Leave{});
        }
    }
    end("left the session");
}

void NetSession::dropPeer(int slot, DepartureReason reason) {
    Peer& p = peers_[slot];
    if (!p.used || p.gone)
        return;
    const bool timedOut = reason == DepartureReason::TimedOut;
    if (state_ == SessionState::Running) {
        // The host can pass on exactly the ticks it holds, so the player ends there: with ticks 0
        // to 119 received, the end tick is 120 for everyone.
        const uint32_t endTick = lockstep_->have(slot);
        lockstep_->depart(slot, endTick);
        departures_.push_back({static_cast<uint8_t>(slot), endTick, reason});
        // The slot stays used during the flight, so its peer data is kept and a late hello is
        // still recognised by its nonce.
        p.gone = true;
        dirty_ = true;
        event({SessionEvent::Kind::PlayerLeft, slot, endTick, timedOut, p.info.name});
        return;
    }
    // In the lobby the slot is free for the next joiner at once. The name stays in place until
    // then, which the event below relies on.
    p.used = false;
    refreshPlayers();
    lobbyDirty_ = true;
    event({SessionEvent::Kind::PlayerLeft, slot, 0, timedOut, p.info.name});
}

void NetSession::desync(uint32_t worldStep, int except) {
    // A joiner's only peer is the host, which passes the news on to the rest from handleHost().
    for (int r = 0; r < kLastWordRepeats; ++r)
        for (int s = 0; s < kMaxPlayers; ++s) {
            Peer& p = peers_[s];
            if (p.used && !p.gone && s != except && !(isHost_ && s == 0))
                send(p, End{EndReason::Desync, worldStep});
        }
    end(desyncText(worldStep));
}

void NetSession::end(std::string text) {
    // The first reason stands: later calls change nothing, and the Ended event comes once. Nothing
    // is sent from here, so last words have to go out before the call.
    if (state_ == SessionState::Ended)
        return;
    state_ = SessionState::Ended;
    endText_ = std::move(text);
    event({SessionEvent::Kind::Ended, localSlot_, 0, false, endText_});
}

bool NetSession::wantsLocalInput() const {
    // The state is tested first because lockstep_ is still null before the flight.
    return state_ == SessionState::Running && lockstep_->wantsLocalInput();
}

void NetSession::submitLocalInput(const StepInput& input, const StepControl& control) {
    if (!wantsLocalInput())
        return;
    lockstep_->submitLocal({input, control});
    // Sends the new record with the next flush() instead of waiting for the heartbeat.
    dirty_ = true;
}

std::optional<ReadyStep> NetSession::nextStep() const {
    if (state_ != SessionState::Running)
        return std::nullopt;
    // The caller runs the step it gets and then reports it with stepDone().
    return lockstep_->next();
}

uint8_t NetSession::waitingFor() const {
    return state_ == SessionState::Running ? lockstep_->waitingFor() : 0;
}

void NetSession::stepDone() {
    if (state_ != SessionState::Running)
        return;
    // The state has to be hashed now, before another step changes it. With no stateHash_ set, this
    // machine makes no comparison of its own.
    if (lockstep_->stepDone() && stateHash_) {
        const uint32_t step = lockstep_->worldSteps();
        if (const std::optional<uint32_t> bad = lockstep_->localHash(step, stateHash_())) {
            desync(*bad, -1);
            return;
        }
    }
    if (lockstep_->executed() % 64 == 0)
        trim();
}

void NetSession::trim() {
    // Records every peer has are no longer needed, except for the steps still to run here.
    uint32_t keep = lockstep_->executed();
    // The lowest acknowledgement decides: after 128 steps, with peers at 120 and 125, keep becomes
    // 120. A peer's own records are left out, as it is never sent those.
    for (int s = 0; s < kMaxPlayers; ++s) {
        const Peer& peer = peers_[s];
        // The acknowledgements of a player who has gone no longer rise and would hold on to old
        // records for the rest of the flight.
        if (!peer.used || peer.gone || (isHost_ && s == 0))
            continue;
        for (int p = 0; p < kMaxPlayers; ++p)
            if ((lockstep_->players() & (1u << p)) && p != s && lockstep_->present(p, keep))
                keep = std::min(keep, peer.acks[static_cast<size_t>(p)]);
    }
    lockstep_->forgetBefore(keep);
}

uint64_t NetSession::roundTrip(int slot) const {
    // 0 stands for not measured as well as for a slot that cannot have a measurement.
    if (slot < 1 || slot >= kMaxPlayers || peers_[slot].roundTrips.empty())
        return 0;
    // Works on a copy, because nth_element reorders and handleHost() drops the oldest sample from
    // the front.
    std::vector<uint64_t> v(peers_[slot].roundTrips.begin(), peers_[slot].roundTrips.end());
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    // The median, so one slow packet does not count: the fifth smallest of nine, or the upper of
    // the middle two when the number is even.
    return v[v.size() / 2];
}

}  // namespace vtr::net
