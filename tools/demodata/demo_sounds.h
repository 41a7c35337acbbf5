// The demo's sounds and music, synthesised and composed by our own code: a WAV for every sound
// the game asks for and a MIDI song for every song its music cues name.
#pragma once

#include <string>
#include <vector>

#include "datakit/archive_writer.h"

namespace demodata {

// Names of the WAV members putDemoSounds writes.
std::vector<std::string> demoSoundNames();
// Names of the MIDI members putDemoSongs writes.
std::vector<std::string> demoSongNames();

void putDemoSounds(datakit::ArchiveWriter& archive);
void putDemoSongs(datakit::ArchiveWriter& archive);

}  // namespace demodata
