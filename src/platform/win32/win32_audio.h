// The Windows audio devices: waveOut with event notification and midiOut, both on the default
// device.
#pragma once

#include <memory>

#include "platform/audio_output.h"

namespace vtr::platform {

std::unique_ptr<WaveOutput> createWin32WaveOutput();
std::unique_ptr<MidiOutput> createWin32MidiOutput();

}  // namespace vtr::platform
