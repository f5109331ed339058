#pragma once
// The bridge from the media framework's audio sink to an audio engine stream: render() runs on
// the engine thread (inside the stream's render callback) and copies the decoded samples, 16-bit
// interleaved stereo at the engine's mixing rate, out of the sink. While no sound is ready yet
// it gives silence and keeps the stream going; once the sink has delivered its last sample it
// fills short, which ends the stream after the queued sound was heard.
//
// The position is the stream time of the next frame handed on, so silence before the first
// sample and a pause do not move it. The gain (the control's volume, balance and mute times the
// software mixer's Wave line) is applied with a ramp; at unity the samples pass bit for bit.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/gain_ramp.hpp"
#include "platform/media/gst_handles.hpp"

namespace zorbel::media {

class AudioFeed {
public:
    AudioFeed(AppSinkPtr sink, int sampleRate, std::shared_ptr<const audio::ChannelGain> lineGain);

    // Engine thread: fills up to `frames` stereo frames; fewer means the media ended.
    size_t render(int16_t* samples, size_t frames);

    // Owner thread, while the stream is stopped: forgets the held sound and goes on from this
    // position (after a seek or a stop).
    void restartAt(double seconds);
    double position() const;  // seconds
    // True once a sample reached the stream since the last restart.
    bool started() const { return started_.load(); }
    void setGain(audio::StereoGain gain) { ownGain_.set(gain); }
    // The sink, for queries that must not pass through the player's bin.
    GstElement* sinkElement() const { return GST_ELEMENT(sink_.get()); }

private:
    size_t copyPending(int16_t* samples, size_t frames);
    bool pullSample();
    audio::StereoGain gain() const;

    AppSinkPtr sink_;
    const int sampleRate_;
    std::shared_ptr<const audio::ChannelGain> lineGain_;
    audio::ChannelGain ownGain_;
    audio::GainRamp ramp_;  // engine thread only
    bool rampStarted_ = false;

    mutable std::mutex mutex_;
    std::vector<int16_t> pending_;  // the current sample's samples
    size_t pendingOffset_ = 0;      // in samples
    int64_t pendingStartNs_ = 0;    // stream time of the current sample's first frame
    std::atomic<int64_t> positionNs_{0};
    std::atomic<bool> started_{false};
};

}  // namespace zorbel::media
