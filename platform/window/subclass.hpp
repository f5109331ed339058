#pragma once
// Subclassing: put a handler in front of one message of one window, and take it away again.
// The window's own procedure keeps running for every other message; for the hooked message the
// handler's response, read before each delivery, decides how the two are combined.
//
// A window that is destroyed drops its handlers by itself; detaching afterwards is harmless.

#include <cstdint>
#include <memory>

#include "platform/window/window_handle.hpp"

namespace zorbel::window {

enum class MessageResponse : int32_t {
    Consume = 0,  // only the handler runs; its answer is the message's result
    Before = 1,   // the handler runs, then the window's own procedure, whose answer counts
    After = 2,    // the window's own procedure runs first, then the handler; the procedure's answer counts
};

class MessageHandler {
public:
    virtual ~MessageHandler() = default;
    // Values outside the enumeration count as Consume.
    virtual MessageResponse response() = 0;
    virtual intptr_t handleMessage(WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam) = 0;
};

// Attaches handler to message of window (any thread). The same handler attached twice to one
// message runs once. False when the window does not exist or handler is null.
bool attachMessageHandler(WindowHandle window, uint32_t message, std::shared_ptr<MessageHandler> handler);
// Detaches it again; false when it was not attached.
bool detachMessageHandler(WindowHandle window, uint32_t message, const MessageHandler* handler);
// How many handlers the window has on that message.
size_t attachedHandlerCount(WindowHandle window, uint32_t message);

}  // namespace zorbel::window
