#include "tests/support/video_fixture.hpp"

#include "platform/media/gst_handles.hpp"

namespace zorbel::testing {

bool writeVideo(const std::string& path, const VideoClip& clip) {
    media::ensureGstreamer();
    // At ten frames a second, 1.0 s gives 10 frames. The sound count assumes 1024 samples per
    // buffer, so 44100 / 1024 truncates to 43 buffers, just under one second.
    const int frames = static_cast<int>(clip.seconds * 10);
    const int soundBlocks = static_cast<int>(clip.seconds * 44100 / 1024);
    const std::string description =
        "videotestsrc num-buffers=" + std::to_string(frames) + " pattern=" + clip.pattern +
        " ! video/x-raw,width=" + std::to_string(clip.width) + ",height=" + std::to_string(clip.height) +
        ",framerate=10/1 ! theoraenc ! oggmux name=mux ! filesink location=\"" + path +
        "\" audiotestsrc num-buffers=" + std::to_string(soundBlocks) +
        " ! audio/x-raw,rate=44100,channels=2 ! audioconvert ! vorbisenc ! mux.";
    GError* rawError = nullptr;
    GstElement* raw = gst_parse_launch(description.c_str(), &rawError);
    // Wrapping the error at once frees it on every return path below.
    media::ErrorPtr error(rawError);
    if (!raw) return false;
    // gst_object_ref_sink takes ownership whether or not the returned reference is floating.
    media::ElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(raw)));
    if (error) return false;  // an element is missing
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    media::BusPtr bus(gst_element_get_bus(pipeline.get()));
    // Waits at most 20 seconds for the first end-of-stream or error message. On timeout `done` is
    // empty and the clip counts as not written.
    media::MessagePtr done(gst_bus_timed_pop_filtered(
        bus.get(), 20 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
    const bool written = done && GST_MESSAGE_TYPE(done.get()) == GST_MESSAGE_EOS;
    // The pipeline is set to the NULL state before returning, so the file sink is closed.
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return written;
}

namespace {
struct Channels {
    int red, green, blue;
};
Channels channelsOf(unsigned pixel) { return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)}; }
}  // namespace

bool isRed(unsigned pixel) {
    const Channels c = channelsOf(pixel);
    // For example, 0xFFE01010 has red 224, green 16 and blue 16, so it counts as red.
    return c.red > 200 && c.green < 60 && c.blue < 60;
}

bool isBlue(unsigned pixel) {
    const Channels c = channelsOf(pixel);
    return c.blue > 200 && c.red < 60 && c.green < 60;
}

}  // namespace zorbel::testing
