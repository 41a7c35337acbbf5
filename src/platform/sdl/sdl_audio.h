// The SDL audio devices: one SDL output stream carries both the mixer's buffers and the music,
// which FluidSynth renders from the sequencer's MIDI messages with a General MIDI sound font.
#pragma once

#include <memory>

#include "platform/audio_output.h"

namespace vtr::platform {

class SdlAudioStream;

// The stream both outputs share; it opens with the first output and closes with the last.
std::shared_ptr<SdlAudioStream> createSdlAudioStream();
std::unique_ptr<WaveOutput> createSdlWaveOutput(std::shared_ptr<SdlAudioStream> stream);
std::unique_ptr<MidiOutput> createSdlMidiOutput(std::shared_ptr<SdlAudioStream> stream);

}  // namespace vtr::platform
