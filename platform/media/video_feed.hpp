#pragma once
// The bridge from the media framework's video sink to whoever shows the picture. The sink asks
// for 32-bit pixels in the window surface's layout at the video's natural size; the feed keeps
// the frame that is due at the sound's position. advanceTo() runs on the engine thread, inside
// the audio stream's render callback, so the picture follows the sound that is being heard and
// the decoder stays only a frame or two ahead of it; the owner thread reads the current frame.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/media/gst_handles.hpp"

namespace zorbel::media {

// One picture: pixels 0x00RRGGBB, rows top-down without padding.
struct VideoFrame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    double position = 0.0;  // seconds of the stream at which it is shown
};

class VideoFeed {
public:
    explicit VideoFeed(AppSinkPtr sink) : sink_(std::move(sink)) {}

    // Takes the frames due at this stream time, keeping the last as the current one; true
    // when the current frame changed.
    bool advanceTo(int64_t streamTimeNs);
    // The first frame, ready once the open completed, as the current frame; true when there
    // was one.
    bool takePreroll();
    // After a flushing seek: forgets the frame that was waiting for its time.
    void restart();

    std::optional<VideoFrame> current() const;

private:
    // Converts the sample into the current frame (under the mutex).
    bool adopt(GstSample* sample);

    AppSinkPtr sink_;
    SamplePtr waiting_;  // pulled, not yet due; engine thread only

    mutable std::mutex mutex_;
    std::optional<VideoFrame> current_;
};

// The caps the video sink asks for: the surface's pixel layout, any size.
CapsPtr videoSinkCaps();

}  // namespace zorbel::media
