// The player control's pipeline: playbin playing the file's audio into an appsink that the
// audio feed empties, and the bus handler that hands the framework's reports to the owner.
#include "platform/media/player_impl.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/audio/engine.hpp"
#include "platform/audio/stream.hpp"
#include "platform/mixer/software_mixer.hpp"
#include "platform/window/message_queue.hpp"

namespace zorbel::media {
namespace {

// playbin's "flags": video and audio; no soft volume, so the samples reach the engine untouched
// and the gain is applied once.
constexpr guint kPlayVideo = 0x1;
constexpr guint kPlayAudio = 0x2;
// Decoded pictures waiting in the video sink: the decoder stays this close to the sound.
constexpr guint kVideoSinkBuffers = 2;
// Decoded sound waiting in the sink: enough to ride over a slow decoder step, small enough that
// a seek or a stop drops little work.
constexpr guint kSinkBuffers = 8;
constexpr auto kOpenTimeout = std::chrono::seconds(10);
constexpr auto kFailureReportWait = std::chrono::seconds(1);
constexpr auto kTellingErrorWait = std::chrono::milliseconds(200);
constexpr int64_t kNanosPerSecond = 1000000000;

bool worthHanding(GstMessage* message, GstElement* pipeline) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
        case GST_MESSAGE_TAG:
        case GST_MESSAGE_DURATION_CHANGED: return true;
        case GST_MESSAGE_ASYNC_DONE: return GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline);
        default: return false;
    }
}

struct HandlerTarget {
    std::weak_ptr<MediaPlayer::Impl> player;
    std::weak_ptr<BusInbox> inbox;
    GstElement* pipeline;  // compared only, never used
};

// Runs on the framework's threads: keeps the message and wakes the owner, nothing more.
GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* target = static_cast<HandlerTarget*>(data);
    if (!worthHanding(message, target->pipeline)) return GST_BUS_DROP;
    auto inbox = target->inbox.lock();
    if (!inbox) return GST_BUS_DROP;
    inbox->push(MessagePtr(gst_message_ref(message)));
    if (auto player = target->player.lock()) {
        std::weak_ptr<MediaPlayer::Impl> weak = player;
        player->queue->postTask([weak] {
            if (auto owner = weak.lock()) owner->drainBus();
        });
    }
    return GST_BUS_DROP;
}

PlayerError errorOf(GstMessage* message) {
    GError* rawError = nullptr;
    gst_message_parse_error(message, &rawError, nullptr);
    return playerError(ErrorPtr(rawError).get());
}

// The framework's code 1 in every domain: failed, without saying why.
bool isGeneral(const PlayerError& error) { return (static_cast<uint32_t>(error.number) & 0xFFu) == 1; }

void deleteTarget(gpointer data) { delete static_cast<HandlerTarget*>(data); }

AppSinkPtr makeAudioSink(int rate) {
    GstElement* sink = gst_element_factory_make("appsink", "audio");
    if (!sink) return nullptr;
    AppSinkPtr owned(GST_APP_SINK(gst_object_ref_sink(sink)));
    CapsPtr caps(gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "layout", G_TYPE_STRING,
                                     "interleaved", "rate", G_TYPE_INT, rate, "channels", G_TYPE_INT, 2, nullptr));
    gst_app_sink_set_caps(owned.get(), caps.get());
    gst_app_sink_set_max_buffers(owned.get(), kSinkBuffers);
    gst_app_sink_set_drop(owned.get(), FALSE);
    // The engine sets the pace: the sink hands samples on as soon as they are decoded.
    g_object_set(owned.get(), "sync", FALSE, nullptr);
    return owned;
}

AppSinkPtr makeVideoSink() {
    GstElement* sink = gst_element_factory_make("appsink", "video");
    if (!sink) return nullptr;
    AppSinkPtr owned(GST_APP_SINK(gst_object_ref_sink(sink)));
    gst_app_sink_set_caps(owned.get(), videoSinkCaps().get());
    gst_app_sink_set_max_buffers(owned.get(), kVideoSinkBuffers);
    gst_app_sink_set_drop(owned.get(), FALSE);
    // The sound sets the pace: the feed takes each picture when the sound reaches its time.
    g_object_set(owned.get(), "sync", FALSE, nullptr);
    return owned;
}

}  // namespace

bool MediaPlayer::Impl::buildPipeline(const std::string& name) {
    ensureGstreamer();
    GError* rawError = nullptr;
    GCharPtr uri(gst_filename_to_uri(name.c_str(), &rawError));
    ErrorPtr uriError(rawError);
    if (!uri) {
        failure = playerError(uriError.get());
        return false;
    }
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    const int rate = audio::Engine::instance().mixingRate();
    AppSinkPtr sink = makeAudioSink(rate);
    AppSinkPtr videoSink = makeVideoSink();
    if (!playbin || !sink || !videoSink) {
        if (playbin) gst_object_unref(gst_object_ref_sink(playbin));
        failure = playerError(kNoPipeline, "The media framework lacks the playbin or appsink element");
        return false;
    }
    pipeline.reset(GST_ELEMENT(gst_object_ref_sink(playbin)));
    g_object_set(pipeline.get(), "uri", uri.get(), "flags", kPlayVideo | kPlayAudio, "audio-sink", sink.get(),
                 "video-sink", videoSink.get(), nullptr);
    video = std::make_shared<VideoFeed>(std::move(videoSink));
    feed = std::make_shared<AudioFeed>(std::move(sink), rate, mixerapi::sourceLineGain(mixerapi::SourceLine::Wave));
    updateGain();

    BusPtr bus(gst_element_get_bus(pipeline.get()));
    auto* target = new HandlerTarget{weak_from_this(), inbox, pipeline.get()};
    gst_bus_set_sync_handler(bus.get(), onBusMessage, target, deleteTarget);
    return true;
}

bool MediaPlayer::Impl::waitUntilReady() {
    const GstStateChangeReturn change = gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_SUCCESS || change == GST_STATE_CHANGE_NO_PREROLL) return true;
    // A refused change has posted its error already; give it a moment to arrive.
    auto deadline =
        std::chrono::steady_clock::now() + (change == GST_STATE_CHANGE_FAILURE ? kFailureReportWait : kOpenTimeout);
    // A failing stream often reports a general error beside the one that says what went wrong, in
    // either order: a general one waits a little for the telling one.
    std::optional<PlayerError> general;
    while (std::chrono::steady_clock::now() < deadline) {
        for (MessagePtr& message : inbox->take()) {
            if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ERROR) {
                const PlayerError error = errorOf(message.get());
                if (!isGeneral(error)) {
                    failure = error;
                    return false;
                }
                if (!general) deadline = std::min(deadline, std::chrono::steady_clock::now() + kTellingErrorWait);
                if (!general) general = error;
            } else if (GST_MESSAGE_TYPE(message.get()) == GST_MESSAGE_ASYNC_DONE && !general) {
                return true;
            } else {
                handle(message.get());
            }
        }
        inbox->waitUntil(deadline);
    }
    if (general)
        failure = *general;
    else if (change == GST_STATE_CHANGE_FAILURE)
        failure = playerError(kNoPipeline, "The media framework cannot play the file");
    else
        failure = playerError(kOpenTimedOut, "Opening the file took too long");
    return false;
}

void MediaPlayer::Impl::attachStream() {
    std::weak_ptr<AudioFeed> weakFeed = feed;
    std::weak_ptr<VideoFeed> weakVideo = video;
    std::weak_ptr<Impl> weak = weak_from_this();
    stream = audio::Engine::instance().createStream(
        {audio::Engine::instance().mixingRate(), 2}, [weakFeed, weakVideo, weak](int16_t* samples, size_t frames) {
            auto feed = weakFeed.lock();
            if (!feed) return size_t{0};
            const size_t filled = feed->render(samples, frames);
            auto video = weakVideo.lock();
            if (video && video->advanceTo(std::llround(feed->position() * kNanosPerSecond)))
                if (auto owner = weak.lock()) owner->videoFrameChanged();
            return filled;
        });
    if (!stream) return;
    if (video->takePreroll()) videoFrameChanged();
    stream->onFinished([weak] {
        if (auto owner = weak.lock()) owner->streamEnded();
    });
}

void MediaPlayer::Impl::tearDown() {
    if (stream) stream->stop();
    stream.reset();
    if (pipeline) {
        // Joins the framework's threads; the handler goes with the bus after it.
        gst_element_set_state(pipeline.get(), GST_STATE_NULL);
        BusPtr bus(gst_element_get_bus(pipeline.get()));
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
    }
    pipeline.reset();
    feed.reset();
    video.reset();
    inbox->take();
    tags.reset();
    openedLengthNs = -1;
}

void MediaPlayer::Impl::seekTo(double seconds) {
    const bool wasRunning = stream && playState == PlayState::Playing;
    if (stream) stream->stop();  // no render runs while the sink is flushed
    const auto target = static_cast<gint64>(std::llround(seconds * kNanosPerSecond));
    gst_element_seek_simple(pipeline.get(), GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), target);
    feed->restartAt(seconds);
    video->restart();
    atEnd = false;
    if (wasRunning) stream->play();
}

void MediaPlayer::Impl::videoFrameChanged() {
    if (videoReportPending.exchange(true)) return;
    post([](Impl& owner) {
        owner.videoReportPending = false;
        if (owner.videoFrameReport) {
            const auto handler = owner.videoFrameReport;  // it may replace itself
            handler();
        }
    });
}

void MediaPlayer::Impl::post(std::function<void(Impl&)> task) {
    std::weak_ptr<Impl> weak = weak_from_this();
    queue->postTask([weak, task = std::move(task)] {
        if (auto owner = weak.lock()) task(*owner);
    });
}

void MediaPlayer::Impl::drainBus() {
    for (MessagePtr& message : inbox->take()) handle(message.get());
}

void MediaPlayer::Impl::handle(GstMessage* message) {
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_TAG: {
            GstTagList* raw = nullptr;
            gst_message_parse_tag(message, &raw);
            TagListPtr incoming(raw);
            if (!tags)
                tags = std::move(incoming);
            else if (incoming)
                tags.reset(gst_tag_list_merge(tags.get(), incoming.get(), GST_TAG_MERGE_KEEP));
            break;
        }
        case GST_MESSAGE_ERROR: {
            if (openState != OpenState::Open) break;  // open() reports its own failure
            GError* rawError = nullptr;
            gst_message_parse_error(message, &rawError, nullptr);
            playbackFailed(playerError(ErrorPtr(rawError).get()));
            break;
        }
        default: break;
    }
}

}  // namespace zorbel::media
