/*
 * Implements the exports every component library shares. getClassObject hands out a ClassFactory
 * for a creatable class of a library descriptor, and the factory builds objects through that
 * descriptor. canUnloadNow allows unloading only when no object, factory or lock remains.
 * registerServer and unregisterServer each collect their registry changes in one batch applied at
 * the end, so a failure while collecting leaves the registry untouched.
 */
#include "server/server.hpp"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>

#include "platform/registry/registry.hpp"

namespace zorbel::server {

namespace {

// Process-wide counts read by canUnloadNow: locks taken through LockServer, and factories not yet
// destroyed.
std::atomic<size_t> gLocks{0};
std::atomic<size_t> gLiveFactories{0};

using registry::Hive;
using registry::Value;

// The dispatch interface marshaller every dispatch interface is registered with.
constexpr const char* kDispatchProxy = "{00020424-0000-0000-C000-000000000046}";

class ClassFactory final : public com::IClassFactory {
public:
    // Holds references to the descriptor and class row rather than copies, so both must outlive
    // the factory. Each factory counts itself live until its destructor runs.
    ClassFactory(const LibraryInfo& library, const ClassIdentity& identity) : library_(library), identity_(identity) {
        ++gLiveFactories;
    }

    com::HResult QueryInterface(const com::Guid& iid, void** object) override {
        if (!object) return com::kPointer;
        // Only IUnknown and IClassFactory are answered. Any other identifier clears the out
        // pointer and reports kNoInterface.
        if (iid == com::IID_IUnknown || iid == com::IID_IClassFactory) {
            AddRef();
            *object = static_cast<com::IClassFactory*>(this);
            return com::kOk;
        }
        *object = nullptr;
        return com::kNoInterface;
    }
    uint32_t AddRef() override { return ++refs_; }
    uint32_t Release() override {
        uint32_t left = --refs_;
        // The factory deletes itself when its last reference goes. The private destructor keeps it
        // from being deleted any other way.
        if (left == 0) delete this;
        return left;
    }

    com::HResult CreateInstance(com::IUnknown* outer, const com::Guid& iid, void** object) override {
        if (!object) return com::kPointer;
        *object = nullptr;
        // Aggregation is refused. Any exception from creating or querying the object becomes a
        // result code, so none leaves through the interface, and an out-of-memory failure keeps
        // its own code.
        if (outer) return com::kNoAggregation;
        try {
            Ref<Object> created = library_.create(identity_);
            return created->QueryInterface(iid, object);
        } catch (const std::bad_alloc&) {
            return com::kOutOfMemory;
        } catch (...) {
            return com::kFail;
        }
    }

    com::HResult LockServer(bool lock) override {
        if (lock) {
            ++gLocks;
        } else if (gLocks > 0) {
            --gLocks;
        }
        return com::kOk;
    }

private:
    ~ClassFactory() { --gLiveFactories; }

    const LibraryInfo& library_;
    const ClassIdentity& identity_;
    std::atomic<uint32_t> refs_{0};
};

std::string clsidKey(const ClassIdentity& c) { return "CLSID\\" + c.clsid.toString(); }
std::string interfaceKey(const com::Guid& iid) { return "Interface\\" + iid.toString(); }
std::string typeLibKey(const LibraryInfo& library) { return "TypeLib\\" + library.libid.toString(); }

// The class records of one library, collected and then written in one locked, atomic write.
class Records {
public:
    void writeString(const std::string& key, const std::string& name, const std::string& value) {
        batch_.writeValue(key, name, Value::ofString(value));
    }
    void apply() const { registry::apply(Hive::ClassesRoot, batch_); }

private:
    registry::Batch batch_;
};

void registerInterface(Records& records, const LibraryInfo& library, const com::Guid& iid, const std::string& name) {
    std::string key = interfaceKey(iid);
    records.writeString(key, "", name);
    records.writeString(key + "\\ProxyStubClsid32", "", kDispatchProxy);
    records.writeString(key + "\\TypeLib", "", library.libid.toString());
    records.writeString(key + "\\TypeLib", "Version", library.version);
}

void registerClass(Records& records, const LibraryInfo& library, const ClassIdentity& c, const std::string& path) {
    // Current and earlier interface identifiers share one name, "_" plus the class name, while
    // event interfaces take "__" plus the name. All of these are registered even for a class that
    // cannot be created.
    registerInterface(records, library, c.iid, "_" + c.name);
    for (const com::Guid& iid : c.earlierIids) registerInterface(records, library, iid, "_" + c.name);
    if (c.eventIid) registerInterface(records, library, *c.eventIid, "__" + c.name);
    for (const com::Guid& iid : c.earlierEventIids) registerInterface(records, library, iid, "__" + c.name);
    // Only a creatable class gets a CLSID record pointing at the library path, and a
    // program-identifier key leading back to the class identifier; clsidFromProgId reads that last
    // key.
    if (!c.creatable) return;
    std::string progId = library.progId(c);
    std::string key = clsidKey(c);
    records.writeString(key, "", progId);
    records.writeString(key + "\\InprocServer32", "", path);
    records.writeString(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    records.writeString(key + "\\ProgID", "", progId);
    records.writeString(key + "\\VERSION", "", library.version);
    records.writeString(key + "\\TypeLib", "", library.libid.toString());
    records.writeString(progId, "", progId);
    records.writeString(progId + "\\CLSID", "", c.clsid.toString());
}

}  // namespace

com::HResult getClassObject(const LibraryInfo& library, const com::Guid* clsid, const com::Guid* iid, void** object) {
    if (!clsid || !iid || !object) return com::kPointer;
    *object = nullptr;
    const ClassIdentity* identity = library.findByClsid(*clsid);
    // A class that is unknown, not creatable or without a factory in the descriptor is refused
    // before any factory is made.
    if (!identity || !identity->creatable || !library.factoryFor(*identity)) return com::kClassNotAvailable;
    Ref<com::IClassFactory> factory(new ClassFactory(library, *identity));
    return factory->QueryInterface(*iid, object);
}

com::HResult canUnloadNow() {
    // Returns kFalse while any frame object, any factory or any lock is still alive.
    return (Object::liveObjects() == 0 && gLiveFactories == 0 && gLocks == 0) ? com::kOk : com::kFalse;
}

size_t serverLocks() { return gLocks; }

com::HResult registerServer(const LibraryInfo& library, const std::string& libraryPath) {
    try {
        Records records;
        for (const ClassIdentity& c : *library.classes) registerClass(records, library, c, libraryPath);
        // The type-library record sits under the library identifier and its version, for example a
        // "2.0" subkey for the remote-control library. It names this library file and its folder.
        std::string key = typeLibKey(library) + "\\" + library.version;
        records.writeString(key, "", library.help);
        records.writeString(key + "\\0\\linux64", "", libraryPath);
        records.writeString(key + "\\FLAGS", "", "0");
        records.writeString(key + "\\HELPDIR", "", std::filesystem::path(libraryPath).parent_path().string());
        records.apply();
        return com::kOk;
    } catch (...) {
        return com::kRegistryWriteFailed;
    }
}

com::HResult unregisterServer(const LibraryInfo& library) {
    try {
        registry::Batch batch;
        for (const ClassIdentity& c : *library.classes) {
            batch.deleteKey(interfaceKey(c.iid));
            for (const com::Guid& iid : c.earlierIids) batch.deleteKey(interfaceKey(iid));
            if (c.eventIid) batch.deleteKey(interfaceKey(*c.eventIid));
            for (const com::Guid& iid : c.earlierEventIids) batch.deleteKey(interfaceKey(iid));
            // Deletion mirrors registerClass: interface keys go for every class, but CLSID and
            // program-identifier keys only for creatable ones. The type-library key is deleted
            // last.
            if (!c.creatable) continue;
            batch.deleteKey(clsidKey(c));
            batch.deleteKey(library.progId(c));
        }
        batch.deleteKey(typeLibKey(library));
        registry::apply(Hive::ClassesRoot, batch);
        return com::kOk;
    } catch (...) {
        return com::kRegistryWriteFailed;
    }
}

std::string modulePathOf(const void* address) {
    Dl_info info{};
    // Returns "" when the address belongs to no loaded module. When canonical fails, the file name
    // as the loader reports it is returned instead.
    if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::error_code ignored;
    auto absolute = std::filesystem::canonical(info.dli_fname, ignored);
    return ignored ? std::string(info.dli_fname) : absolute.string();
}

}  // namespace zorbel::server
