#pragma once
// Plays a sound file (WAV and the other formats libsndfile reads, mono or stereo) through the
// audio engine on the software mixer's "Wave" line: play from a frame to a frame, once or
// looped, pause, resume, stop, and the position in the file's own frames. At full volume a
// 16-bit file at the engine's rate reaches the output unchanged.
//
// Driven from any one thread at a time; the engine thread reads the file inside the stream's
// render callback, so the position and the end are safe to read from anywhere. The end
// handler runs on the engine thread when the last frame has been handed to the engine.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace zorbel::audio {
class Stream;
}

namespace zorbel::mci {

class SoundFilePlayer {
public:
    enum class OpenResult { Ok, NotFound, Unreadable };

    SoundFilePlayer();
    ~SoundFilePlayer();
    SoundFilePlayer(const SoundFilePlayer&) = delete;
    SoundFilePlayer& operator=(const SoundFilePlayer&) = delete;

    OpenResult open(const std::string& path);

    int sampleRate() const;
    int64_t frames() const;  // the file's length in frames

    // Plays frames from .. to (clamped to the file); a looped play starts over at `from` when it
    // reaches `to`, until stopped.
    bool play(int64_t from, int64_t to, bool loop = false);
    void pause();
    void resume();
    void stop();  // keeps the position
    void seek(int64_t frame);  // stops
    int64_t position() const;
    bool playing() const;  // started, not paused, not stopped and not at its end
    bool paused() const { return paused_.load(); }
    void setMuted(bool muted);
    void onEnded(std::function<void()> handler);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;  // the file and the play, as the render callback reads them
    std::shared_ptr<audio::Stream> stream_;
    std::atomic<bool> paused_{false};
};

}  // namespace zorbel::mci
