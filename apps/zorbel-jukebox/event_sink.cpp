#include "apps/zorbel-jukebox/event_sink.hpp"

#include <atomic>

#include "frame/error.hpp"
#include "frame/text.hpp"

namespace zorbel::host {

namespace {

// A dispatch object that the event source calls with the event's member identifier.
class Sink final : public com::IDispatch {
public:
    explicit Sink(std::map<int32_t, std::function<void()>> byId) : byId_(std::move(byId)) {}

    com::HResult QueryInterface(const com::Guid& iid, void** object) override {
        if (!object) return com::kPointer;
        *object = nullptr;
        if (iid != com::IID_IUnknown && iid != com::IID_IDispatch) return com::kNoInterface;
        AddRef();
        *object = static_cast<com::IDispatch*>(this);
        return com::kOk;
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    com::HResult GetIDOfName(std::string_view, int32_t*) override { return com::kUnknownName; }
    const ClassInfo* GetTypeInfo() override { return nullptr; }
    com::HResult Invoke(int32_t id, uint16_t, Variant*, size_t, Variant*, com::ExcepInfo*) override {
        auto handler = byId_.find(id);
        if (handler != byId_.end() && handler->second) handler->second();
        return com::kOk;
    }

private:
    ~Sink() = default;

    std::atomic<uint32_t> refs_{0};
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
    for (auto& [name, handler] : handlers) byId[eventId(source->GetTypeInfo(), name)] = std::move(handler);
    void* raw = nullptr;
    if (source->QueryInterface(com::IID_IEventSource, &raw) != com::kOk || !raw)
        throw Error(err::kMemberNotSupported, "the object has no events");
    source_ = Ref<com::IEventSource>::adopt(static_cast<com::IEventSource*>(raw));
    Ref<Sink> sink(new Sink(std::move(byId)));
    const com::HResult result = source_->Advise(sink.get(), &cookie_);
    if (!com::succeeded(result)) throw Error(result, "the object refused the event handlers");
}

EventHandlers::~EventHandlers() {
    if (source_) source_->Unadvise(cookie_);
}

}  // namespace zorbel::host
