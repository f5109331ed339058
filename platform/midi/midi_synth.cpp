/*
 * Wraps one FluidSynth instance. The constructor finds the SoundFont, creates the settings and the
 * synthesizer and loads the font, raising device-unavailable at the first step that fails. send
 * maps each channel message kind to its FluidSynth call, and write renders interleaved samples.
 */
#include "platform/midi/midi_synth.hpp"

#include <mutex>

#include "frame/error.hpp"
#include "platform/midi/soundfont.hpp"

namespace zorbel::midi {
namespace {

// FluidSynth writes warnings (a missing preset, a sample it skips) to standard error; only
// real errors are worth showing.
void quietenFluidLog() {
    static std::once_flag once;
    std::call_once(once, [] {
        // A null log function for a level drops that level's messages. The once flag runs this a
        // single time per process, however many synthesizers are made.
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
    });
}

[[noreturn]] void unavailable(const std::string& why) {
    throw Error(err::kDeviceUnavailable, "MIDI synthesizer unavailable: " + why);
}

}  // namespace

MidiSynth::MidiSynth(int sampleRate) {
    quietenFluidLog();
    const std::string soundFont = soundFontPath();
    if (soundFont.empty()) unavailable("no General MIDI SoundFont found (set ZORBEL_SOUNDFONT)");
    settings_.reset(new_fluid_settings());
    if (!settings_) unavailable("no settings");
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", sampleRate);
    // Settings must be in place before new_fluid_synth reads them. FluidSynth's internal locking
    // is off because callers serialize access themselves.
    fluid_settings_setint(settings_.get(), "synth.threadsafe-api", 0);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_) unavailable("FluidSynth did not start");
    // The final 1 makes FluidSynth reassign presets to the channels once the font is loaded.
    if (fluid_synth_sfload(synth_.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        unavailable("cannot load the SoundFont " + soundFont);
}

void MidiSynth::send(const MidiEvent& e) {
    fluid_synth_t* s = synth_.get();
    const int channel = e.channel();
    switch (e.kind()) {
        case 0x80: fluid_synth_noteoff(s, channel, e.data1); break;
        case 0x90: fluid_synth_noteon(s, channel, e.data1, e.data2); break;  // velocity 0 is a note off
        case 0xA0: fluid_synth_key_pressure(s, channel, e.data1, e.data2); break;
        case 0xB0: fluid_synth_cc(s, channel, e.data1, e.data2); break;
        case 0xC0: fluid_synth_program_change(s, channel, e.data1); break;
        case 0xD0: fluid_synth_channel_pressure(s, channel, e.data1); break;
        // Pitch bend is 14 bits with the low 7 in data1: data1 0 and data2 0x40 give 8192, the
        // centre.
        case 0xE0: fluid_synth_pitch_bend(s, channel, e.data2 << 7 | e.data1); break;
        default: break;
    }
}

void MidiSynth::write(int16_t* stereo, size_t frames) {
    // Left samples go to offsets 0, 2, 4… and right samples to 1, 3, 5… of the same buffer, which
    // gives interleaved stereo.
    fluid_synth_write_s16(synth_.get(), static_cast<int>(frames), stereo, 0, 2, stereo, 1, 2);
}

void MidiSynth::silence() { fluid_synth_all_sounds_off(synth_.get(), -1); }

void MidiSynth::reset() { fluid_synth_system_reset(synth_.get()); }

}  // namespace zorbel::midi
