/*
 * Converts decoded BGRx samples from the video appsink into owned 0x00RRGGBB frames. advanceTo
 * pulls without waiting on the engine thread: it holds at most one sample that is not yet due in
 * waiting_ and converts only the last due one. takePreroll does the same for the first frame once
 * opening completes. restart drops the held sample after a seek. adopt replaces current_ under the
 * mutex, and current() copies it out for the owner thread.
 */
#include "platform/media/video_feed.hpp"

#include <cstring>

namespace zorbel::media {
namespace {

// Larger pictures are refused: no video comes near this, and the size arithmetic stays small.
constexpr int kMaxExtent = 16384;

int64_t sampleStreamTime(GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    // A sample without a buffer gets -1, which is earlier than any non-negative target. advanceTo
    // therefore counts it as due, and adopt then refuses it.
    return buffer ? streamTimeOf(sample, buffer) : -1;
}

}  // namespace

CapsPtr videoSinkCaps() {
    // Bytes blue, green, red, unused: a little-endian 0x..RRGGBB pixel, as the surface keeps it.
    return CapsPtr(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", nullptr));
}

bool VideoFeed::advanceTo(int64_t streamTimeNs) {
    SamplePtr due;
    for (;;) {
        if (!waiting_) waiting_.reset(gst_app_sink_try_pull_sample(sink_.get(), 0));
        if (!waiting_) break;
        const int64_t at = sampleStreamTime(waiting_.get());
        // A later sample stays in waiting_ and is checked before any new pull. With frames at 0,
        // 40 and 80 ms, advanceTo(50 ms) adopts 40 and keeps 80.
        if (at > streamTimeNs) break;
        due = std::move(waiting_);  // an earlier due frame is skipped without being converted
    }
    // The mutex is taken only when a frame is to be converted.
    if (!due) return false;
    std::lock_guard lock(mutex_);
    return adopt(due.get());
}

bool VideoFeed::takePreroll() {
    SamplePtr preroll(gst_app_sink_try_pull_preroll(sink_.get(), 0));
    if (!preroll) return false;
    std::lock_guard lock(mutex_);
    return adopt(preroll.get());
}

void VideoFeed::restart() { waiting_.reset(); }

std::optional<VideoFrame> VideoFeed::current() const {
    std::lock_guard lock(mutex_);
    return current_;
}

bool VideoFeed::adopt(GstSample* sample) {
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstStructure* format = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0, height = 0;
    if (!format || !buffer || !gst_structure_get_int(format, "width", &width) ||
        !gst_structure_get_int(format, "height", &height))
        return false;
    // The size check keeps count at or below 16384², about 1 GiB of pixels.
    if (width <= 0 || height <= 0 || width > kMaxExtent || height > kMaxExtent) return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    const MappedBuffer mapped(buffer);
    // The buffer must hold unpadded rows. A 640×480 frame needs 1,228,800 bytes, or it is refused.
    if (!mapped || mapped.size() < count * sizeof(uint32_t)) return false;
    VideoFrame frame{width, height, std::vector<uint32_t>(count), 0.0};
    std::memcpy(frame.pixels.data(), mapped.data(), count * sizeof(uint32_t));
    for (uint32_t& pixel : frame.pixels) pixel &= 0x00FFFFFFu;  // the unused byte says nothing
    const int64_t at = streamTimeOf(sample, buffer);
    frame.position = at < 0 ? 0.0 : static_cast<double>(at) / GST_SECOND;
    // On any failure above, the previous frame stays current and false is returned.
    current_ = std::move(frame);
    return true;
}

}  // namespace zorbel::media
