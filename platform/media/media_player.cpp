/*
 * Implements the player control on top of Impl. open builds the pipeline, waits for it to be
 * ready, attaches the audio engine stream and records the length. play, pause and stop move the
 * pipeline and the engine stream together and keep playState, atEnd and playsLeft consistent.
 * Volume, balance and mute become one stereo factor for the audio feed. State-change and click
 * reports are posted to the owner's queue. Error and end-of-stream handlers are called directly,
 * through copies.
 */
#include "platform/media/media_player.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/stream.hpp"
#include "platform/media/player_impl.hpp"
#include "platform/window/message_queue.hpp"

namespace zorbel::media {
namespace {

constexpr int32_t kSilent = -10000;
constexpr int32_t kFullRight = 10000;

// Hundredths of a decibel as a factor; the lowest value is silence.
float factorOf(int32_t hundredthsDb) {
    // -2000 gives 10^-1 = 0.1, and -600 gives 10^-0.3, about 0.501.
    if (hundredthsDb <= kSilent) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredthsDb / 2000.0));
}

// Runs a report handler from a copy: the handler may replace the handlers, close the file or
// release the control.
template <typename Handler, typename... Args>
void call(const Handler& handler, Args... args) {
    if (!handler) return;
    // The copy keeps the callable alive even if the handler replaces the events it was stored in.
    const Handler copy = handler;
    copy(args...);
}

}  // namespace

// The queue is taken on the constructing thread, so posted reports run there.
MediaPlayer::Impl::Impl() : queue(window::MessageQueue::sharedForThisThread()) {}

MediaPlayer::Impl::~Impl() { tearDown(); }

void MediaPlayer::Impl::updateGain() {
    if (!feed) return;
    // Mute zeroes both channels but keeps volume and balance, so unmuting restores them.
    if (mute) return feed->setGain({0.0f, 0.0f});
    const float level = factorOf(volume);
    // Balance lowers the far channel only: 0 keeps both at the volume.
    const float left = factorOf(balance > 0 ? -balance : 0);
    const float right = factorOf(balance < 0 ? balance : 0);
    feed->setGain({level * left, level * right});
}

void MediaPlayer::Impl::setOpenState(OpenState state) {
    const OpenState old = std::exchange(openState, state);
    if (old == state) return;
    // The state is stored at once, while the report runs later when the queue is pumped. An
    // unchanged state posts nothing.
    post([old, state](Impl& owner) { call(owner.events.openStateChange, old, state); });
}

void MediaPlayer::Impl::setReadyState(ReadyState state) {
    if (std::exchange(readyState, state) == state) return;
    post([state](Impl& owner) { call(owner.events.readyStateChange, state); });
}

void MediaPlayer::Impl::playbackFailed(PlayerError error) {
    lastError = error;
    if (stream) stream->stop();
    // The pipeline is paused rather than torn down, so the file stays open.
    if (pipeline) gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    playState = PlayState::Stopped;
    atEnd = true;  // a later play starts over
    call(events.error, error);
}

void MediaPlayer::Impl::streamEnded() {
    if (playState != PlayState::Playing) return;
    // A playCount of 0 loops without end. Otherwise, with playCount 3, play sets playsLeft to 3
    // and successive ends count it down 2, 1, 0, stopping at the third end.
    if (playCount == 0 || --playsLeft > 0) {
        seekTo(0.0);  // goes on playing from the start
        return;
    }
    playState = PlayState::Stopped;
    atEnd = true;
    call(events.endOfStream);
}

MediaPlayer::MediaPlayer() : impl_(std::make_shared<Impl>()) {}

MediaPlayer::~MediaPlayer() { close(); }

void MediaPlayer::setEvents(PlayerEvents events) { impl_->events = std::move(events); }

void MediaPlayer::onVideoFrame(std::function<void()> handler) { impl_->videoFrameReport = std::move(handler); }

bool MediaPlayer::open(const std::string& fileName) {
    // Any previous file is closed first, along with its state reports.
    close();
    Impl& p = *impl_;
    p.fileName = fileName;
    // Cleared so that an earlier reason is not reported for this open.
    p.failure = {};
    p.setOpenState(OpenState::Opening);
    p.setReadyState(ReadyState::Loading);
    // waitUntilReady runs only when the pipeline was built.
    bool ready = p.buildPipeline(fileName) && p.waitUntilReady();
    if (ready) {
        p.attachStream();
        if (!p.stream) {
            p.failure = playerError(kNoAudioStream, "The audio engine cannot take the sound");
            ready = false;
        }
    }
    if (!ready) {
        p.lastError = p.failure;
        p.tearDown();
        p.setOpenState(OpenState::Closed);
        p.setReadyState(ReadyState::Uninitialized);
        return false;
    }
    gint64 length = -1;
    // Kept as a fallback for later duration queries that fail.
    if (gst_element_query_duration(p.pipeline.get(), GST_FORMAT_TIME, &length)) p.openedLengthNs = length;
    p.drainBus();  // tags that came with the preroll
    // atEnd is false, so the first play does not seek.
    p.playState = PlayState::Stopped;
    p.atEnd = false;
    p.setOpenState(OpenState::Open);
    p.setReadyState(ReadyState::Complete);
    return true;
}

void MediaPlayer::close() {
    Impl& p = *impl_;
    // A second close does nothing.
    if (p.openState == OpenState::Closed && !p.pipeline) return;
    p.tearDown();
    p.playState = PlayState::Closed;
    p.setOpenState(OpenState::Closed);
    p.setReadyState(ReadyState::Uninitialized);
}

void MediaPlayer::play() {
    Impl& p = *impl_;
    if (!p.pipeline || p.playState == PlayState::Playing) return;
    // After the end or a failure, play starts over from 0.
    if (p.atEnd) p.seekTo(0.0);
    // Resuming from a pause keeps the remaining plays, while a fresh play resets them.
    if (p.playState != PlayState::Paused) p.playsLeft = p.playCount;
    gst_element_set_state(p.pipeline.get(), GST_STATE_PLAYING);
    p.playState = PlayState::Playing;
    p.stream->play();
}

void MediaPlayer::pause() {
    Impl& p = *impl_;
    if (!p.pipeline || p.playState != PlayState::Playing) return;
    // The order is the reverse of play: the engine stream stops before the pipeline pauses.
    p.stream->pause();
    gst_element_set_state(p.pipeline.get(), GST_STATE_PAUSED);
    p.playState = PlayState::Paused;
}

void MediaPlayer::stop() {
    Impl& p = *impl_;
    if (!p.pipeline) return;
    p.stream->stop();
    // The pipeline stays paused, so the file remains open at position 0.
    gst_element_set_state(p.pipeline.get(), GST_STATE_PAUSED);
    p.playState = PlayState::Stopped;
    p.seekTo(0.0);
}

// This is the feed's stream time of the next frame handed to the engine, not a pipeline query.
double MediaPlayer::position() const { return impl_->feed ? impl_->feed->position() : 0.0; }

void MediaPlayer::setPosition(double seconds) {
    Impl& p = *impl_;
    // NaN and infinities are ignored, negative values become 0, and values past a known length
    // become the length.
    if (!p.pipeline || !std::isfinite(seconds)) return;
    seconds = std::max(seconds, 0.0);
    if (lengthKnown()) seconds = std::min(seconds, length());
    p.seekTo(seconds);
}

bool MediaPlayer::lengthKnown() const {
    const Impl& p = *impl_;
    if (!p.pipeline) return false;
    gint64 length = -1;
    if (gst_element_query_duration(p.pipeline.get(), GST_FORMAT_TIME, &length) && length >= 0) return true;
    // Falls back to the length recorded by open.
    return p.openedLengthNs >= 0;
}

double MediaPlayer::length() const {
    const Impl& p = *impl_;
    if (!p.pipeline) return 0.0;
    gint64 length = -1;
    if (!gst_element_query_duration(p.pipeline.get(), GST_FORMAT_TIME, &length) || length < 0)
        length = p.openedLengthNs;
    // Nanoseconds to seconds: 90000000000 gives 90.0.
    return length < 0 ? 0.0 : static_cast<double>(length) / GST_SECOND;
}

PlayState MediaPlayer::playState() const { return impl_->playState; }
ReadyState MediaPlayer::readyState() const { return impl_->readyState; }
OpenState MediaPlayer::openState() const { return impl_->openState; }

int32_t MediaPlayer::volume() const { return impl_->volume; }
void MediaPlayer::setVolume(int32_t hundredthsDb) {
    // -12000 becomes -10000, and 500 becomes 0.
    impl_->volume = std::clamp(hundredthsDb, kSilent, 0);
    impl_->updateGain();
}
int32_t MediaPlayer::balance() const { return impl_->balance; }
void MediaPlayer::setBalance(int32_t hundredthsDb) {
    impl_->balance = std::clamp(hundredthsDb, -kFullRight, kFullRight);
    impl_->updateGain();
}
bool MediaPlayer::mute() const { return impl_->mute; }
void MediaPlayer::setMute(bool mute) {
    impl_->mute = mute;
    impl_->updateGain();
}
int32_t MediaPlayer::playCount() const { return impl_->playCount; }
// A negative count becomes 0, which loops without end.
void MediaPlayer::setPlayCount(int32_t count) { impl_->playCount = std::max(count, 0); }

bool MediaPlayer::displayOption(int32_t id) const {
    auto it = impl_->displayOptions.find(id);
    // Options never set read false.
    return it != impl_->displayOptions.end() && it->second;
}
void MediaPlayer::setDisplayOption(int32_t id, bool value) { impl_->displayOptions[id] = value; }

PlayerError MediaPlayer::lastError() const { return impl_->lastError; }

std::optional<VideoFrame> MediaPlayer::videoFrame() const {
    return impl_->video ? impl_->video->current() : std::nullopt;
}

void MediaPlayer::reportClick(int button, int shift, int x, int y) {
    // The arguments are copied into the report, which runs when the owner's queue is pumped.
    impl_->post([=](Impl& owner) { call(owner.events.click, button, shift, x, y); });
}

}  // namespace zorbel::media
