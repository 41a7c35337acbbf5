// Headless peers of a network flight on the loopback, each the vtrsim runner in a thread of its
// own with its own script: every peer's trace must be the single process's trace of the same
// scripts, byte for byte, in co-op and head-to-head, and when a player leaves mid-flight.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vtrsim_fixture.h"

namespace {

using namespace vtrsimtest;
using datakit::MissionWriter;

constexpr int32_t yField(int32_t wu) {
    return wu * 16;
}

// The player and a wingman in the air, two enemy fighters ahead of them.
MissionWriter dogfight() {
    MissionWriter m;
    auto& player = m.add("VTR", 32768, yField(1500), 20000, 0, 2);
    player.id = 1;
    player.group = 7;
    auto& wing = m.add("F16", 32868, yField(1500), 19900, 0, 2);
    wing.id = 2;
    wing.group = 7;
    wing.wingSlot = 1;
    for (int i = 0; i < 2; ++i) {
        auto& e = m.add("MIG29", 32768 + 200 * i, yField(1600), 26000, 0, 4);
        e.id = static_cast<uint8_t>(3 + i);
        e.group = 5;
        e.wingSlot = static_cast<uint8_t>(i);
        e.heading = 128;  // toward the player
    }
    return m;
}

// A different flight for every seat: turns, climbs, the radar, a target and the weapons.
std::string seatScript(int seat) {
    std::ostringstream s;
    const int t = 40 + 7 * seat;
    s << t << " hold " << (seat % 2 ? "Left" : "Right") << '\n';
    s << t + 15 + seat << " release " << (seat % 2 ? "Left" : "Right") << '\n';
    s << t + 30 << " hold Down\n" << t + 50 << " release Down\n";
    s << t + 60 << " press R\n" << t + 61 << " press Enter\n";
    s << t + 70 << " press " << (seat % 3 ? "9" : "0") << '\n';
    s << t + 90 << " hold Space\n" << t + 105 << " release Space\n";
    s << t + 120 << " press 3\n" << t + 125 << " hold Space\n" << t + 140 << " release Space\n";
    s << t + 150 << " press C\n" << t + 160 << " press Tab\n";
    return s.str();
}

class NetworkPeers : public DataFolder {
protected:
    static constexpr const char* kCode = "ABCDE-12345";
    static constexpr int kSteps = 320;

    void SetUp() override { writeData({{"M01", dogfight()}}); }

    std::string scriptFile(int seat) {
        const fs::path p = dir_ / ("seat" + std::to_string(seat) + ".txt");
        std::ofstream(p) << seatScript(seat);
        return p.string();
    }

    std::vector<std::string> common() const {
        return {"--res",   (dir_ / "RESOURCE.RES").string(),
                "--steps", std::to_string(kSteps),
                "--every", "4"};
    }

    static Run call(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Run r;
        r.code = vtr::runVtrsim(args, out, err);
        r.out = out.str();
        r.err = err.str();
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            r.lines.push_back(l);
        return r;
    }

    // The slot a peer was given, from its standard error.
    static int slotOf(const Run& r) {
        std::smatch m;
        static const std::regex re("slot ([0-9]) of");
        return std::regex_search(r.err, m, re) ? std::stoi(m[1]) : -1;
    }

    // Host and joiners (scripts by peer: peer p flies script p), each in its thread. joinerExtra
    // is given to the joiner of that peer number.
    std::vector<Run> flyPeers(int peers, bool headToHead, int delay,
                              const std::vector<std::vector<std::string>>& peerExtra = {}) {
        const fs::path codeFile = dir_ / "code.txt";
        fs::remove(codeFile);
        std::vector<Run> runs(static_cast<size_t>(peers));
        std::vector<std::thread> threads;
        auto extra = [&](int p) {
            return static_cast<size_t>(p) < peerExtra.size() ? peerExtra[static_cast<size_t>(p)]
                                                             : std::vector<std::string>{};
        };
        std::vector<std::string> host = common();
        for (const std::string& a :
             {std::string("--host"), std::string("0"), std::string("--players"),
              std::to_string(peers), std::string("--code"), std::string(kCode),
              std::string("--code-file"), codeFile.string(), std::string("--input-delay"),
              std::to_string(delay), std::string("--linger"), std::string("2"),
              std::string("--script"), scriptFile(0)})
            host.push_back(a);
        if (headToHead)
            host.push_back("--head-to-head");
        host.push_back("M01");
        threads.emplace_back([&runs, host] { runs[0] = call(host); });
        std::string port;
        for (int i = 0; i < 600 && port.empty(); ++i) {
            std::ifstream in(codeFile);
            std::string code;
            std::getline(in, code);
            std::getline(in, port);
            if (port.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_FALSE(port.empty()) << "the host's code file";
        for (int p = 1; p < peers; ++p) {
            std::vector<std::string> join = common();
            for (const std::string& a : {std::string("--join"), "127.0.0.1:" + port,
                                         std::string(kCode), std::string("--linger"),
                                         std::string("2"), std::string("--script"), scriptFile(p)})
                join.push_back(a);
            for (const std::string& a : extra(p))
                join.push_back(a);
            threads.emplace_back([&runs, join, p] { runs[static_cast<size_t>(p)] = call(join); });
            // One at a time; under load the seats may still come in another order, which the
            // single process follows (it gives each peer's script the seat that peer was given).
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        for (std::thread& t : threads)
            t.join();
        return runs;
    }

    // The single process with peer p's script in the seat p was given.
    Run singleProcess(const std::vector<Run>& peers, bool headToHead, int delay,
                      const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = common();
        args.push_back("--humans");
        args.push_back(std::to_string(peers.size()));
        args.push_back("--input-delay");
        args.push_back(std::to_string(delay));
        for (size_t p = 0; p < peers.size(); ++p) {
            args.push_back("--script-for");
            args.push_back(std::to_string(slotOf(peers[p])));
            args.push_back(scriptFile(static_cast<int>(p)));
        }
        if (headToHead)
            args.push_back("--head-to-head");
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("M01");
        return call(args);
    }
};

TEST_F(NetworkPeers, EveryPeersTraceIsTheSingleProcessTrace) {
    struct Case {
        const char* what;
        int peers;
        bool headToHead;
        int delay;
    };
    const Case cases[] = {
        {"two, co-op", 2, false, 3},
        {"four, head-to-head", 4, true, 5},
    };
    for (const Case& c : cases) {
        const std::vector<Run> peers = flyPeers(c.peers, c.headToHead, c.delay);
        const Run single = singleProcess(peers, c.headToHead, c.delay);
        ASSERT_EQ(single.code, 0) << c.what << ": " << single.err;
        // Every seat is taken once: the host's 0, the joiners' in the order they arrived.
        std::vector<int> seats;
        for (size_t p = 0; p < peers.size(); ++p) {
            ASSERT_EQ(peers[p].code, 0) << c.what << " peer " << p << ": " << peers[p].err;
            seats.push_back(slotOf(peers[p]));
            EXPECT_TRUE(peers[p].out == single.out) << c.what << ": peer " << p << " differs";
        }
        EXPECT_EQ(seats[0], 0) << c.what;
        std::sort(seats.begin(), seats.end());
        for (size_t p = 0; p < seats.size(); ++p)
            EXPECT_EQ(seats[p], static_cast<int>(p)) << c.what;
        // The flight is worth comparing: every human's aircraft is there and flew.
        const std::vector<StateView> s = states(single.lines);
        ASSERT_FALSE(s.empty());
        EXPECT_NE(s.back().line.find("\"humans\":[{\"seat\":1"), std::string::npos) << c.what;
        EXPECT_NE(single.out.find("RADAR ON"), std::string::npos) << c.what;
        EXPECT_NE(single.out.find("\"kind\":11"), std::string::npos) << c.what << ": gunfire";
    }
}

TEST_F(NetworkPeers, APlayerWhoLeavesIsFlownOnByTheAiAlikeEverywhere) {
    const std::vector<Run> peers = flyPeers(3, false, 3, {{}, {}, {"--leave-after", "150"}});
    for (const Run& r : peers)
        ASSERT_EQ(r.code, 0) << r.err;
    // The seat the leaver was given (the joiners' seats go by the order their hellos arrive).
    const int leaver = slotOf(peers[2]);
    ASSERT_TRUE(leaver == 1 || leaver == 2) << peers[2].err;
    std::smatch m;
    const std::regex re("seat " + std::to_string(leaver) + " left before step ([0-9]+)");
    ASSERT_TRUE(std::regex_search(peers[0].err, m, re)) << peers[0].err;
    const std::string step = m[1];
    EXPECT_EQ(peers[0].out, peers[1].out) << "the host and the joiner who stayed";
    const Run single = singleProcess(peers, false, 3, {"--leave", std::to_string(leaver), step});
    ASSERT_EQ(single.code, 0) << single.err;
    EXPECT_TRUE(peers[0].out == single.out);
    EXPECT_NE(single.out.find("PLAYER " + std::to_string(leaver + 1) + " LEFT - THE AI FLIES ON"),
              std::string::npos);
}

}  // namespace
