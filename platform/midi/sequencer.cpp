/*
 * Connects a parsed song to an audio-engine stream. The shared SequencerState holds the renderer,
 * the mode and the end handler behind one mutex, and the stream's callback renders through it on
 * the engine thread. Owner-thread calls lock the same mutex to read or change position and mode. A
 * play sets the bounds and mode, then starts the stream. Reaching the stop frame switches the mode
 * to Stopped inside the callback and runs the end handler.
 */
#include "platform/midi/sequencer.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "frame/error.hpp"
#include "platform/audio/engine.hpp"
#include "platform/audio/gain_ramp.hpp"
#include "platform/audio/stream.hpp"
#include "platform/midi/midi_renderer.hpp"
#include "platform/mixer/software_mixer.hpp"

namespace zorbel::midi {

// What the engine thread's render callback shares with the owner thread, under the mutex.
struct SequencerState {
    SequencerState(std::shared_ptr<const MidiSong> song, int rate) : renderer(std::move(song), rate) {}

    size_t render(int16_t* stereo, size_t frames) {
        size_t rendered = frames;
        bool finished = false;
        {
            std::lock_guard lock(mutex);
            if (mode == SequencerMode::Playing) {
                rendered = renderer.render(stereo, frames);
                // The renderer returns short only at its stop frame, so a short count marks the
                // end of this play.
                finished = rendered < frames;
                if (finished) mode = SequencerMode::Stopped;
            } else {
                // A stop on its way: silence that keeps the stream going.
                std::fill(stereo, stereo + 2 * frames, int16_t{0});
            }
        }
        // The gain ramp runs outside the lock and only over the frames actually rendered. Muting
        // aims the ramp at zero gain rather than cutting at once.
        ramp.apply(stereo, rendered, 2, muted.load() ? audio::StereoGain{0.0f, 0.0f} : lineGain->get());
        if (finished) {
            std::lock_guard lock(mutex);  // the owner changes the handler under this lock
            if (ended) ended();
        }
        return rendered;
    }

    mutable std::mutex mutex;
    MidiRenderer renderer;
    SequencerMode mode = SequencerMode::Stopped;
    std::function<void()> ended;
    std::atomic<bool> muted{false};
    // Engine thread only.
    std::shared_ptr<const audio::ChannelGain> lineGain = mixerapi::sourceLineGain(mixerapi::SourceLine::Synth);
    audio::GainRamp ramp{lineGain->get()};
};

Sequencer::Sequencer(const std::string& path) {
    auto song = std::make_shared<const MidiSong>(readMidiFile(path));
    auto& engine = audio::Engine::instance();
    const int rate = engine.mixingRate();
    state_ = std::make_shared<SequencerState>(std::move(song), rate);
    stream_ = engine.createStream(
        {rate, 2}, [state = state_](int16_t* samples, size_t frames) { return state->render(samples, frames); });
    if (!stream_) throw Error(err::kDeviceUnavailable, "MIDI synthesizer unavailable: the audio engine made no stream");
}

Sequencer::~Sequencer() {
    // The handler is cleared first, so a song ending during teardown calls nothing belonging to
    // the owner.
    onEnd(nullptr);
    stream_->stop();
}

void Sequencer::onEnd(std::function<void()> handler) {
    std::lock_guard lock(state_->mutex);
    state_->ended = std::move(handler);
}

uint32_t Sequencer::lengthMs() const {
    std::lock_guard lock(state_->mutex);
    // Fits 32 bits because the reader refuses songs longer than kMaxSongMillis.
    return static_cast<uint32_t>(state_->renderer.millisOf(state_->renderer.lengthFrames()));
}

uint32_t Sequencer::positionMs() const {
    std::lock_guard lock(state_->mutex);
    return static_cast<uint32_t>(state_->renderer.millisOf(state_->renderer.position()));
}

SequencerMode Sequencer::mode() const {
    std::lock_guard lock(state_->mutex);
    return state_->mode;
}

bool Sequencer::play(std::optional<uint32_t> fromMs, std::optional<uint32_t> toMs) {
    {
        std::lock_guard lock(state_->mutex);
        MidiRenderer& r = state_->renderer;
        const uint64_t length = r.lengthFrames();
        const uint64_t from = fromMs ? r.framesOf(uint64_t{*fromMs} * 1000) : r.position();
        const uint64_t to = toMs ? r.framesOf(uint64_t{*toMs} * 1000) : length;
        // Example: a 10 s song at 44100 Hz is 441000 frames. toMs 12000 gives 529200, which is
        // past the end, so play refuses without touching mode or position.
        if (from > length || to > length || to < from) return false;
        // A seek happens only when fromMs is given, so resuming a paused song keeps the synth's
        // current state. The stop frame is always reset, which drops the `to` of any earlier play.
        if (fromMs) r.seek(from);
        r.setStopFrame(to);
        state_->mode = SequencerMode::Playing;
    }
    stream_->play();
    return true;
}

// The stream stops first, so no render call runs while the state changes.
void Sequencer::halt(SequencerMode mode) {
    stream_->stop();
    std::lock_guard lock(state_->mutex);
    state_->renderer.silence();
    state_->mode = mode;
}

void Sequencer::pause() {
    // Only a playing sequencer is paused, so pause never turns Stopped into Paused.
    if (mode() == SequencerMode::Playing) halt(SequencerMode::Paused);
}

void Sequencer::setMuted(bool muted) { state_->muted.store(muted); }

void Sequencer::stop() { halt(SequencerMode::Stopped); }

bool Sequencer::seek(uint32_t ms) {
    if (ms > lengthMs()) return false;
    // Halting stops the stream first, so no render call runs while the renderer is reset and
    // moved.
    halt(SequencerMode::Stopped);
    std::lock_guard lock(state_->mutex);
    MidiRenderer& r = state_->renderer;
    r.seek(r.framesOf(uint64_t{ms} * 1000));
    r.setStopFrame(r.lengthFrames());
    return true;
}

}  // namespace zorbel::midi
