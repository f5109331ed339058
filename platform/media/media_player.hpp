#pragma once
// The player control: plays one media file by name through the media framework, with every
// decoded sample going through the process's audio engine (so the engine's output choice, the
// master gain and the software mixer's Wave line apply). Made, driven and released on one
// thread; its reports (end of stream, error, click, open-state and ready-state changes) run on
// that thread as its message queue is pumped. The framework's threads never call into it.
//
// Units and numbers are the classic control's: positions in seconds, volume and balance in
// hundredths of a decibel (volume -10000 silent .. 0 full; balance -10000 left only .. 10000
// right only), the state values of player_states.hpp, the error numbers of player_error.hpp.
// open() waits until the file is ready to play (or failed) and answers false with lastError()
// set when it cannot be played; the other operations do nothing while no file is open.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/player_error.hpp"
#include "platform/media/player_states.hpp"
#include "platform/media/video_feed.hpp"

namespace zorbel::media {

struct PlayerEvents {
    std::function<void()> endOfStream;
    std::function<void(const PlayerError&)> error;
    std::function<void(int button, int shift, int x, int y)> click;
    std::function<void(OpenState oldState, OpenState newState)> openStateChange;
    std::function<void(ReadyState state)> readyStateChange;
};

class MediaPlayer {
public:
    MediaPlayer();
    ~MediaPlayer();  // closes the file: no framework thread outlives the control
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    void setEvents(PlayerEvents events);
    // Called on the owner thread when a new picture of a video became current (read it with
    // videoFrame()); reports that come faster than the queue is pumped are merged into one.
    void onVideoFrame(std::function<void()> handler);

    bool open(const std::string& fileName);
    void close();
    void play();
    void pause();
    void stop();  // and back to the start

    double position() const;
    void setPosition(double seconds);  // accurate; clamped to the media
    bool lengthKnown() const;
    double length() const;  // seconds; 0 while not known

    PlayState playState() const;
    ReadyState readyState() const;
    OpenState openState() const;

    int32_t volume() const;
    void setVolume(int32_t hundredthsDb);
    int32_t balance() const;
    void setBalance(int32_t hundredthsDb);
    bool mute() const;
    void setMute(bool mute);
    // 0 plays endlessly (seamless enough for music: the restart costs one engine block), n plays n times.
    int32_t playCount() const;
    void setPlayCount(int32_t count);

    // The media information text for a MediaInfoType value, from the file name and the
    // stream's tags; empty for types the file does not carry.
    std::string information(int32_t infoType) const;
    // The display options, by the control's member identifier; stored for the presentation.
    bool displayOption(int32_t id) const;
    void setDisplayOption(int32_t id, bool value);

    PlayerError lastError() const;

    // The picture of a video that belongs to the position: the first one once the file is
    // open, then the one due as the sound plays. None for a file without video.
    std::optional<VideoFrame> videoFrame() const;

    // A click on the control's surface (from any thread): reported through the queue.
    void reportClick(int button, int shift, int x, int y);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// The media framework's installed audio and video decoders, by description.
std::vector<std::string> installedCodecs();

}  // namespace zorbel::media
