/*
 * Puts message handlers in front of a window's procedure. attachMessageHandler records each
 * handler in a process-wide table keyed by window and message. For a window's first handler it
 * also installs subclassProc and keeps the procedure it replaced. subclassProc copies the original
 * and the message's handlers out under the table lock and runs them without it; WM_NCDESTROY
 * removes the window's entry.
 */
#include "platform/window/subclass.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/window/messages.hpp"
#include "platform/window/window.hpp"

namespace zorbel::window {

namespace {

using HandlerList = std::vector<std::shared_ptr<MessageHandler>>;

// What one subclassed window keeps: the procedure it had before and its handlers by message.
struct SubclassedWindow {
    // Filled from setWindowProc's return value, which is never empty. While it is still empty,
    // callOriginal falls back to defaultWindowProc.
    WindowProc original;
    // Handlers are kept in attach order; detaching the last one erases the message's list.
    std::map<uint32_t, HandlerList> handlers;
};

struct SubclassTable {
    std::mutex mutex;
    std::map<WindowHandle, SubclassedWindow> windows;
};

SubclassTable& table() {
    static SubclassTable t;
    return t;
}

intptr_t callOriginal(const WindowProc& original, WindowHandle window, uint32_t message, intptr_t wParam,
                      intptr_t lParam) {
    return original ? original(window, message, wParam, lParam) : defaultWindowProc(window, message, wParam, lParam);
}

intptr_t runHandlers(const HandlerList& handlers, const WindowProc& original, WindowHandle window, uint32_t message,
                     intptr_t wParam, intptr_t lParam) {
    // The original runs at most once: before the first After handler, or after the first Before
    // handler. A handler with any other response ends the loop, and its answer is the result even
    // if the original already ran. Otherwise the original's result counts, running it at the end
    // if no handler did. Example: [After, Before] runs the original, then both handlers, and
    // returns the original's result.
    intptr_t result = 0;
    bool originalRan = false;
    for (const auto& handler : handlers) {
        const MessageResponse response = handler->response();
        if (response == MessageResponse::After && !originalRan) {
            result = callOriginal(original, window, message, wParam, lParam);
            originalRan = true;
        }
        const intptr_t answer = handler->handleMessage(window, message, wParam, lParam);
        if (response != MessageResponse::Before && response != MessageResponse::After) return answer;
        if (response == MessageResponse::Before && !originalRan) {
            result = callOriginal(original, window, message, wParam, lParam);
            originalRan = true;
        }
    }
    return originalRan ? result : callOriginal(original, window, message, wParam, lParam);
}

// The procedure a subclassed window runs: its handlers for hooked messages, the original
// procedure for everything else. The table is not locked while any procedure runs, so
// handlers may attach and detach freely.
intptr_t subclassProc(WindowHandle window, uint32_t message, intptr_t wParam, intptr_t lParam) {
    WindowProc original;
    // The handler list is a copy, so a handler detaching itself still runs, and one attached
    // during delivery waits for the next message.
    HandlerList handlers;
    {
        std::lock_guard lock(table().mutex);
        auto found = table().windows.find(window);
        if (found != table().windows.end()) {
            original = found->second.original;
            if (auto hooked = found->second.handlers.find(message); hooked != found->second.handlers.end())
                handlers = hooked->second;
        }
    }
    // The entry goes before anything runs, but the copied handlers and original still receive
    // WM_NCDESTROY.
    if (message == WM_NCDESTROY) {
        std::lock_guard lock(table().mutex);
        table().windows.erase(window);
    }
    if (handlers.empty()) return callOriginal(original, window, message, wParam, lParam);
    return runHandlers(handlers, original, window, message, wParam, lParam);
}

}  // namespace

bool attachMessageHandler(WindowHandle window, uint32_t message, std::shared_ptr<MessageHandler> handler) {
    if (!handler || !isWindow(window)) return false;
    std::unique_lock lock(table().mutex);
    auto [entry, isNew] = table().windows.try_emplace(window);
    HandlerList& list = entry->second.handlers[message];
    if (std::find(list.begin(), list.end(), handler) == list.end()) list.push_back(std::move(handler));
    if (!isNew) return true;
    // The table lock is released around setWindowProc, so the entry is looked up again afterwards
    // in case WM_NCDESTROY removed it meanwhile.
    lock.unlock();
    WindowProc previous = setWindowProc(window, subclassProc);
    lock.lock();
    if (auto found = table().windows.find(window); found != table().windows.end())
        found->second.original = std::move(previous);
    return true;
}

bool detachMessageHandler(WindowHandle window, uint32_t message, const MessageHandler* handler) {
    std::lock_guard lock(table().mutex);
    auto found = table().windows.find(window);
    if (found == table().windows.end()) return false;
    auto hooked = found->second.handlers.find(message);
    if (hooked == found->second.handlers.end()) return false;
    HandlerList& list = hooked->second;
    auto match = std::find_if(list.begin(), list.end(), [&](const auto& h) { return h.get() == handler; });
    if (match == list.end()) return false;
    list.erase(match);
    if (list.empty()) found->second.handlers.erase(hooked);
    return true;
}

size_t attachedHandlerCount(WindowHandle window, uint32_t message) {
    std::lock_guard lock(table().mutex);
    auto found = table().windows.find(window);
    if (found == table().windows.end()) return 0;
    auto hooked = found->second.handlers.find(message);
    return hooked == found->second.handlers.end() ? 0 : hooked->second.size();
}

}  // namespace zorbel::window
