#pragma once
// The C++ host interface of libZorbel: creating classes by program identifier, driving them
// through the dispatch entry, walking collections, attaching event handlers and pumping the
// calling thread's message queue. A host includes this header and links libZorbel only; the
// values it exchanges are the toolkit's Variant, its one exception type Error and object
// references (Ref<com::IDispatch>).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/com.hpp"
#include "frame/error.hpp"
#include "frame/ref.hpp"
#include "frame/variant.hpp"

#define ZORBEL_HOST_API __attribute__((visibility("default")))

namespace zorbel {
// Arguments of a call, in declaration order.
using Args = std::vector<Variant>;
}  // namespace zorbel

namespace zorbel::api {

// The library's version, "major.minor".
ZORBEL_HOST_API std::string version();

// A new object by program identifier ("ZorbelKit.Playlist") or class identifier text ("{...}").
// Classes of this library are created directly; any other class through its records in the
// registry stand-in. Raises Error 429 when the class cannot be created.
// The first call in a process registers the installed libraries for the current user when
// the user's class records do not name this library file yet (a fresh user, or an earlier
// version), so that other hosts find the classes through the registry too.
ZORBEL_HOST_API ObjectRef createObject(std::string_view name);

// Writes the class records of this library, and of the remote-control library installed next
// to it, for the current user, as `zorbel-register` does.
ZORBEL_HOST_API void registerInstalledLibraries();

// Properties and methods by name. Raises Error with the number the object raised.
ZORBEL_HOST_API Variant get(const ObjectRef& object, std::string_view member, Args args = {});
ZORBEL_HOST_API void let(const ObjectRef& object, std::string_view member, Variant value);
ZORBEL_HOST_API Variant call(const ObjectRef& object, std::string_view member, Args args = {});
// A method call whose by-reference arguments come back in args.
ZORBEL_HOST_API Variant callWithResults(const ObjectRef& object, std::string_view member, Args& args);

// The items of a collection object, in the order its for-each enumerator gives them.
ZORBEL_HOST_API std::vector<Variant> items(const ObjectRef& collection);

// Events: the handler runs on the thread that raises the event (for most events the thread
// that pumps the queue) with the event's arguments. Raises Error 438 when the object has no
// event of that name.
using EventHandler = std::function<void(Args& args)>;
struct Connection {
    Ref<com::IEventSource> source;
    uint32_t cookie = 0;
};
ZORBEL_HOST_API Connection connect(const ObjectRef& object, std::string_view event, EventHandler handler);
ZORBEL_HOST_API void disconnect(Connection& connection);

// The calling thread's message queue, which carries timers, end-of-play reports and events.
// pumpOnce delivers what is pending; runUntil pumps until done() holds or the timeout passes
// (true when done held); queueDescriptor becomes readable when a message arrives, for poll(),
// GLib or Qt main loops.
ZORBEL_HOST_API size_t pumpOnce();
ZORBEL_HOST_API bool runUntil(const std::function<bool()>& done,
                              std::optional<std::chrono::milliseconds> timeout = std::nullopt);
ZORBEL_HOST_API int queueDescriptor();
ZORBEL_HOST_API bool hasPendingMessages();

}  // namespace zorbel::api
