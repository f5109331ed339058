// The mixer classes' interfaces (member identifiers in slot order, default members and
// enumerators) and the control class of every control type.

#include <gtest/gtest.h>

#include "mixer/mixer_control.hpp"
#include "mixer/mixer_controls.hpp"
#include "mixer/mixer_destinations.hpp"
#include "mixer/mixer_enums.hpp"
#include "mixer/mixer_lines.hpp"
#include "mixer/mixers.hpp"

namespace zorbel::mixer {
namespace {

// One expected member identifier: the class info to search, the member name, and the exact id it
// must carry.
struct MemberId {
    const ClassInfo& info;
    const char* member;
    int32_t id;
};

TEST(MixerClassesTest, MembersKeepTheirSlotOrderIdentifiers) {
    // The ids are compared exactly, so renumbering a member or moving its slot shows up here. Id 0
    // belongs to Count in Mixers but to Item in MixerDestinations.
    const MemberId cases[] = {
        {Mixers::typeInfo(), "NewEnum", -4},
        {Mixers::typeInfo(), "Count", 0},
        {Mixers::typeInfo(), "Item", 0x68030002},
        {Mixer::typeInfo(), "Index", 0x40030000},
        {Mixer::typeInfo(), "Refresh", 0x60030001},
        {Mixer::typeInfo(), "Destinations", 0x68030002},
        {Mixer::typeInfo(), "CloseMixer", 0x60030004},
        {Mixer::typeInfo(), "DestinationsCount", 0x6803000A},
        {MixerDestinations::typeInfo(), "hMixer", 0x40030001},
        {MixerDestinations::typeInfo(), "Count", 0x68030003},
        {MixerDestinations::typeInfo(), "Item", 0},
        {MixerDestinations::typeInfo(), "NewEnum", -4},
        {MixerDestination::typeInfo(), "MControls", 0x68030004},
        {MixerDestination::typeInfo(), "LinesCount", 0x6803000A},
        {MixerDestination::typeInfo(), "MediaProductName", 0x68030013},
        {MixerLines::typeInfo(), "Item", 0},
        {MixerLine::typeInfo(), "DestIndex", 0x40030002},
        {MixerLine::typeInfo(), "ControlsCount", 0x68030009},
        {MixerLine::typeInfo(), "MControls", 0x68030012},
        {MixerControls::typeInfo(), "Count", 0x68030003},
        {MixerControls::typeInfo(), "Item", 0},
        {MixerControls::typeInfo(), "Refresh", 0x60030006},
        {MixerControl::typeInfo(), "ControlClass", 0x68030006},
        {MixerControl::typeInfo(), "GetChannelValue", 0x6003000B},
        {MixerControl::typeInfo(), "SetChannelValue", 0x6003000C},
    };
    for (const MemberId& c : cases) {
        // SCOPED_TRACE adds class.member to each failure. A missing member ends the whole test
        // through ASSERT_NE before its id is compared.
        SCOPED_TRACE(c.info.name + "." + c.member);
        const MemberInfo* member = c.info.find(c.member);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->id, c.id);
    }
    const MemberInfo* item = MixerLines::typeInfo().find("Item");
    ASSERT_EQ(item->params.size(), 1u);
    EXPECT_TRUE(item->params[0].byRef);
    EXPECT_EQ(item->params[0].name, "vntIndexKey");
    EXPECT_EQ(MixerControl::typeInfo().find("SetChannelValue")->resultType, VarType::Boolean);
}

TEST(MixerClassesTest, ControlClassComesFromTheExactTypeValue) {
    for (const auto& [name, type] : mixerControlTypesInfo().members) {
        SCOPED_TRACE(name);
        // For every listed type, the class is the type masked with 0xF0000000 and kept as int32_t,
        // so a top nibble of 8 or more comes out negative.
        const int32_t expected = static_cast<int32_t>(static_cast<uint32_t>(type) & 0xF0000000u);
        EXPECT_EQ(controlClassOf(type), expected);
    }
    EXPECT_EQ(mixerControlTypesInfo().members.size(), 30u);
    // Values not in the list give mccCustom, whatever their top four bits are.
    for (uint32_t unknown : {0x50030005u, 0x50000000u, 0x10000000u, 0xFFFFFFFFu, 0x70010002u})
        EXPECT_EQ(controlClassOf(static_cast<int32_t>(unknown)), mccCustom) << std::hex << unknown;
}

}  // namespace
}  // namespace zorbel::mixer
