// Songs: two demo songs (tempo track, program changes, drums) and a small file with running
// status, sysex and a track without its end.
#include <vector>

#include "datakit/sound_writer.h"
#include "seeds/seeds.h"

VTR_SEEDS(fuzz_midi) {
    for (const char* name : {"QINTRO.MID", "FR_DIE.MID"})
        seeds.add(name, seeds::demoMember(name));
    datakit::MidiTrack a, b;
    a.tempo(0, 400000)
        .program(0, 0, 19)
        .noteOn(0, 0, 60, 100)
        .raw(48, {64, 100})
        .noteOff(48, 0, 60);
    a.raw(0, {0xF0, 0x03, 0x7E, 0x7F, 0xF7}).controller(0, 0, 7, 100).end(96);
    b.noteOn(24, 9, 36, 110).noteOff(24, 9, 36);
    seeds.add("running_status.mid", datakit::midiFile(96, {a, b}));
}
