#pragma once
// The interpreter's table of open devices and the pieces every command uses: the words of the
// command being run, the devices it names and the notification of a play's end.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/mci/device.hpp"
#include "platform/mci/interpreter.hpp"
#include "platform/mci/time_format.hpp"

namespace zorbel::mci {

// The window waiting for the end of a device's play ("play ... notify"); the device reports
// the end from its own thread, so this has a lock of its own.
class PlayNotify {
public:
    explicit PlayNotify(uint32_t deviceId) : deviceId_(deviceId) {}
    // A new play with notify: a pending one is superseded.
    void arm(window::WindowHandle window);
    // Posts `code` to the pending window, if any, and forgets it.
    void finish(intptr_t code);

private:
    std::mutex mutex_;
    window::WindowHandle window_ = window::kNoWindow;
    const uint32_t deviceId_;
};

struct OpenDevice {
    uint32_t id = 0;
    std::string name;
    const DeviceType* type = nullptr;
    std::unique_ptr<Device> device;
    TimeFormat timeFormat = TimeFormat::Milliseconds;
    std::shared_ptr<PlayNotify> notify;
};

struct Interpreter::State {
    std::mutex mutex;
    std::vector<std::unique_ptr<OpenDevice>> devices;  // in the order they were opened

    OpenDevice* find(std::string_view name);
    OpenDevice* findId(uint32_t id);
    uint32_t freeId() const;
    void close(OpenDevice* device);
};

// One command as the handlers see it: the words without the flags, the flags, the reply.
struct Command {
    std::vector<std::string> words;
    bool wait = false;
    bool notify = false;
    window::WindowHandle callback = window::kNoWindow;
    std::string reply;
    uint32_t deviceId = 0;       // the device a notification names, when not the second word
    uint32_t waitForPlayOf = 0;  // the device whose play the caller waits for, after the lock

    bool is(size_t index, std::string_view word) const;
    size_t size() const { return words.size(); }
};

const DeviceType* findType(const std::vector<DeviceType>& types, std::string_view name);

// The command handlers, called under the state's lock.
ErrorNumber runOpen(Interpreter::State& state, const std::vector<DeviceType>& types, Command& command);
ErrorNumber runClose(Interpreter::State& state, Command& command);
ErrorNumber runTransport(Interpreter::State& state, Command& command);
ErrorNumber runSet(Interpreter::State& state, Command& command);
ErrorNumber runStatus(Interpreter::State& state, Command& command);
ErrorNumber runCapability(Interpreter::State& state, Command& command);
ErrorNumber runInfo(Interpreter::State& state, const std::vector<DeviceType>& types, Command& command);
ErrorNumber runSysinfo(Interpreter::State& state, const std::vector<DeviceType>& types, Command& command);

}  // namespace zorbel::mci
