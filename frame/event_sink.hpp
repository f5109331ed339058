#pragma once
// The base of a sink that a host attaches to an object's event source: a plain dispatch object
// with its own reference count, answering only IUnknown and IDispatch. The source calls Invoke
// with the event's member identifier; each kind of sink says what it does with the event.

#include <atomic>

#include "frame/com.hpp"

namespace zorbel {

class EventSink : public com::IDispatch {
public:
    com::HResult QueryInterface(const com::Guid& iid, void** object) final {
        if (!object) return com::kPointer;
        *object = nullptr;
        if (iid != com::IID_IUnknown && iid != com::IID_IDispatch) return com::kNoInterface;
        AddRef();
        *object = static_cast<com::IDispatch*>(this);
        return com::kOk;
    }
    uint32_t AddRef() final { return ++refs_; }
    uint32_t Release() final {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    com::HResult GetIDOfName(std::string_view, int32_t*) final { return com::kUnknownName; }
    const ClassInfo* GetTypeInfo() final { return nullptr; }

protected:
    virtual ~EventSink() = default;  // released through Release only

private:
    std::atomic<uint32_t> refs_{0};
};

}  // namespace zorbel
