// Event handlers of the C++ host interface: one sink per connection, a dispatch object that
// calls the host's function when its event arrives. A handler's exception cannot travel back
// through the raising object; it is reported to the raiser as a failed call.

#include "frame/event_sink.hpp"
#include "frame/object.hpp"
#include "frame/text.hpp"
#include "include/zorbel/zorbel.hpp"

namespace zorbel::api {

namespace {

class HandlerSink final : public EventSink {
public:
    HandlerSink(int32_t eventId, EventHandler handler) : eventId_(eventId), handler_(std::move(handler)) {}


    com::HResult Invoke(int32_t id, uint16_t, Variant* args, size_t count, Variant*, com::ExcepInfo* excep) override {
        if (id != eventId_) return com::kOk;  // another event of the source
        try {
            Args arguments(args, args + count);
            handler_(arguments);
            std::move(arguments.begin(), arguments.end(), args);  // by-reference arguments go back
            return com::kOk;
        } catch (const Error& error) {
            if (excep) *excep = {error.number(), error.description(), error.source()};
        } catch (const std::exception& error) {
            if (excep) *excep = {kUserErrorBase, error.what(), "event handler"};
        }
        return com::kException;
    }

private:
    int32_t eventId_;
    EventHandler handler_;
};

const EventInfo* findEvent(com::IDispatch* target, std::string_view name) {
    const ClassInfo* info = target->GetTypeInfo();
    if (!info) return nullptr;
    for (const EventInfo& event : info->events) {
        if (text::equalsNoCase(event.name, name)) return &event;
    }
    return nullptr;
}

}  // namespace

Connection connect(const ObjectRef& object, std::string_view event, EventHandler handler) {
    if (!object) throw Error::runtime(err::kObjectRequired);
    const EventInfo* info = findEvent(object.get(), event);
    void* raw = nullptr;
    if (!info || object->QueryInterface(com::IID_IEventSource, &raw) != com::kOk || !raw)
        throw Error(err::kMemberNotSupported, "Object has no event '" + std::string(event) + "'");
    Connection connection;
    connection.source = Ref<com::IEventSource>::adopt(static_cast<com::IEventSource*>(raw));
    Ref<HandlerSink> sink(new HandlerSink(info->id, std::move(handler)));
    com::HResult hr = connection.source->Advise(sink.get(), &connection.cookie);
    if (!com::succeeded(hr)) throw Error(hr, "The object refused the event handler");
    return connection;
}

void disconnect(Connection& connection) {
    if (!connection.source) return;
    Ref<com::IEventSource> source = std::move(connection.source);
    source->Unadvise(connection.cookie);
}

}  // namespace zorbel::api
