/*
 * Plays the song's time-ordered events while it renders audio. render alternates two steps: it
 * sends every event due at the current frame, then writes samples up to the next event, the stop
 * frame or the end of the buffer, whichever comes first. position_ and nextEvent_ form one cursor,
 * which render advances and seek rewinds.
 */
#include "platform/midi/midi_renderer.hpp"

#include <algorithm>

namespace zorbel::midi {
namespace {

constexpr uint64_t kMicrosPerSecond = 1000000;

// Messages that set a channel's state rather than sound a note: replayed after a seek.
bool setsChannelState(const MidiEvent& event) {
    const int kind = event.kind();
    return kind == 0xB0 || kind == 0xC0 || kind == 0xD0 || kind == 0xE0;
}

}  // namespace

// lengthFrames_ can use song_ after the move because song_ and sampleRate_ are declared before it.
// The stop frame starts at the song's end.
MidiRenderer::MidiRenderer(std::shared_ptr<const MidiSong> song, int sampleRate)
    : song_(std::move(song)), sampleRate_(sampleRate), synth_(sampleRate), lengthFrames_(framesOf(song_->lengthMicros)),
      stopFrame_(lengthFrames_) {}

// Songs last at most 2^31 ms, so micros * rate stays far inside 64 bits.
uint64_t MidiRenderer::framesOf(uint64_t micros) const {
    return micros * static_cast<uint64_t>(sampleRate_) / kMicrosPerSecond;
}

// Truncates: at 44100 Hz, 44099 frames give 999 ms.
uint64_t MidiRenderer::millisOf(uint64_t frames) const { return frames * 1000 / static_cast<uint64_t>(sampleRate_); }

uint64_t MidiRenderer::nextEventFrame() const {
    return nextEvent_ < song_->events.size() ? framesOf(song_->events[nextEvent_].micros) : UINT64_MAX;
}

void MidiRenderer::sendDueEvents() {
    while (nextEvent_ < song_->events.size() && framesOf(song_->events[nextEvent_].micros) <= position_)
        synth_.send(song_->events[nextEvent_++]);
}

size_t MidiRenderer::render(int16_t* stereo, size_t frames) {
    size_t done = 0;
    while (done < frames && position_ < stopFrame_) {
        sendDueEvents();
        // Example: at frame 1000 with 512 frames wanted, an event at 1100 and the stop at 10000,
        // it writes 100 frames, and the next pass sends that event. Fewer than `frames` come back
        // only when the stop frame is reached.
        const uint64_t until = std::min({nextEventFrame(), stopFrame_, position_ + (frames - done)});
        const auto count = static_cast<size_t>(until - position_);
        synth_.write(stereo + 2 * done, count);
        done += count;
        position_ = until;
    }
    return done;
}

void MidiRenderer::seek(uint64_t frame) {
    synth_.reset();
    position_ = std::min(frame, lengthFrames_);
    nextEvent_ = 0;
    const auto& events = song_->events;
    // Only events strictly before the target are replayed, and only state-setting ones. An event
    // exactly at the target stays pending for sendDueEvents, which sends events at or before the
    // position.
    for (; nextEvent_ < events.size() && framesOf(events[nextEvent_].micros) < position_; ++nextEvent_)
        if (setsChannelState(events[nextEvent_])) synth_.send(events[nextEvent_]);
}

void MidiRenderer::setStopFrame(uint64_t frame) { stopFrame_ = std::min(frame, lengthFrames_); }

}  // namespace zorbel::midi
