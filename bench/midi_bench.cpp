// MIDI rendering speed: a 60 s General MIDI song (piano chords, bass and drums, a note every
// eighth) played through the audio engine into a WAV file as fast as the engine goes, against
// the FluidSynth program rendering the same file with the same SoundFont to a WAV file
// (`fluidsynth -ni -F out.wav -r 44100 <soundfont> <file>`), both on one core, in the same run.
// Each side counts from opening the file (SoundFont loading included) to a complete WAV file;
// the best of `runs` is taken. Prints the ratio engine / fluidsynth (goal: at most 1.3).
//   midi_bench [seconds] [runs]     (default: 60 3)

#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/engine.hpp"
#include "platform/midi/sequencer.hpp"
#include "platform/midi/soundfont.hpp"
#include "tests/support/midi_fixture.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double throughEngine(const std::string& song, const fs::path& wav, int length, double& opening) {
    setenv("ZORBEL_AUDIO_OUTPUT", ("wav:" + wav.string()).c_str(), 1);
    const auto start = Clock::now();
    {
        zorbel::midi::Sequencer sequencer(song);
        opening = std::min(opening, seconds(Clock::now() - start));
        sequencer.play();
        zorbel::audio::Engine::instance().renderAhead(length);
        sequencer.stop();
    }
    zorbel::audio::Engine::instance().shutdown();
    return seconds(Clock::now() - start);
}

double fluidsynthProgram(const std::string& song, const fs::path& wav, const std::string& soundFont) {
    const std::string command =
        "fluidsynth -ni -F '" + wav.string() + "' -r 44100 '" + soundFont + "' '" + song + "' > /dev/null 2>&1";
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double elapsed = seconds(Clock::now() - start);
    if (status != 0) {
        std::fprintf(stderr, "the fluidsynth program failed (status %d): is the fluidsynth package installed?\n",
                     status);
        std::exit(1);
    }
    return elapsed;
}

double wavSeconds(const fs::path& wav) { return static_cast<double>(fs::file_size(wav) - 44) / (44100.0 * 4); }

}  // namespace

int main(int argc, char** argv) {
    const int length = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);  // this process, the engine thread and the child program

    const std::string soundFont = zorbel::midi::soundFontPath();
    if (soundFont.empty()) {
        std::fprintf(stderr, "no General MIDI SoundFont found (set ZORBEL_SOUNDFONT)\n");
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("zorbel-midi-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string song = zorbel::testing::writeMidiFile(folder / "song.mid", zorbel::testing::makeBusySong(length));

    double engine = 1e9, program = 1e9, opening = 1e9;
    for (int run = 0; run < runs; ++run) {
        engine = std::min(engine, throughEngine(song, folder / "engine.wav", length, opening));
        program = std::min(program, fluidsynthProgram(song, folder / "fluidsynth.wav", soundFont));
    }
    std::printf("SoundFont %s, song of %d s, best of %d\n", soundFont.c_str(), length, runs);
    std::printf("%-22s %10s %14s\n", "renderer", "time (s)", "WAV length (s)");
    std::printf("%-22s %10.3f %14.2f\n", "engine (Sequencer)", engine, wavSeconds(folder / "engine.wav"));
    std::printf("%-22s %10.3f %14.2f\n", "fluidsynth -F", program, wavSeconds(folder / "fluidsynth.wav"));
    std::printf("of which opening the file (engine and SoundFont): %.3f s\n", opening);
    std::printf("ratio engine / fluidsynth: %.2f (goal <= 1.3)\n", engine / program);
    // fluidsynth renders a few seconds past the song's end: the same ratio per second of sound.
    std::printf("per second of sound: %.2f\n",
                (engine / wavSeconds(folder / "engine.wav")) / (program / wavSeconds(folder / "fluidsynth.wav")));
    fs::remove_all(folder);
    return 0;
}
