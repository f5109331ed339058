/*
 * Checks the library's class table against its lookups and its ways of creating objects. It tests
 * that the identifiers of every row are distinct, and that rows are found by program identifier,
 * class identifier or name. It also covers creating objects through the table or through the
 * server's class-object entry, and refusing classes that cannot be created. Every test reads the
 * table through lib(), so any change to a row shows up here as a mismatched count, identifier or
 * flag.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "server/server.hpp"
#include "resources/zorbel_classes.hpp"
#include "library/zorbel_library.hpp"
#include "tests/support/class_table_check.hpp"
#include "tests/support/errors.hpp"

namespace zorbel {
namespace {

const LibraryInfo& lib() { return zorbelLibrary(); }

TEST(ClassTable, HoldsEveryClassWithDistinctIdentifiers) {
    const auto& classes = *lib().classes;
    // The count is exact, so adding or removing a row has to change it.
    EXPECT_EQ(classes.size(), 33u);
    std::set<std::string> ids;
    size_t total = 0;
    for (const ClassIdentity& c : classes) {
        for (const com::Guid* g : {&c.clsid, &c.iid}) ids.insert(g->toString()), ++total;
        for (const com::Guid& g : c.earlierIids) ids.insert(g.toString()), ++total;
    }
    // A GUID used twice, whether by two rows or by two slots of one row, goes into the set once
    // but is counted twice, so the set ends smaller than total.
    EXPECT_EQ(ids.size(), total);
    const ClassIdentity* media = lib().findByProgId("zorbelkit.mediafile");
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->clsid.toString(), "{3D4D006A-3C6B-11D3-8868-0080C84C940C}");
    EXPECT_EQ(media->eventIid->toString(), "{BFA8DFA8-DF40-4E9F-8088-E62F168974BB}");
    // The lowercase "zorbelkit.mediafile" above is found, while another prefix with the same class
    // name is not. So the letter case of the identifier does not matter, but the prefix does.
    EXPECT_EQ(lib().findByProgId("Other.MediaFile"), nullptr);
    EXPECT_FALSE(lib().findByName("Voice")->creatable);
    EXPECT_TRUE(lib().findByName("ToolsC")->global);
}

TEST(ClassTable, EveryRowPairsWithItsFactory) {
    testing::expectRowsAndFactoriesPair(
        lib(), {"MIDIFile", "MCIDevices", "MCIDevice", "AudioCD", "FormBackground", "ImageTile",
                "SoundBuffer", "ImageData24", "FileIcon"});
}

TEST(ClassTable, TheRowOfAClassIsFoundWithoutLetterCaseOrRefused) {
    // Comparing addresses shows that zorbelIdentity returns the table row itself. A near miss such
    // as a plural name throws with kCannotCreateObject instead of returning a neighbouring row.
    EXPECT_EQ(&zorbelIdentity("playlist"), lib().findByName("Playlist"));
    EXPECT_EQ(testing::errorOf([] { zorbelIdentity("Playlists"); }), err::kCannotCreateObject);
}

TEST(ClassTable, CreatesByProgramAndClassIdentifier) {
    const ClassIdentity* users = lib().findByProgId("ZorbelKit.VoiceUsers");
    ASSERT_NE(users, nullptr);
    Ref<Object> a = lib().create(*users);
    Ref<Object> b = lib().create(*lib().findByClsid(users->clsid));
    // Both routes must reach one ClassInfo, compared by address, so creating by program identifier
    // and by clsid give the same class.
    EXPECT_EQ(&a->classInfo(), &b->classInfo());
    EXPECT_EQ(a->classInfo().name, "VoiceUsers");
}

TEST(ClassTable, EveryInterfaceIdentifierGivesTheSameObject) {
    Ref<Object> tools = lib().create(*lib().findByName("ToolsC"));
    const ClassIdentity& identity = *tools->classInfo().identity;
    std::vector<com::Guid> all = identity.earlierIids;
    all.push_back(identity.iid);
    all.push_back(com::IID_IDispatch);
    for (const com::Guid& iid : all) {
        void* raw = nullptr;
        ASSERT_EQ(tools->QueryInterface(iid, &raw), com::kOk) << iid.toString();
        EXPECT_EQ(raw, static_cast<com::IDispatch*>(tools.get()));
        // Each successful QueryInterface adds a reference, and Release balances it. Every accepted
        // iid, including the earlier ones and IDispatch, must give back the IDispatch pointer
        // itself.
        tools->Release();
    }
    void* raw = nullptr;
    // The iid of another class is refused with kNoInterface instead of handing back the ToolsC
    // object.
    EXPECT_EQ(tools->QueryInterface(lib().findByName("Playlist")->iid, &raw), com::kNoInterface);
}

TEST(ClassTable, ClassesThatCannotBeCreatedAreRefused) {
    for (const char* name : {"Voice", "VoiceSet", "VoiceUser"}) {
        const ClassIdentity* identity = lib().findByName(name);
        EXPECT_THROW(lib().create(*identity), Error) << name;
        // raw starts as a non-null value so that the check below proves getClassObject clears the
        // out pointer when it refuses.
        void* raw = reinterpret_cast<void*>(1);
        EXPECT_EQ(server::getClassObject(lib(), &identity->clsid, &com::IID_IClassFactory, &raw), com::kClassNotAvailable);
        EXPECT_EQ(raw, nullptr);
    }
    com::Guid unknown = com::Guid::of("{00000000-1111-2222-3333-444444444444}");
    void* raw = nullptr;
    EXPECT_EQ(server::getClassObject(lib(), &unknown, &com::IID_IClassFactory, &raw), com::kClassNotAvailable);
}

TEST(ClassTable, GlobalToolsIsOneInstancePerThread) {
    const ClassIdentity& tools = *lib().findByName("ToolsC");
    Ref<Object> first = lib().globalInstance(tools);
    EXPECT_EQ(first, lib().globalInstance(tools));
    EXPECT_EQ(first->invoke("TestToolsC", com::kMethod), Variant(true));
    Object* other = nullptr;
    // other is read after join, so it holds the instance seen on the second thread. Being
    // different from first shows that globalInstance keeps one instance per thread.
    std::thread([&] { other = lib().globalInstance(tools).get(); }).join();
    EXPECT_NE(other, first.get());
}

}  // namespace
}  // namespace zorbel
