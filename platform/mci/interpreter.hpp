#pragma once
// The media control interpreter: takes command strings in the classic grammar, keeps the open
// devices under their names (an alias, else the element, else the type name; compared without
// regard to letter case) and answers with a reply text and a classic error number (0 for
// success). One interpreter serves the whole process (instance()), so every caller shares one
// alias namespace; tests may make their own over device types of their choosing.
//
// A command ends at its first NUL character, as a C string does.
//
// Commands: open, close, play, pause, resume, stop, seek, set, status, info, sysinfo and
// capability, with the flags "wait" (the call returns when the command's work is done: for
// play, when the play has ended) and "notify" (the completion message 0x3B9 is posted to the
// callback window, wParam 1 successful, 2 superseded, 4 aborted, lParam the device id). The
// name "all" reaches every open device for close, play, pause, resume, stop and seek.
//
// Calls may come from any thread; one command runs at a time (a waiting play does not hold
// the others up).

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mci/device.hpp"
#include "platform/window/window_handle.hpp"

namespace zorbel::mci {

inline constexpr uint32_t kNotifyMessage = 0x3B9;
inline constexpr intptr_t kNotifySuccessful = 1;
inline constexpr intptr_t kNotifySuperseded = 2;
inline constexpr intptr_t kNotifyAborted = 4;

class Interpreter {
public:
    // The process's interpreter over the built-in device types.
    static Interpreter& instance();

    explicit Interpreter(std::vector<DeviceType> types);
    ~Interpreter();
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    ErrorNumber send(std::string_view command, std::string& reply,
                     window::WindowHandle callback = window::kNoWindow);

    const std::vector<DeviceType>& types() const { return types_; }

    struct State;

private:
    std::vector<DeviceType> types_;
    std::unique_ptr<State> state_;
};

// Sends through the process's interpreter.
ErrorNumber sendString(std::string_view command, std::string& reply,
                       window::WindowHandle callback = window::kNoWindow);

}  // namespace zorbel::mci
