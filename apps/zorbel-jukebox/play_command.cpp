// zorbel-jukebox play: plays a song list through MediaFile, as a jukebox does. Each song is
// opened and played; its EndOfMedia moves the list on with NextSong. Ctrl+C fades the sound
// out (with --fade) and stops cleanly.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "apps/zorbel-jukebox/command_args.hpp"
#include "apps/zorbel-jukebox/event_sink.hpp"
#include "apps/zorbel-jukebox/host.hpp"
#include "apps/zorbel-jukebox/progress_line.hpp"
#include "frame/text.hpp"
#include "platform/window/pump.hpp"

namespace zorbel::host {

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

// Ctrl+C and a polite kill set the flag for as long as the object lives; the earlier
// handlers come back afterwards. A second one while the first fades out changes nothing: the
// fade ends by itself and restores the master volume, which the software mixer keeps.
class InterruptFlag {
public:
    InterruptFlag() {
        interrupted = 0;
        struct sigaction action = {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &savedInt_);
        sigaction(SIGTERM, &action, &savedTerm_);
    }
    ~InterruptFlag() {
        sigaction(SIGINT, &savedInt_, nullptr);
        sigaction(SIGTERM, &savedTerm_, nullptr);
    }
    InterruptFlag(const InterruptFlag&) = delete;
    InterruptFlag& operator=(const InterruptFlag&) = delete;
    bool raised() const { return interrupted != 0; }

private:
    struct sigaction savedInt_ = {};
    struct sigaction savedTerm_ = {};
};

struct PlayOptions {
    bool repeat = false;
    int32_t fadeSeconds = 0;
    int32_t silenceMs = 0;
};

// Tracker modules report their position and length in song positions, not seconds.
bool isModule(const std::string& file) {
    const std::string extension = text::toLower(std::filesystem::path(file).extension().string());
    return extension == ".mod" || extension == ".xm" || extension == ".s3m" || extension == ".it";
}

// What the events of the playing song said.
struct SongEvents {
    bool ended = false;
    bool failed = false;
    bool canceled = false;
    bool any() const { return ended || failed || canceled; }
};

enum class SongResult { Played, Failed, Interrupted };

class Jukebox {
public:
    Jukebox(ObjectRef playlist, PlayOptions options)
        : playlist_(std::move(playlist)), options_(options), media_(create("ZorbelKit.MediaFile")),
          events_(media_, {{"EndOfMedia", [this] { song_.ended = true; }},
                           {"MediaError", [this] { song_.failed = true; }},
                           {"UserCanceled", [this] { song_.canceled = true; }}}) {
        if (options_.silenceMs > 0) let(media_, "AppendSilence", Variant(options_.silenceMs));
    }
    ~Jukebox() {
        if (get(media_, "GetStatus").toLong() != 0) call(media_, "CloseFile");
    }

    // Plays the list from its first song; the number of songs heard to their end or until the
    // interruption.
    int playList(const InterruptFlag& interrupt) {
        int played = 0, failedInARow = 0;
        for (bool found = call(playlist_, "GotoSong", {Variant(1)}).toBool(); found && !interrupt.raised();
             found = nextSong()) {
            const SongResult result = playCurrent(interrupt);
            if (result == SongResult::Failed) {
                // With repeat on, a list of songs that all fail would go round for ever.
                if (++failedInARow >= get(playlist_, "SongCount").toLong()) break;
                continue;
            }
            failedInARow = 0;
            ++played;
            if (result == SongResult::Interrupted) break;
        }
        return played;
    }

private:
    // The list wraps around by itself with repeat on, except when it holds one playable song
    // only: then that song starts over.
    bool nextSong() {
        if (call(playlist_, "NextSong").toBool()) return true;
        return options_.repeat && call(playlist_, "GotoSong", {Variant(1)}).toBool();
    }

    SongResult playCurrent(const InterruptFlag& interrupt) {
        Args song = {Variant(""), Variant("")};
        if (!callWithResults(playlist_, "GetCurrentSong", song).toBool()) return SongResult::Failed;
        const std::string file = song[0].toString();
        std::string title = song[1].toString();
        std::printf("%ld/%ld  %s\n", static_cast<long>(get(playlist_, "CurrentSongPos").toLong()),
                    static_cast<long>(get(playlist_, "SongCount").toLong()), title.c_str());
        std::fflush(stdout);
        song_ = {};
        if (call(media_, "OpenFile", {Variant(file)}).toLong() != 1) {
            std::fprintf(stderr, "%s\n", get(media_, "LastErrorText").toString().c_str());
            return SongResult::Failed;
        }
        call(media_, "Play");
        const SongResult result = waitForEnd(interrupt, isModule(file));
        if (get(media_, "GetStatus").toLong() != 0) call(media_, "CloseFile");
        return result;
    }

    SongResult waitForEnd(const InterruptFlag& interrupt, bool inOrders) {
        ProgressLine progress;
        while (!song_.any() && !interrupt.raised()) {
            window::runUntil([&] { return song_.any() || interrupt.raised(); }, 250ms);
            if (!song_.any() && get(media_, "GetStatus").toLong() == 2)
                progress.show(progressText(get(media_, "position").toDouble(), get(media_, "Length").toDouble(), inOrders));
        }
        progress.finish();
        if (interrupt.raised() && !song_.any()) {
            stopOnInterrupt();
            return SongResult::Interrupted;
        }
        if (song_.failed) {
            std::fprintf(stderr, "%s\n", get(media_, "LastErrorText").toString().c_str());
            return SongResult::Failed;
        }
        return SongResult::Played;  // to its end, or cancelled by a click on the player window
    }

    void stopOnInterrupt() {
        if (options_.fadeSeconds > 0) {
            std::printf("fading out over %d s\n", options_.fadeSeconds);
            std::fflush(stdout);
            call(media_, "FadeOut", {Variant(options_.fadeSeconds)});  // stops the song and restores the volume
        } else {
            call(media_, "StopPlay");
        }
    }

    ObjectRef playlist_;
    PlayOptions options_;
    ObjectRef media_;
    SongEvents song_;
    EventHandlers events_;
};

int32_t nonNegative(const std::optional<std::string>& value) {
    if (!value) return 0;
    const long number = std::stol(*value);
    return number < 0 ? 0 : static_cast<int32_t>(std::min(number, 0x7FFFFFFFL));
}

}  // namespace

int playCommand(const Arguments& args) {
    if (args.empty()) return usage("play <playlist> [--shuffle] [--repeat] [--fade SECONDS] [--silence MS]");
    PlayOptions options;
    options.repeat = hasFlag(args, "--repeat");
    options.fadeSeconds = nonNegative(option(args, "--fade"));
    options.silenceMs = nonNegative(option(args, "--silence"));
    ObjectRef playlist = openPlaylist(args[0], args);
    InterruptFlag interrupt;
    const int played = Jukebox(playlist, options).playList(interrupt);
    if (interrupt.raised()) std::printf("stopped\n");
    if (played == 0) {
        std::fprintf(stderr, "zorbel-jukebox: no song of %s could be played\n", args[0].c_str());
        return 1;
    }
    return 0;
}

}  // namespace zorbel::host
