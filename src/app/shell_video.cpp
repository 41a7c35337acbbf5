// Video playback inside the shell: the window, the clock and the 640×480 frame lent to the
// player, the intro and queued lists, and the video test's playing.
#include <algorithm>

#include "app/shell.h"
#include "app/video_playback.h"
#include "selftest/videotest.h"

namespace vtr {

// The player's only way into the shell: each call is forwarded to the shell's own clock, window,
// frame and flags. It keeps a reference, so the shell must outlive it; both users make it on the
// stack for a single playback call.
class Shell::VideoHost : public KdvPlaybackHost {
public:
    VideoHost(Shell& shell, bool savePictures) : shell_(shell), savePictures_(savePictures) {}

    uint64_t nowNanoseconds() override { return shell_.platform_.nowNanoseconds(); }
    void sleepMilliseconds(int ms) override { shell_.platform_.sleepMilliseconds(ms); }
    void pumpMessages() override { shell_.window_->pumpMessages(); }
    // The skip flag is cleared whichever way the state changes, so a key pressed before playback
    // doesn't carry over into it.
    void setPlaybackActive(bool active) override {
        shell_.videoPlaying_ = active;
        shell_.videoSkip_ = false;
    }
    bool interrupted() const override { return shell_.videoSkip_; }
    bool quitRequested() const override { return !shell_.running_; }
    // Lends the shell's own pixels, not a copy: what the player writes here is what showPicture
    // presents.
    std::span<uint32_t> picture() override {
        return {shell_.frame_.pixels(), static_cast<size_t>(Frame640::kWidth) * Frame640::kHeight};
    }
    // The order matters: the frame is drawn, then captured if it is one of the test frames, then
    // swapped. OpenGL leaves the back buffer undefined after a swap.
    void showPicture(int frameIndex) override {
        shell_.frame_.present(shell_.clientWidth_, shell_.clientHeight_, shell_.gl_);
        if (savePictures_ && std::find(kVideoTestFrames.begin(), kVideoTestFrames.end(),
                                       frameIndex) != kVideoTestFrames.end()) {
            capturePicture(shell_, videoTestPictureName(frameIndex));
        }
        shell_.window_->swapBuffers();
    }

private:
    Shell& shell_;
    bool savePictures_;
};

bool Shell::playVideos(const std::vector<std::string>& names, bool stopOnSkip) {
    const std::vector<std::string> folders =
        videoFolders(startup_.programFolder, startup_.dataFolder);
    VideoHost host(*this, false);
    return playKdvList(
        names, stopOnSkip,
        [&folders](const std::string& name, KdvDecoder& decoder) {
            openVideo(folders, name, decoder);
        },
        host, *videoSound_);
}

bool Shell::playTestVideo(const std::string& name, double& seconds) {
    KdvDecoder decoder;
    openVideo(videoFolders(startup_.programFolder, startup_.dataFolder), name, decoder);
    VideoHost host(*this, true);
    KdvPlayOptions play;
    play.framesToShow.assign(kVideoTestFrames.begin(), kVideoTestFrames.end());
    // The clock starts after the file is opened, so only playing is timed: 2,500,000,000 ns gives
    // 2.5 seconds. The time is set even when playback did not complete.
    const uint64_t start = platform_.nowNanoseconds();
    const bool completed = playKdv(decoder, host, *videoSound_, play);
    seconds = static_cast<double>(platform_.nowNanoseconds() - start) / 1e9;
    return completed;
}

}  // namespace vtr
