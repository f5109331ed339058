// The C++ host interface of libZorbel (include/zorbel/zorbel.hpp): creation by name with
// registration on first use, dispatch calls by member name, collections and the message queue.

#include "include/zorbel/zorbel.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "frame/object.hpp"
#include "library/zorbel_library.hpp"
#include "platform/registry/registry.hpp"
#include "platform/window/pump.hpp"
#include "server/activation.hpp"
#include "server/server.hpp"

namespace zorbel::api {

namespace {

ObjectRef asDispatch(const Ref<Object>& object) { return ObjectRef(object ? object->asDispatch() : nullptr); }

// The remote-control library's file next to this one; empty when it is not installed there.
std::string siblingRemoteLibrary() {
    std::filesystem::path self = server::modulePathOf(reinterpret_cast<const void*>(&registerInstalledLibraries));
    std::filesystem::path sibling = self.parent_path() / ZORBEL_REMOTE_LIBRARY_FILE;
    std::error_code ignored;
    return std::filesystem::exists(sibling, ignored) ? sibling.string() : std::string();
}

void registerRemoteLibrary(const std::string& path) {
    // Loaded for good, as the activation loads component libraries.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    auto registerServer = reinterpret_cast<com::DllRegisterServerFn>(dlsym(handle, "DllRegisterServer"));
    if (registerServer) registerServer();
}

// Whether the installed libraries still have to be registered in the current user's registry:
// once per registry root and process, so that unknown names do not rewrite the records.
bool firstUseOfThisRegistry() {
    static std::mutex mutex;
    static std::set<std::filesystem::path> registered;
    std::lock_guard<std::mutex> lock(mutex);
    return registered.insert(registry::rootFolder()).second;
}

// The class identifier of a registered name; an unknown name makes the installed libraries
// register themselves first.
std::optional<com::Guid> registeredClass(std::string_view name) {
    if (!name.empty() && name.front() == '{') return com::Guid::parse(name);
    if (auto clsid = activation::clsidFromProgId(name)) return clsid;
    if (!firstUseOfThisRegistry()) return std::nullopt;
    registerInstalledLibraries();
    return activation::clsidFromProgId(name);
}

}  // namespace

std::string version() { return zorbelLibrary().version; }

void registerInstalledLibraries() {
    const LibraryInfo& library = zorbelLibrary();
    std::string self = server::modulePathOf(reinterpret_cast<const void*>(&registerInstalledLibraries));
    com::HResult hr = server::registerServer(library, self);
    if (!com::succeeded(hr)) throw Error(hr, "Cannot write the class records of " + self);
    std::string remote = siblingRemoteLibrary();
    if (!remote.empty()) registerRemoteLibrary(remote);
}

ObjectRef createObject(std::string_view name) {
    const LibraryInfo& library = zorbelLibrary();
    const ClassIdentity* identity = nullptr;
    if (!name.empty() && name.front() == '{') {
        if (auto clsid = com::Guid::parse(name)) identity = library.findByClsid(*clsid);
    } else {
        identity = library.findByProgId(name);
    }
    if (identity) return asDispatch(library.create(*identity));
    std::optional<com::Guid> clsid = registeredClass(name);
    if (!clsid) throw Error::runtime(err::kCannotCreateObject);
    return activation::createRegistered(*clsid);
}

Variant get(const ObjectRef& object, std::string_view member, Args args) {
    return invokeDispatch(object.get(), member, com::kGet, args);
}

void let(const ObjectRef& object, std::string_view member, Variant value) {
    Args args = {std::move(value)};
    invokeDispatch(object.get(), member, com::kLet, args);
}

Variant call(const ObjectRef& object, std::string_view member, Args args) {
    return invokeDispatch(object.get(), member, com::kMethod, args);
}

Variant callWithResults(const ObjectRef& object, std::string_view member, Args& args) {
    return invokeDispatch(object.get(), member, com::kMethod, args);
}

std::vector<Variant> items(const ObjectRef& collection) {
    Args none;
    Variant enumerator = invokeDispatch(collection.get(), com::kDispidNewEnum, com::kGet | com::kMethod, none);
    ObjectRef enumeratorObject = enumerator.toObject();
    void* raw = nullptr;
    if (!enumeratorObject || enumeratorObject->QueryInterface(com::IID_IEnumVariant, &raw) != com::kOk || !raw)
        throw Error::runtime(err::kMemberNotSupported);
    auto walker = Ref<com::IEnumVariant>::adopt(static_cast<com::IEnumVariant*>(raw));
    std::vector<Variant> result;
    Variant item;
    while (walker->Next(&item) == com::kOk) result.push_back(std::move(item));
    return result;
}

size_t pumpOnce() { return window::pumpOnce(); }

bool runUntil(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> timeout) {
    return window::runUntil(done, timeout);
}

int queueDescriptor() { return window::queueDescriptor(); }

bool hasPendingMessages() { return window::hasPendingMessages(); }

}  // namespace zorbel::api
