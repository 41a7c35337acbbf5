// Videos in the shell: the intro list at start-up, its skip by key or click (the rest of the list
// is not played), the front end's queue, and none of it with --nointro. The fake window's clock
// moves 10 ms a message pump; each pump records whether a video is playing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/launch_options.h"
#include "app/shell.h"
#include "datakit/archive_writer.h"
#include "datakit/front_end_fixture.h"
#include "datakit/image_writer.h"
#include "datakit/kdv_writer.h"
#include "fake_gl.h"
#include "fake_platform.h"
#include "frontend/save_file.h"

namespace {

namespace fs = std::filesystem;
using vtrtest::FakePlatform;
using vtrtest::FakeWindow;

void writeVideo(const fs::path& file, int frames) {
    datakit::KdvWriter w(8, 8, 8);  // 15 frames a second
    for (int n = 0; n < frames; ++n) {
        datakit::KdvFrameWriter f;
        f.fill(static_cast<uint8_t>(n + 1)).repeat().repeat().repeat();
        w.frame(f.payload());
    }
    ASSERT_TRUE(w.writeFile(file.string()));
}

// Queues its videos once, on the first front-end step.
class QueueingPort : public vtr::FrontEndPort {
public:
    std::vector<std::string> queue;
    std::vector<std::string> takeVideoQueue() override { return std::move(queue); }
};

class ShellVideo : public ::testing::Test {
protected:
    void SetUp() override {
        datakit::ArchiveWriter archive;
        datakit::ImageWriter image;
        datakit::addFrontEndMembers(archive, image);
        ASSERT_TRUE(archive.writeFile((temp.path() / "RESOURCE.RES").string()));
        ASSERT_TRUE(image.writeFile((temp.path() / "VTR_decrypted.bin").string()));
        fs::create_directories(temp.path() / "video");
        platform.exePath = (temp.path() / "vtrnative").string();
    }

    // Runs the program until pump `closeAt`; `atPump` may send messages. Returns the playing
    // state of every pump.
    std::vector<bool> run(std::vector<std::string> args,
                          std::function<void(vtr::Shell&, FakeWindow&)> atPump,
                          vtr::FrontEndPort* port = nullptr, int closeAt = 400) {
        vtr::Shell shell(platform, vtr::parseCommandLine(args));
        shell.setFrontEndPort(port);
        std::vector<bool> playing;
        platform.configureWindow = [&](FakeWindow& w) {
            w.procs = vtrtest::FakeGl::proc;
            w.onPump = [&](FakeWindow& window) {
                platform.clockNs += 10'000'000;
                playing.push_back(shell.videoPlaying());
                if (atPump)
                    atPump(shell, window);
                if (window.pumps == closeAt)
                    window.listener->onClose();
            };
        };
        EXPECT_EQ(shell.run(), 0);
        EXPECT_TRUE(platform.errors.empty());
        return playing;
    }
    // The stretches of consecutive playing pumps, by length.
    static std::vector<int> spans(const std::vector<bool>& playing) {
        std::vector<int> out;
        bool in = false;
        for (bool p : playing) {
            if (p && !in)
                out.push_back(0);
            if (p)
                ++out.back();
            in = p;
        }
        return out;
    }

    vtrtest::TempFolder temp;
    FakePlatform platform;
};

TEST_F(ShellVideo, TheIntroPlaysInOrderAndAKeyOrClickSkipsTheRest) {
    writeVideo(temp.path() / "video" / "ZEPH_640.KDV", 15);  // 1 s
    writeVideo(temp.path() / "video" / "HVTRINTR.KDV", 30);  // 2 s
    // Both play, one after the other (the missing "VIVAVI.VIV" is passed over).
    std::vector<int> played = spans(run({}, nullptr));
    ASSERT_EQ(played.size(), 1u);  // no pump between the two videos is outside playback
    EXPECT_NEAR(played[0], 300, 4);

    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "key" : "click");
        const auto skip = [byKey](vtr::Shell&, FakeWindow& w) {
            if (w.pumps != 50)
                return;
            if (byKey) {
                vtr::platform::KeyEvent key;
                key.scanCode = 0x1E;
                key.virtualKey = 'A';
                w.listener->onKeyDown(key);
            } else {
                w.listener->onMouseButton(true);
            }
        };
        played = spans(run({}, skip));
        ASSERT_EQ(played.size(), 1u);
        EXPECT_EQ(played[0], 50);  // the first video ends at the skip, the second never starts
    }

    // --nointro: nothing plays.
    EXPECT_TRUE(spans(run({"--nointro"}, nullptr, nullptr, 50)).empty());
}

TEST_F(ShellVideo, TheIntroPlaysAtTheSavedVolumes) {
    writeVideo(temp.path() / "video" / "ZEPH_640.KDV", 15);
    vtr::Roster saved;
    saved.options.soundVolume = 30;
    saved.options.musicVolume = 40;
    std::ofstream(temp.path() / vtr::kSaveFileName) << vtr::formatRoster(saved);
    std::vector<std::pair<float, float>> volumes;  // effects, music at every pump of the intro
    const auto listen = [&volumes](vtr::Shell& shell, FakeWindow&) {
        if (shell.videoPlaying())
            volumes.emplace_back(shell.audio().mixer().effectsVolume(),
                                 shell.audio().mixer().musicVolume());
    };
    run({}, listen, nullptr, 200);
    ASSERT_FALSE(volumes.empty());
    for (const auto& [effects, music] : volumes) {
        EXPECT_FLOAT_EQ(effects, 0.3f);
        EXPECT_FLOAT_EQ(music, 0.4f);
    }
}

TEST_F(ShellVideo, WindowsComingAndGoingDoNotSkipTheIntro) {
    writeVideo(temp.path() / "video" / "ZEPH_640.KDV", 15);
    writeVideo(temp.path() / "video" / "HVTRINTR.KDV", 30);
    using vtr::platform::KeyEvent;
    namespace vk = vtr::platform::vk;
    const auto keyOf = [](int virtualKey, uint32_t scan, bool repeat) {
        KeyEvent k;
        k.virtualKey = virtualKey;
        k.scanCode = scan;
        k.repeat = repeat;
        return k;
    };
    struct Case {
        const char* name;
        std::function<void(vtr::platform::WindowListener&)> send;
    };
    const Case cases[] = {
        {"focus lost, the held keys released",
         [&](vtr::platform::WindowListener& l) {
             l.onFocusLost();
             l.onKeyUp(keyOf('A', 0x1E, true));
             l.onKeyUp(keyOf(vk::Escape, 1, true));
         }},
        {"a button released", [](vtr::platform::WindowListener& l) { l.onMouseButton(false); }},
        {"a key held since before the video",
         [&](vtr::platform::WindowListener& l) { l.onKeyDown(keyOf(vk::Escape, 1, true)); }},
        {"modifiers reported as the keyboard comes back",
         [&](vtr::platform::WindowListener& l) {
             l.onKeyDown(keyOf(vk::Control, 0x1D, false));
             l.onKeyDown(keyOf(vk::Shift, 0x36, false));
             KeyEvent alt = keyOf(vk::Menu, 0x38, false);
             alt.alt = alt.system = true;
             l.onKeyDown(alt);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto send = [&c](vtr::Shell&, FakeWindow& w) {
            if (w.pumps == 50)
                c.send(*w.listener);
        };
        const std::vector<int> played = spans(run({}, send, nullptr, 320));
        ASSERT_EQ(played.size(), 1u);
        EXPECT_NEAR(played[0], 300, 4);  // both videos to their ends
    }
}

TEST_F(ShellVideo, TheFrontEndsQueuePlaysBeforeTheNextFrame) {
    writeVideo(temp.path() / "video" / "HCREDITS.KDV", 15);
    QueueingPort port;
    port.queue = {"HCREDITS.KDV", "NOSUCH.KDV"};
    const std::vector<bool> playing = run({"--nointro"}, nullptr, &port, 200);
    EXPECT_FALSE(playing.front());
    const std::vector<int> played = spans(playing);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NEAR(played[0], 100, 3);
    EXPECT_TRUE(port.queue.empty());
}

}  // namespace
