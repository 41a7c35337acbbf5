/*
 * Plays 16-bit stereo sound through waveOut and sends short MIDI messages through midiOut. The
 * wave side owns a fixed set of buffers that the caller addresses by index: write queues one, the
 * driver marks it done and signals an event, and the caller sleeps in waitForBuffer and then asks
 * bufferDone. open has to succeed before anything is heard; until then write and shortMessage do
 * nothing.
 */
#include "platform/win32/win32_audio.h"

#include <windows.h>

#include <mmsystem.h>

#include <cstring>
#include <vector>

namespace vtr::platform {
namespace {

class Win32WaveOutput final : public WaveOutput {
public:
    ~Win32WaveOutput() override { close(); }

    bool open(int bufferCount, int bufferBytes) override {
        // Auto-reset and initially unsignalled: each signal releases one wait and then clears
        // itself.
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (!event_)
            return false;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = 44100;
        format.wBitsPerSample = 16;
        // Two channels of 2 bytes make a 4-byte frame, and 44100 frames of 4 bytes make the 176400
        // bytes per second below.
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = 176400;
        if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(event_), 0,
                        CALLBACK_EVENT) != MMSYSERR_NOERROR) {
            device_ = nullptr;
            CloseHandle(event_);
            event_ = nullptr;
            return false;
        }
        bytes_ = bufferBytes;
        memory_.assign(static_cast<size_t>(bufferCount),
                       std::vector<char>(static_cast<size_t>(bufferBytes), 0));
        headers_.assign(static_cast<size_t>(bufferCount), WAVEHDR{});
        // Each header keeps a raw pointer into memory_, and the driver is given the header's
        // address, so neither vector may be resized while the device is open.
        for (size_t i = 0; i < headers_.size(); ++i) {
            headers_[i].lpData = memory_[i].data();
            headers_[i].dwBufferLength = static_cast<DWORD>(bufferBytes);
            waveOutPrepareHeader(device_, &headers_[i], sizeof(WAVEHDR));
        }
        return true;
    }

    void write(int index, const uint8_t* bytes) override {
        if (!device_ || index < 0 || static_cast<size_t>(index) >= headers_.size())
            return;
        WAVEHDR& h = headers_[static_cast<size_t>(index)];
        // The source must hold at least bytes_ bytes, the buffer size given to open.
        std::memcpy(h.lpData, bytes, static_cast<size_t>(bytes_));
        // Only the done bit is cleared, so bufferDone is false until this round has played; the
        // prepared bit must stay for waveOutWrite to accept the header.
        h.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        waveOutWrite(device_, &h, sizeof(WAVEHDR));
    }

    bool bufferDone(int index) override {
        // A buffer that was never written has no done flag either, so it reports false.
        if (index < 0 || static_cast<size_t>(index) >= headers_.size())
            return false;
        // The driver sets the flag from its own thread.
        const volatile DWORD* flags = &headers_[static_cast<size_t>(index)].dwFlags;
        return (*flags & WHDR_DONE) != 0;
    }

    void waitForBuffer(int timeoutMs) override {
        // A return does not say which buffer finished, or that one did: wake and the timeout end
        // the wait too. A timeout of -1 becomes INFINITE.
        if (event_)
            WaitForSingleObject(event_, static_cast<DWORD>(timeoutMs));
    }

    void wake() override {
        if (event_)
            SetEvent(event_);
    }

    void close() override {
        if (device_) {
            // The reset returns all queued buffers at once. Without it, unpreparing and closing
            // would fail while sound is still playing.
            waveOutReset(device_);
            for (WAVEHDR& h : headers_)
                waveOutUnprepareHeader(device_, &h, sizeof(WAVEHDR));
            waveOutClose(device_);
            device_ = nullptr;
        }
        if (event_) {
            // The event goes last because the driver signals it until the device is closed.
            CloseHandle(event_);
            event_ = nullptr;
        }
    }

private:
    HWAVEOUT device_ = nullptr;
    HANDLE event_ = nullptr;
    int bytes_ = 0;
    std::vector<std::vector<char>> memory_;
    std::vector<WAVEHDR> headers_;
};

class Win32MidiOutput final : public MidiOutput {
public:
    ~Win32MidiOutput() override { close(); }

    bool open() override {
        if (midiOutOpen(&device_, MIDI_MAPPER, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
            device_ = nullptr;
            return false;
        }
        return true;
    }

    void shortMessage(uint8_t status, uint8_t data1, uint8_t data2) override {
        // The bytes are packed with the status lowest: 0x90, 0x3C, 0x64 becomes 0x00643C90.
        if (device_)
            midiOutShortMsg(device_, static_cast<DWORD>(status) | (static_cast<DWORD>(data1) << 8) |
                                         (static_cast<DWORD>(data2) << 16));
    }

    void close() override {
        if (device_) {
            midiOutClose(device_);
            device_ = nullptr;
        }
    }

private:
    HMIDIOUT device_ = nullptr;
};

}  // namespace

std::unique_ptr<WaveOutput> createWin32WaveOutput() {
    return std::make_unique<Win32WaveOutput>();
}

std::unique_ptr<MidiOutput> createWin32MidiOutput() {
    return std::make_unique<Win32MidiOutput>();
}

}  // namespace vtr::platform
