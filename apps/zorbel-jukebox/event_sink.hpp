#pragma once
// The jukebox host's handlers for a library object's events, attached as a script host
// attaches them: one sink on the object's event source, each event found by name in the
// object's type information. The handlers run on the host's thread as it pumps its queue.

#include <functional>
#include <map>
#include <string>

#include "frame/object.hpp"

namespace zorbel::host {

class EventHandlers {
public:
    using Handlers = std::map<std::string, std::function<void()>>;

    // Attaches the handlers (by event name, any letter case) to the object; raises an error
    // when the object has no such event or refuses the sink.
    EventHandlers(const ObjectRef& source, Handlers handlers);
    // Detaches the sink.
    ~EventHandlers();
    EventHandlers(const EventHandlers&) = delete;
    EventHandlers& operator=(const EventHandlers&) = delete;

private:
    Ref<com::IEventSource> source_;
    uint32_t cookie_ = 0;
};

}  // namespace zorbel::host
