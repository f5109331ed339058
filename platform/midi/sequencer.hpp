#pragma once
// A MIDI file played through the audio engine: the song rendered by FluidSynth on an engine
// stream, on the software mixer's "Synth" line (its volume and mute scale the sound). Positions
// and the length are milliseconds from the start of the song, tempo changes included.
//
// Driven from any one thread at a time; the engine thread renders inside the stream's callback,
// so mode and position are safe to read from anywhere. Modes: stopped (also after the end),
// playing, paused; stop and pause both keep the position, and a seek stops playing. The
// position is the rendered one, at most a few tens of milliseconds ahead of what was heard.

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
    // Silences the sound (with a short ramp) without stopping; the song goes on.
    void setMuted(bool muted);

    // Runs on the engine thread when a play has rendered its last frame (the end or `to`); not
    // for stop, pause or seek. It must be short and must not call back into this object (post
    // a message instead).
    void onEnd(std::function<void()> handler);

private:
    void halt(SequencerMode mode);

    std::shared_ptr<SequencerState> state_;
    std::shared_ptr<audio::Stream> stream_;
};

}  // namespace zorbel::midi
