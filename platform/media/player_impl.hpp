#pragma once
// The inside of MediaPlayer, shared between its files. The framework's bus messages are taken
// by a handler on the framework's threads, kept in the inbox and handed to the owner thread
// by a task on its message queue; open() reads the inbox directly while it waits.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/media/audio_feed.hpp"
#include "platform/media/gst_handles.hpp"
#include "platform/media/media_player.hpp"
#include "platform/media/video_feed.hpp"

namespace zorbel::audio {
class Stream;
}
namespace zorbel::window {
class MessageQueue;
}

namespace zorbel::media {

class BusInbox {
public:
    void push(MessagePtr message);
    // Owner thread: the messages that arrived, oldest first.
    std::deque<MessagePtr> take();
    // Waits until a message arrives or the deadline passes.
    void waitUntil(std::chrono::steady_clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<MessagePtr> messages_;
};

struct MediaPlayer::Impl : std::enable_shared_from_this<MediaPlayer::Impl> {
    Impl();
    ~Impl();

    // Pipeline.
    bool buildPipeline(const std::string& fileName);
    bool waitUntilReady();
    void attachStream();
    void tearDown();
    void seekTo(double seconds);

    // Reports and messages.
    void drainBus();
    void handle(GstMessage* message);
    void playbackFailed(PlayerError error);
    void streamEnded();
    void setOpenState(OpenState state);
    void setReadyState(ReadyState state);
    void post(std::function<void(Impl&)> task);
    void updateGain();
    // Engine thread: the current video frame changed; tells the owner once per pump.
    void videoFrameChanged();

    std::shared_ptr<window::MessageQueue> queue;
    PlayerEvents events;
    std::function<void()> videoFrameReport;
    std::shared_ptr<BusInbox> inbox = std::make_shared<BusInbox>();

    ElementPtr pipeline;
    std::shared_ptr<AudioFeed> feed;
    std::shared_ptr<VideoFeed> video;
    std::atomic<bool> videoReportPending{false};
    std::shared_ptr<audio::Stream> stream;
    TagListPtr tags;
    std::string fileName;
    int64_t openedLengthNs = -1;

    PlayState playState = PlayState::Closed;
    ReadyState readyState = ReadyState::Uninitialized;
    OpenState openState = OpenState::Closed;
    bool atEnd = false;
    int32_t playsLeft = 0;
    PlayerError failure;  // a framework error met while opening

    int32_t volume = 0;
    int32_t balance = 0;
    bool mute = false;
    int32_t playCount = 1;
    std::map<int32_t, bool> displayOptions;
    PlayerError lastError;
};

}  // namespace zorbel::media
