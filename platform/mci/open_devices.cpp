/*
 * Provides the shared pieces of the command handlers. PlayNotify keeps at most one waiting window
 * per device and posts the completion message to it. The state's lookups scan the open devices in
 * order, by name without regard to case or by id. close ends a pending notification as aborted,
 * stops the device and erases its entry.
 */
#include "platform/mci/open_devices.hpp"

#include "frame/text.hpp"
#include "platform/window/send.hpp"

namespace zorbel::mci {

void PlayNotify::arm(window::WindowHandle window) {
    std::lock_guard lock(mutex_);
    // A window already waiting is told superseded (2) before the new one replaces it.
    if (window_ != window::kNoWindow) window::postMessage(window_, kNotifyMessage, kNotifySuperseded, deviceId_);
    window_ = window;
}

void PlayNotify::finish(intptr_t code) {
    std::lock_guard lock(mutex_);
    if (window_ == window::kNoWindow) return;
    window::postMessage(window_, kNotifyMessage, code, deviceId_);
    // The window is forgotten, so each armed notification is posted only once.
    window_ = window::kNoWindow;
}

OpenDevice* Interpreter::State::find(std::string_view name) {
    for (auto& open : devices) {
        if (text::equalsNoCase(open->name, name)) return open.get();
    }
    return nullptr;
}

OpenDevice* Interpreter::State::findId(uint32_t id) {
    for (auto& open : devices) {
        if (open->id == id) return open.get();
    }
    return nullptr;
}

uint32_t Interpreter::State::freeId() const {
    // Ids start at 1 and reuse the lowest gap: with ids 1 and 3 open, the next is 2.
    for (uint32_t id = 1;; ++id) {
        bool used = false;
        for (const auto& open : devices) used = used || open->id == id;
        if (!used) return id;
    }
}

void Interpreter::State::close(OpenDevice* device) {
    // The notification is finished as aborted before the stop, so an end that the stop reports
    // finds no window left. Erasing the entry destroys the device.
    device->notify->finish(kNotifyAborted);
    device->device->stop();
    std::erase_if(devices, [device](const auto& open) { return open.get() == device; });
}

bool Command::is(size_t index, std::string_view word) const {
    return index < words.size() && text::equalsNoCase(words[index], word);
}

const DeviceType* findType(const std::vector<DeviceType>& types, std::string_view name) {
    for (const auto& type : types) {
        if (text::equalsNoCase(type.name, name)) return &type;
    }
    return nullptr;
}

}  // namespace zorbel::mci
