// Display-mode changes on the virtual screen: flags, modes on offer, what is applied and stored.

#include <gtest/gtest.h>

#include "platform/registry/registry.hpp"
#include "platform/window/display_mode.hpp"

namespace zorbel::window {
namespace {

using registry::Hive;

// SetUp and TearDown both drop the stored settings and reset the virtual screen to 1024x768, 32
// bits, 60 Hz, so each test starts from that state and leaves it behind.
class DisplayModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry::deleteKey(Hive::CurrentUser, kScreenSettingsKey);
        setVirtualScreen({1024, 768, 32, 60});
    }
    void TearDown() override {
        registry::deleteKey(Hive::CurrentUser, kScreenSettingsKey);
        setVirtualScreen({1024, 768, 32, 60});
    }
};

// Only the width and height flags are set; depth and frequency stay 0 and are not applied, so the
// current 32 bits and 60 Hz are kept.
DisplayModeRequest sizeRequest(int32_t width, int32_t height) {
    return {DM_PELSWIDTH | DM_PELSHEIGHT, width, height, 0, 0};
}

TEST_F(DisplayModeTest, ResultsForFlagsAndModes) {
    struct Case {
        const char* name;
        DisplayModeRequest request;
        uint32_t flags;
        int32_t result;
    };
    // Each case must leave the screen unchanged. CDS_TEST only checks, and the other cases either
    // fail or, for the empty request, have nothing to apply. The unknown bit 0x20000 gives
    // BADFLAGS, and CDS_GLOBAL or CDS_NORESET without CDS_UPDATEREGISTRY gives BADPARAM.
    const Case cases[] = {
        {"empty request", {}, 0, DISP_CHANGE_SUCCESSFUL},
        {"test a listed mode", sizeRequest(800, 600), CDS_TEST, DISP_CHANGE_SUCCESSFUL},
        {"test an unknown size", sizeRequest(1025, 769), CDS_TEST, DISP_CHANGE_BADMODE},
        {"absurd size", sizeRequest(-5, 2000000000), 0, DISP_CHANGE_BADMODE},
        {"absurd depth", {DM_BITSPERPEL, 0, 0, 7, 0}, 0, DISP_CHANGE_BADMODE},
        {"absurd frequency", {DM_DISPLAYFREQUENCY, 0, 0, 0, 100000}, 0, DISP_CHANGE_BADMODE},
        {"unknown flag bits", sizeRequest(800, 600), 0x20000, DISP_CHANGE_BADFLAGS},
        {"global without registry", sizeRequest(800, 600), CDS_GLOBAL, DISP_CHANGE_BADPARAM},
        {"save only without registry", sizeRequest(800, 600), CDS_NORESET, DISP_CHANGE_BADPARAM},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(changeDisplayMode(c.request, c.flags), c.result) << c.name;
        // The check runs after successful cases too, since none of them may apply anything.
        EXPECT_EQ(virtualScreen(), (ScreenInfo{1024, 768, 32, 60})) << c.name << " changes nothing";
    }
}

TEST_F(DisplayModeTest, AppliesStoresOrOnlySaves) {
    // CDS_FULLSCREEN applies the mode for now only: the screen changes but no settings key is
    // written.
    EXPECT_EQ(changeDisplayMode(sizeRequest(800, 600), CDS_FULLSCREEN), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(screenInfo(), (ScreenInfo{800, 600, 32, 60}));
    EXPECT_FALSE(registry::keyExists(Hive::CurrentUser, kScreenSettingsKey)) << "temporary: nothing stored";

    // Only the depth flag is set, so the 800x600 size stays while 16 bits is both applied and
    // written to the registry.
    EXPECT_EQ(changeDisplayMode({DM_BITSPERPEL, 0, 0, 16, 0}, CDS_UPDATEREGISTRY), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(virtualScreen(), (ScreenInfo{800, 600, 16, 60}));
    EXPECT_EQ(readVirtualScreen(), (ScreenInfo{800, 600, 16, 60}));

    // With CDS_NORESET the new size is only stored; the live screen stays at 800x600 until it is
    // applied later.
    EXPECT_EQ(changeDisplayMode(sizeRequest(640, 480), CDS_UPDATEREGISTRY | CDS_NORESET), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(virtualScreen(), (ScreenInfo{800, 600, 16, 60})) << "only saved";
    EXPECT_EQ(readVirtualScreen(), (ScreenInfo{640, 480, 16, 60}));
}

TEST_F(DisplayModeTest, RegistryListsTheModesOnOffer) {
    // Once a Modes list is stored, only its entries are accepted. Entries may be separated by
    // commas, spaces or semicolons, and an upper-case X works as a separator too.
    registry::writeValue(Hive::CurrentUser, kScreenSettingsKey, "Modes",
                         registry::Value::ofString("320x200x8, 2560X1440x32@144;"));
    EXPECT_EQ(changeDisplayMode({DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL, 320, 200, 8, 0}, 0),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(
        changeDisplayMode({DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY, 2560, 1440, 32, 144}, 0),
        DISP_CHANGE_SUCCESSFUL);
    // 800x600 passed the check against the default modes above but is refused here because the
    // stored list does not name it.
    EXPECT_EQ(changeDisplayMode(sizeRequest(800, 600), 0), DISP_CHANGE_BADMODE) << "not on the list";
}

TEST(DisplayModeList, ParsesModesAndRefusesDamagedLists) {
    // An entry without "@" gets 60 Hz, as the first mode shows.
    const auto modes = parseDisplayModes(" 800x600x16 1024x768x32@75 ");
    ASSERT_TRUE(modes);
    EXPECT_EQ(*modes, (std::vector<ScreenInfo>{{800, 600, 16, 60}, {1024, 768, 32, 75}}));
    // A single bad entry makes the whole result empty: a missing depth, depth 12, zero width, an
    // empty or zero frequency, non-numbers, an overflowing width or trailing text.
    for (const char* bad : {"800x600", "800x600x12", "0x600x32", "800x600x32@", "800x600x32@0", "axbxc",
                            "99999999999x1x32", "800x600x32junk"})
        EXPECT_FALSE(parseDisplayModes(bad)) << bad;
    // An empty string is a valid, empty list rather than a failure.
    EXPECT_EQ(parseDisplayModes(""), std::vector<ScreenInfo>{});
}

}  // namespace
}  // namespace zorbel::window
