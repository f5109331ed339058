// A host built against the host header and linked with the shared main library only: classes
// by program or class identifier, calls by member name, collections, errors that cross the
// library boundary as zorbel::Error, and the class records written on first use.

#include <gtest/gtest.h>

#include <cstdlib>

#include "include/zorbel/zorbel.hpp"
#include "platform/registry/registry.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel {
namespace {

// Runs action and returns the number carried by the zorbel::Error it throws, or 0 when it returns
// normally. Exceptions of any other type leave the test.
int errorNumberOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error& error) {
        return error.number();
    }
    return 0;
}

TEST(HostApi, CreatesByProgramOrClassIdentifierAndCallsByName) {
    ObjectRef users = api::createObject("ZorbelKit.VoiceUsers");
    ASSERT_TRUE(users);
    // The object returned by the first Add is kept so its identity can be compared with the first
    // enumerated item. The second Add result is dropped, leaving a user without a name.
    ObjectRef ada = api::call(users, "Add").toObject();
    api::let(ada, "UserName", Variant("Ada"));
    api::call(users, "Add");
    EXPECT_EQ(api::get(users, "Count"), Variant::longValue(2));
    // Item counts from 1 here: index 1 gives back the user named Ada, who was added first.
    EXPECT_EQ(api::get(api::get(users, "Item", {Variant(1)}).toObject(), "UserName"), Variant("Ada"));

    std::vector<Variant> items = api::items(users);
    ASSERT_EQ(items.size(), 2u);
    // The first entry that items() enumerates is the very object the first Add returned, not a
    // copy with equal values.
    EXPECT_EQ(items[0].toObject(), ada);

    // The same class by its class identifier, as the registration names it.
    api::registerInstalledLibraries();
    auto clsid = registry::readValue(registry::Hive::ClassesRoot, "ZorbelKit.VoiceUsers\\CLSID", "");
    ASSERT_TRUE(clsid);
    ObjectRef byClsid = api::createObject(clsid->asText());
    // Creating by clsid gives a new instance: its Count starts at 0, unaffected by the two users
    // added above.
    EXPECT_EQ(api::get(byClsid, "Count"), Variant::longValue(0));
    // The version text is the major and minor numbers joined by a dot; for example, 1 and 0 give
    // "1.0".
    EXPECT_EQ(api::version(), std::to_string(ZORBEL_VERSION_MAJOR) + "." + std::to_string(ZORBEL_VERSION_MINOR));
}

// Follows the two registry steps a host takes, from program identifier to CLSID and from CLSID to
// its InprocServer32 path. It returns nullopt if either key has no default value.
std::optional<std::string> serverOf(const std::string& progId) {
    auto clsid = registry::readValue(registry::Hive::ClassesRoot, progId + "\\CLSID", "");
    if (!clsid) return std::nullopt;
    auto server = registry::readValue(registry::Hive::ClassesRoot, "CLSID\\" + clsid->asText() + "\\InprocServer32", "");
    return server ? std::optional(server->asText()) : std::nullopt;
}

TEST(HostApi, FirstUseRegistersTheLibraryForTheCurrentUser) {
    const char* userStates[] = {"fresh user", "records of an older installation"};
    // Each pass points ZORBEL_ROOT at a new, empty TempFolder before touching any class records.
    for (const char* state : userStates) {
        testing::TempFolder user;
        setenv("ZORBEL_ROOT", user.path().c_str(), 1);
        if (std::string(state) == "fresh user") {
            EXPECT_FALSE(serverOf("ZorbelKit.VoiceUsers"));
        } else {
            // Every class record names the file an earlier version installed.
            api::registerInstalledLibraries();
            // Each class record that already has an InprocServer32 value is pointed at a fixed old
            // library path, giving the outdated records that the second state needs.
            for (const std::string& clsid : registry::subkeyNames(registry::Hive::ClassesRoot, "CLSID")) {
                std::string key = "CLSID\\" + clsid + "\\InprocServer32";
                if (registry::readValue(registry::Hive::ClassesRoot, key, ""))
                    registry::writeValue(registry::Hive::ClassesRoot, key, "", registry::Value::ofString("/usr/lib/libZorbel.so.1.0"));
            }
        }
        api::createObject("ZorbelKit.VoiceUsers");
        auto server = serverOf("ZorbelKit.VoiceUsers");
        ASSERT_TRUE(server) << state;
        EXPECT_NE(server->find("libZorbel.so"), std::string::npos) << state << ": " << *server;
        // After first use, the record must name a libZorbel.so file but not the old path. So first
        // use writes missing records and also rewrites outdated ones.
        EXPECT_NE(*server, "/usr/lib/libZorbel.so.1.0") << state;
    }
}

TEST(HostApi, ErrorsOfTheObjectsReachTheHostWithTheirNumbers) {
    ObjectRef users = api::createObject("ZorbelKit.VoiceUsers");
    // Each case pairs a failing call with the error number the host must receive; what labels the
    // case in failure output.
    struct Case {
        const char* what;
        std::function<void()> action;
        int32_t number;
    };
    const Case cases[] = {
        {"unknown class", [] { api::createObject("ZorbelKit.NoSuchClass"); }, err::kCannotCreateObject},
        {"malformed class identifier", [] { api::createObject("{not-a-guid}"); }, err::kCannotCreateObject},
        {"item out of range", [&] { api::get(users, "Item", {Variant(5)}); }, err::kSubscriptOutOfRange},
        {"unknown member", [&] { api::call(users, "Shuffle"); }, err::kMemberNotSupported},
        {"unknown event", [&] { api::connect(users, "Tick", [](Args&) {}); }, err::kMemberNotSupported},
        {"no object", [] { api::connect(ObjectRef(), "Tick", [](Args&) {}); }, err::kObjectRequired},
    };
    // errorNumberOf gives 0 for a call that does not throw, so a case that wrongly succeeds fails
    // with 0 compared against its expected number.
    for (const Case& c : cases) EXPECT_EQ(errorNumberOf(c.action), c.number) << c.what;
}

// Creates a DIBSection of the given size. If Create reports false, it records a failure but does
// not stop the calling test.
ObjectRef newImage(int width, int height) {
    ObjectRef image = api::createObject("ZorbelKit.DIBSection");
    EXPECT_TRUE(api::call(image, "Create", {Variant(width), Variant(height)}).toBool());
    return image;
}

TEST(HostApi, EventHandlersRunUntilTheyAreDisconnected) {
    ObjectRef filters = api::createObject("ZorbelKit.ImageProcessingDIB");
    api::let(filters, "filterType", Variant(1));  // a 3 x 3 blur
    ObjectRef image = newImage(5, 4);
    ObjectRef buffer = newImage(5, 4);
    std::vector<std::string> seen;
    std::vector<api::Connection> connections;
    // One handler is connected per event name. event is captured by value, so each handler still
    // labels its entries correctly after the loop moves on.
    for (const char* event : {"InitProgress", "progress"}) {
        connections.push_back(api::connect(filters, event, [&seen, event](Args& args) {
            seen.push_back(std::string(event) + " " + args.at(0).toString());
        }));
    }
    Args process = {Variant(image), Variant(buffer)};
    EXPECT_TRUE(api::callWithResults(filters, "ProcessImage", process).toBool());
    // For this 5 x 4 image the filter reports InitProgress with 9, then progress at 3, 6 and 9. A
    // handler that is dropped or runs twice changes this list.
    EXPECT_EQ(seen, (std::vector<std::string>{"InitProgress 9", "progress 3", "progress 6", "progress 9"}));

    for (api::Connection& connection : connections) api::disconnect(connection);
    api::disconnect(connections[0]);  // a second time does nothing
    seen.clear();
    EXPECT_TRUE(api::callWithResults(filters, "ProcessImage", process).toBool());
    // Once every connection is gone, running the same filter again must reach neither handler.
    EXPECT_TRUE(seen.empty());
}

TEST(HostApi, PumpingAnEmptyQueueDeliversNothing) {
    EXPECT_GE(api::queueDescriptor(), 0);
    EXPECT_FALSE(api::hasPendingMessages());
    // pumpOnce returns the number of messages it delivered, which is 0 on an empty queue.
    EXPECT_EQ(api::pumpOnce(), 0u);
    EXPECT_TRUE(api::runUntil([] { return true; }, std::chrono::milliseconds(10)));
    // runUntil reports whether the condition held before the timeout. A condition that is true at
    // once succeeds, and one that is always false gives false after 10 ms.
    EXPECT_FALSE(api::runUntil([] { return false; }, std::chrono::milliseconds(10)));
}

}  // namespace
}  // namespace zorbel
