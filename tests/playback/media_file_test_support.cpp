/*
 * Records a MediaFile's events and runs a check on every pump of the queue. An EventLog registers
 * its Sink with the file when constructed and unregisters it when destroyed, so events are
 * recorded only while the log lives. The sink maps event ids 1 to 3 to names, appends each name to
 * seen_ and runs any action set for that name. EveryPump owns a window whose timer calls check_ on
 * each WM_TIMER.
 */
#include "tests/playback/media_file_test_support.hpp"

#include <algorithm>

#include "frame/event_sink.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/timer.hpp"
#include "platform/window/window.hpp"

namespace zorbel::testing {

class EventLog::Sink final : public EventSink {
public:
    explicit Sink(EventLog& log) : log_(log) {}
    com::HResult Invoke(int32_t id, uint16_t, Variant*, size_t, Variant*, com::ExcepInfo*) override {
        static const char* const names[] = {"EndOfMedia", "MediaError", "UserCanceled"};
        // Ids outside 1 to 3 are acknowledged but not recorded.
        if (id < 1 || id > 3) return com::kOk;
        const std::string name = names[id - 1];
        log_.seen_.push_back(name);
        if (auto it = log_.actions_.find(name); it != log_.actions_.end()) {
            // The action is copied before it runs, so an action that calls on() for the same name,
            // and so replaces this map entry, does not destroy the function while it is running.
            const std::function<void()> action = it->second;
            action();
        }
        return com::kOk;
    }

private:
    EventLog& log_;
};

EventLog::EventLog(playback::MediaFile& file) : file_(&file), sink_(new Sink(*this)) {
    file.Advise(sink_.get(), &cookie_);
}

EventLog::~EventLog() { file_->Unadvise(cookie_); }

size_t EventLog::count(const std::string& name) const {
    return static_cast<size_t>(std::count(seen_.begin(), seen_.end(), name));
}

EveryPump::EveryPump(std::function<void()> check) : check_(std::move(check)) {
    window::WindowOptions options;
    options.className = "MediaFileTestHook";
    options.proc = [this](window::WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) {
        if (message == window::WM_TIMER) {
            check_();
            return intptr_t{0};
        }
        return window::defaultWindowProc(handle, message, wParam, lParam);
    };
    window_ = window::OwnedWindow(std::move(options));
    // Timer id 1 with an interval of 0, so WM_TIMER reaches the procedure above as often as the
    // queue is pumped.
    window::setTimer(window_.get(), 1, 0);
}

// Two channels.
std::vector<int16_t> noise(size_t frames) { return noise(frames, 2); }

}  // namespace zorbel::testing
