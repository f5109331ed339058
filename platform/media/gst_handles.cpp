/*
 * Starts GStreamer once per process, and maps a buffer's presentation time to stream time through
 * its sample's segment.
 */
#include "platform/media/gst_handles.hpp"

#include <mutex>

namespace zorbel::media {

void ensureGstreamer() {
    static std::once_flag started;
    std::call_once(started, [] { gst_init(nullptr, nullptr); });
}

int64_t streamTimeOf(GstSample* sample, GstBuffer* buffer) {
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    if (!GST_CLOCK_TIME_IS_VALID(pts)) return -1;
    const GstSegment* segment = gst_sample_get_segment(sample);
    // Without a time-format segment, the raw presentation time is used as the stream time.
    if (!segment || segment->format != GST_FORMAT_TIME) return static_cast<int64_t>(pts);
    const guint64 streamTime = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
    // A segment that cannot place the time gives -1, the same as a buffer without a time.
    return GST_CLOCK_TIME_IS_VALID(streamTime) ? static_cast<int64_t>(streamTime) : -1;
}

}  // namespace zorbel::media
