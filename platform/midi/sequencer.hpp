#pragma once
// A MIDI file played through the audio engine: the song rendered by FluidSynth on an engine
// stream, on the software mixer's "Synth" line (its volume and mute scale the sound). Positions
// and the length are milliseconds from the start of the song, tempo changes included.
//
// Made, driven and released on one thread, whose message queue carries the end report. Modes:
// stopped (also after the end), playing, paused; stop and pause both keep the position, and a
// seek stops playing. The position is the rendered one, at most a few tens of milliseconds
// ahead of what has been heard.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorbel::audio {
class Stream;
}

namespace zorbel::midi {

enum class SequencerMode { Stopped, Playing, Paused };

struct SequencerState;

class Sequencer {
public:
    // Reads the file and starts a synthesizer for it. Raises zorbel::Error: the file errors (53
    // and its kin) for a file that cannot be read, 321 for one that is not a standard MIDI file
    // of format 0 or 1, 68 when no synthesizer or SoundFont is available.
    explicit Sequencer(const std::string& path);
    ~Sequencer();
    Sequencer(const Sequencer&) = delete;
    Sequencer& operator=(const Sequencer&) = delete;

    uint32_t lengthMs() const;
    uint32_t positionMs() const;
    SequencerMode mode() const;

    // Plays from `fromMs` (else the position) up to `toMs` (else the end). False, changing
    // nothing, when a bound lies past the end or `to` before `from`.
    bool play(std::optional<uint32_t> fromMs = {}, std::optional<uint32_t> toMs = {});
    void pause();
    void stop();
    // Stops playing and moves to `ms`; false (nothing changes) past the end.
    bool seek(uint32_t ms);

    // Runs on this object's thread once playing reached its end (or `to`) and was heard; not
    // after stop, pause or seek.
    void onEnd(std::function<void()> handler) { endHandler_ = std::move(handler); }

private:
    void streamFinished();
    void halt(SequencerMode mode);

    std::shared_ptr<SequencerState> state_;
    std::shared_ptr<audio::Stream> stream_;
    std::function<void()> endHandler_;
};

}  // namespace zorbel::midi
