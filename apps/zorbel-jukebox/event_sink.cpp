/*
 * Attaches named handlers to a library object's events. Each name is resolved to a member
 * identifier through the object's type information, and one Sink mapping identifiers to handlers
 * is advised on the object's event source. The cookie returned by Advise is kept for the
 * destructor's Unadvise.
 */
#include "apps/zorbel-jukebox/event_sink.hpp"

#include "frame/error.hpp"
#include "frame/event_sink.hpp"
#include "frame/text.hpp"

namespace zorbel::host {

namespace {

// A dispatch object that the event source calls with the event's member identifier.
class Sink final : public EventSink {
public:
    explicit Sink(std::map<int32_t, std::function<void()>> byId) : byId_(std::move(byId)) {}

    // Identifiers with no handler or an empty one are ignored, and every call returns kOk.
    com::HResult Invoke(int32_t id, uint16_t, Variant*, size_t, Variant*, com::ExcepInfo*) override {
        auto handler = byId_.find(id);
        if (handler != byId_.end() && handler->second) handler->second();
        return com::kOk;
    }

private:
    std::map<int32_t, std::function<void()>> byId_;
};

int32_t eventId(const ClassInfo* info, const std::string& name) {
    if (info) {
        for (const EventInfo& event : info->events)
            if (text::equalsNoCase(event.name, name)) return event.id;
    }
    throw Error(err::kMemberNotSupported, "the object has no event " + name);
}

}  // namespace

EventHandlers::EventHandlers(const ObjectRef& source, Handlers handlers) {
    std::map<int32_t, std::function<void()>> byId;
    // All names are resolved before the event source is queried, so an unknown name throws before
    // any sink is attached.
    for (auto& [name, handler] : handlers) byId[eventId(source->GetTypeInfo(), name)] = std::move(handler);
    void* raw = nullptr;
    if (source->QueryInterface(com::IID_IEventSource, &raw) != com::kOk || !raw)
        throw Error(err::kMemberNotSupported, "the object has no events");
    source_ = Ref<com::IEventSource>::adopt(static_cast<com::IEventSource*>(raw));
    Ref<Sink> sink(new Sink(std::move(byId)));
    const com::HResult result = source_->Advise(sink.get(), &cookie_);
    // A throw here skips ~EventHandlers, so Unadvise is never called for a sink that was not
    // advised.
    if (!com::succeeded(result)) throw Error(result, "the object refused the event handlers");
}

EventHandlers::~EventHandlers() {
    if (source_) source_->Unadvise(cookie_);
}

}  // namespace zorbel::host
