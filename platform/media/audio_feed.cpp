/*
 * render() fills the engine's buffer with decoded 16-bit stereo frames from the app sink.
 * copyPending hands out the rest of the held sample, and pullSample fetches the next one without
 * waiting. The two alternate until the request is full, no sample is ready, or the sink reports
 * end of stream. Each copy advances the position from the sample's stream time. restartAt clears
 * the held sound under the same mutex. The combined gain is applied after the lock is released.
 */
#include "platform/media/audio_feed.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorbel::media {
namespace {

constexpr int kChannels = 2;
constexpr int64_t kNanosPerSecond = 1000000000;

}  // namespace

AudioFeed::AudioFeed(AppSinkPtr sink, int sampleRate, std::shared_ptr<const audio::ChannelGain> lineGain)
    : sink_(std::move(sink)), sampleRate_(sampleRate), lineGain_(std::move(lineGain)) {}

audio::StereoGain AudioFeed::gain() const {
    const audio::StereoGain own = ownGain_.get();
    if (!lineGain_) return own;
    const audio::StereoGain line = lineGain_->get();
    return {own.left * line.left, own.right * line.right};
}

size_t AudioFeed::render(int16_t* samples, size_t frames) {
    size_t filled = 0;
    bool ended = false;
    {
        std::lock_guard lock(mutex_);
        while (filled < frames) {
            filled += copyPending(samples + filled * kChannels, frames - filled);
            // The loop goes on after a successful pull, including one that yielded no usable
            // buffer, and stops only when the request is full or no sample is waiting.
            if (filled == frames || pullSample()) continue;
            // End of stream is checked only when the sink has nothing ready. If the sink is not at
            // its end, the gap is padded with silence below.
            ended = gst_app_sink_is_eos(sink_.get());
            break;
        }
    }
    // Nothing ready yet: silence keeps the stream alive until the sound arrives.
    if (!ended && filled < frames) {
        // At end of stream the short count is returned without padding.
        std::fill(samples + filled * kChannels, samples + frames * kChannels, int16_t{0});
        filled = frames;
    }
    const audio::StereoGain target = gain();
    // The first sound starts at the gain set before it; later changes ramp.
    if (!rampStarted_) ramp_ = audio::GainRamp(target);
    rampStarted_ = true;
    ramp_.apply(samples, filled, kChannels, target);
    return filled;
}

size_t AudioFeed::copyPending(int16_t* samples, size_t frames) {
    // pendingOffset_ counts samples, so both terms are divided by the channel count to get whole
    // frames.
    const size_t available = (pending_.size() - pendingOffset_) / kChannels;
    const size_t count = std::min(available, frames);
    if (count == 0) return 0;
    std::memcpy(samples, pending_.data() + pendingOffset_, count * kChannels * sizeof(int16_t));
    pendingOffset_ += count * kChannels;
    const int64_t framesDone = static_cast<int64_t>(pendingOffset_ / kChannels);
    // With pendingStartNs_ at 2 s and 4410 frames done at 44100 Hz, this gives 2e9 + 4410 * 1e9 /
    // 44100 = 2.1e9 ns.
    positionNs_.store(pendingStartNs_ + framesDone * kNanosPerSecond / sampleRate_);
    return count;
}

bool AudioFeed::pullSample() {
    SamplePtr sample(gst_app_sink_try_pull_sample(sink_.get(), 0));
    if (!sample) return false;
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    if (!buffer) return true;  // nothing to hear; try the next one
    const MappedBuffer mapped(buffer);
    if (!mapped) return true;
    // A trailing partial frame is dropped: 10 bytes make 2 frames, or 4 samples.
    const size_t whole = mapped.size() / (kChannels * sizeof(int16_t)) * kChannels;
    pending_.resize(whole);
    if (whole > 0) std::memcpy(pending_.data(), mapped.data(), whole * sizeof(int16_t));
    pendingOffset_ = 0;
    const int64_t streamTime = streamTimeOf(sample.get(), buffer);
    // A sample with no timestamp continues from the current position.
    if (streamTime >= 0)
        pendingStartNs_ = streamTime;
    else
        pendingStartNs_ = positionNs_.load();
    started_.store(true);
    return true;
}

void AudioFeed::restartAt(double seconds) {
    std::lock_guard lock(mutex_);
    pending_.clear();
    pendingOffset_ = 0;
    // Negative seconds become 0, and the value is rounded to the nearest nanosecond.
    pendingStartNs_ = static_cast<int64_t>(std::llround(std::max(seconds, 0.0) * kNanosPerSecond));
    positionNs_.store(pendingStartNs_);
    started_.store(false);
}

double AudioFeed::position() const { return static_cast<double>(positionNs_.load()) / kNanosPerSecond; }

}  // namespace zorbel::media
