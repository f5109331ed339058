#pragma once
// Helpers of the MediaFile tests: an event sink that records the events of a MediaFile (and may
// act on one), media files written in code, and a hook that runs at every pump of the queue.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frame/com.hpp"
#include "frame/ref.hpp"
#include "platform/window/owned_window.hpp"
#include "playback/media_file.hpp"
#include "tests/support/wav_file.hpp"

namespace zorbel::testing {

// Records every event a MediaFile raises by name; an action set for an event runs inside it.
class EventLog {
public:
    explicit EventLog(playback::MediaFile& file);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    const std::vector<std::string>& seen() const { return seen_; }
    size_t count(const std::string& name) const;
    void on(const std::string& name, std::function<void()> action) { actions_[name] = std::move(action); }

private:
    class Sink;
    Ref<playback::MediaFile> file_;
    Ref<com::IDispatch> sink_;
    uint32_t cookie_ = 0;
    std::vector<std::string> seen_;
    std::map<std::string, std::function<void()>> actions_;
};

// Calls `check` at every pump of the thread's queue while the object lives.
class EveryPump {
public:
    explicit EveryPump(std::function<void()> check);

private:
    std::function<void()> check_;
    window::OwnedWindow window_;
};

constexpr int kRate = 44100;

// Loud stereo noise whose channels differ; no sample is 0.
std::vector<int16_t> noise(size_t frames);

}  // namespace zorbel::testing
