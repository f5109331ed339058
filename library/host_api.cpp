// The C++ host interface of libZorbel (include/zorbel/zorbel.hpp): creation by name with
// registration on first use, dispatch calls by member name, collections and the message queue.

#include "include/zorbel/zorbel.hpp"

#include <dlfcn.h>

#include <algorithm>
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

std::string thisLibraryFile() {
    return server::modulePathOf(reinterpret_cast<const void*>(&registerInstalledLibraries));
}

// The remote-control library's file next to this one; empty when it is not installed there.
std::string siblingRemoteLibrary() {
    std::filesystem::path sibling = std::filesystem::path(thisLibraryFile()).parent_path() / ZORBEL_REMOTE_LIBRARY_FILE;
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

// Whether the current user's class records name this file as the server of this library's
// classes: missing records (a fresh user) or another file (an older installation) say no.
bool registeredHere() {
    const LibraryInfo& library = zorbelLibrary();
    if (!library.classes) return true;
    auto creatable = std::find_if(library.classes->begin(), library.classes->end(),
                                  [](const ClassIdentity& c) { return c.creatable; });
    if (creatable == library.classes->end()) return true;
    const com::Guid& clsid = creatable->clsid;
    auto server = registry::readValue(registry::Hive::ClassesRoot, "CLSID\\" + clsid.toString() + "\\InprocServer32", "");
    return server && server->asText() == thisLibraryFile();
}

// Registration on first use: once per registry root and process, the installed libraries
// write their class records when the current user's records do not name this file. A
// registry that cannot be written leaves creation by the library's own table working.
void registerOnFirstUse() {
    static std::mutex mutex;
    static std::set<std::filesystem::path> checked;
    std::lock_guard<std::mutex> lock(mutex);
    if (!checked.insert(registry::rootFolder()).second) return;
    try {
        if (!registeredHere()) registerInstalledLibraries();
    } catch (const Error&) {
    }
}

}  // namespace

std::string version() { return zorbelLibrary().version; }

void registerInstalledLibraries() {
    const LibraryInfo& library = zorbelLibrary();
    std::string self = thisLibraryFile();
    com::HResult hr = server::registerServer(library, self);
    if (!com::succeeded(hr)) throw Error(hr, "Cannot write the class records of " + self);
    std::string remote = siblingRemoteLibrary();
    if (!remote.empty()) registerRemoteLibrary(remote);
}

ObjectRef createObject(std::string_view name) {
    registerOnFirstUse();
    const LibraryInfo& library = zorbelLibrary();
    const ClassIdentity* identity = nullptr;
    if (!name.empty() && name.front() == '{') {
        if (auto clsid = com::Guid::parse(name)) identity = library.findByClsid(*clsid);
    } else {
        identity = library.findByProgId(name);
    }
    if (identity) return asDispatch(library.create(*identity));
    std::optional<com::Guid> clsid =
        !name.empty() && name.front() == '{' ? com::Guid::parse(name) : activation::clsidFromProgId(name);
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
