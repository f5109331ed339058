// Mixers described by a layout file: exact answers, values held in the process only, when the
// file is read, and malformed files refused with the place and the reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/mixer/device_list.hpp"
#include "platform/mixer/layout_file.hpp"
#include "tests/platform/mixer/mixer_test_support.hpp"
#include "tests/support/mixer_layout_example.hpp"

namespace zorbel::mixerapi {
namespace {

using namespace testing;

const char* const kTwoMixers = zorbel::testing::kMixerLayoutExample;  // the format's example with a second mixer

TEST(LayoutTest, TwoMixersAnswerExactlyTheFilesValues) {
    // Device 0 stays the software mixer and the file's two mixers follow as 1 and 2, hence 3
    // devices and ID 3 refused.
    LayoutFile layout(kTwoMixers);
    EXPECT_EQ(mixerGetNumDevs(), 3u);
    MIXERCAPSA caps;
    ASSERT_EQ(mixerGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wMid, 32769);
    EXPECT_EQ(caps.wPid, 104);
    EXPECT_EQ(caps.vDriverVersion, 1280u);
    EXPECT_STREQ(caps.szPname, "Test Card");
    EXPECT_EQ(caps.cDestinations, 2u);
    ASSERT_EQ(mixerGetDevCapsA(2, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wMid, 65535);
    EXPECT_EQ(mixerGetDevCapsA(3, &caps, sizeof caps), MMSYSERR_BADDEVICEID);

    HMIXER h = openMixer(1);
    ASSERT_NE(h, 0u);
    MIXERLINEA line;
    ASSERT_EQ(lineInfo(h, line, 0), MMSYSERR_NOERROR);
    // 4294901760 is 0xFFFF0000; IDs and flags come back as the file gives them.
    EXPECT_EQ(line.dwLineID, 4294901760u);
    EXPECT_EQ(line.fdwLine, 1u);
    EXPECT_EQ(line.cConnections, 1u);
    EXPECT_EQ(line.cControls, 2u);
    EXPECT_STREQ(line.szShortName, "Master");
    EXPECT_STREQ(line.szName, "Master Volume");
    EXPECT_EQ(line.Target.dwType, 1u);
    EXPECT_EQ(line.Target.wMid, 1);
    EXPECT_EQ(line.Target.wPid, 2);
    EXPECT_EQ(line.Target.vDriverVersion, 1280u);
    EXPECT_STREQ(line.Target.szPname, "Test Wave Out");
    ASSERT_EQ(lineInfo(h, line, 0, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(line.fdwLine, 0x80000001u);  // the source flag is added
    EXPECT_EQ(line.dwSource, 0u);
    EXPECT_EQ(line.Target.dwType, 5u);
    // Destination 0 has one connection, so source index 1 does not exist.
    EXPECT_EQ(lineInfo(h, line, 0, 1), MIXERR_INVALLINE);
    ASSERT_EQ(lineInfo(h, line, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwDestination, 1u);
    EXPECT_EQ(line.cConnections, 0u);

    std::vector<MIXERCONTROLA> controls;
    ASSERT_EQ(lineControls(h, 1, controls, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(controls[0].dwControlID, 3u);
    EXPECT_STREQ(controls[0].szName, "CD Volume");
    EXPECT_EQ(controls[0].Bounds[1], 65535u);
    EXPECT_EQ(controls[0].Metrics[0], 65535u);
    // Control 3 holds a value per channel, control 1 the same 40000 on both channels.
    EXPECT_EQ(readValues(h, 3, 2), (std::vector<int32_t>{1000, 2000}));
    EXPECT_EQ(readValues(h, 1, 2), (std::vector<int32_t>{40000, 40000}));

    ASSERT_EQ(lineControls(h, 4294901761u, controls, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(controls[0].cMultipleItems, 2u);
    // 3 is MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE.
    EXPECT_EQ(controls[0].fdwControl, 3u);
    EXPECT_TRUE(readValues(h, 4, 1).empty());  // plain values of a list are refused
    // With the item count given, the list reads one value per item: 1 for item 0, 0 for item 1.
    EXPECT_EQ(readValues(h, 4, 1, 2), (std::vector<int32_t>{1, 0}));
    MIXERCONTROLDETAILS_LISTTEXTA texts[2];
    // The texts are asked with a buffer of two list-text entries and their size, and the file's
    // item names come back in order.
    MIXERCONTROLDETAILS request = detailsRequest(4, 1, 2, texts, sizeof(MIXERCONTROLDETAILS_LISTTEXTA));
    ASSERT_EQ(mixerGetControlDetailsA(h, &request, MIXER_GETCONTROLDETAILSF_LISTTEXT), MMSYSERR_NOERROR);
    EXPECT_STREQ(texts[0].szName, "Microphone");
    EXPECT_STREQ(texts[1].szName, "Line In");
    EXPECT_EQ(texts[1].dwParam1, 0u);

    HMIXER second = openMixer(2);
    ASSERT_EQ(lineInfo(second, line, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwLineID, 0xFFFF0000u);  // -65536
    EXPECT_STREQ(line.szName, "Caf\xE9 \x80 ?");
    ASSERT_EQ(lineControls(second, 0xFFFF0000u, controls, 1), MMSYSERR_NOERROR);
    // A NUL inside the control name is kept, so all three bytes are compared.
    EXPECT_EQ(std::string(controls[0].szName, 3), std::string("A\0B", 3));
    // Negative values read back as given.
    EXPECT_EQ(readValues(second, 9, 1), std::vector<int32_t>{-5});
    mixerClose(h);
    mixerClose(second);
}

TEST(LayoutTest, WritesHoldInTheProcessAndNeverReachTheFile) {
    LayoutFile layout(kTwoMixers);
    const std::string before = zorbel::testing::readFile(layout.path());
    HMIXER h = openMixer(1);
    ASSERT_EQ(writeValues(h, 3, {7, 8}, 2), MMSYSERR_NOERROR);
    ASSERT_EQ(writeValues(h, 4, {0, 1}, 1, 2), MMSYSERR_NOERROR);
    HMIXER other = openMixer(1);
    // A second handle on the same mixer sees the first handle's writes, so the values belong to
    // the mixer, not to a handle.
    EXPECT_EQ(readValues(other, 3, 2), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(readValues(other, 4, 1, 2), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(readValues(other, 4, 2, 2).empty());  // a uniform list has one value channel
    EXPECT_EQ(readValues(other, 1, 2), (std::vector<int32_t>{40000, 40000}));  // nothing else changed
    EXPECT_EQ(zorbel::testing::readFile(layout.path()), before);
    mixerClose(h);
    mixerClose(other);
}

TEST(LayoutTest, ANewLayoutStartsFromItsFileAndEndsTheOldHandles) {
    HMIXER software = openMixer(0);
    ASSERT_EQ(writeValues(software, 5, {12345}, 1), MMSYSERR_NOERROR);
    HMIXER old = 0;
    {
        LayoutFile first(kTwoMixers);
        old = openMixer(1);
        ASSERT_EQ(writeValues(old, 3, {1, 1}, 2), MMSYSERR_NOERROR);
        // A second LayoutFile makes the layout be read anew: the old handle then reads nothing and
        // closes as invalid, while a fresh handle sees the file's 1000 and 2000 instead of the 1,
        // 1 written before.
        LayoutFile second(kTwoMixers);
        EXPECT_TRUE(readValues(old, 3, 2).empty());
        EXPECT_EQ(mixerClose(old), MMSYSERR_INVALHANDLE);
        HMIXER fresh = openMixer(1);
        EXPECT_EQ(readValues(fresh, 3, 2), (std::vector<int32_t>{1000, 2000}));
        mixerClose(fresh);
    }
    // The one value written with one channel reads back on both channels and outlives both
    // layouts.
    EXPECT_EQ(readValues(software, 5, 2), (std::vector<int32_t>{12345, 12345}));
    ASSERT_EQ(writeValues(software, 5, {65535}, 1), MMSYSERR_NOERROR);
    mixerClose(software);
}

TEST(LayoutTest, ControlsWithoutOrWithHugeValueChannelsNeverCrash) {
    LayoutFile layout(R"({"mixers": [{"destinations": [
        {"lineID": 1, "channels": 0, "controls": [{"controlID": 1}]},
        {"lineID": 2, "channels": -1, "controls": [{"controlID": 2, "multipleItemsCount": 4294967295}]}]}]})");
    HMIXER h = openMixer(1);
    int32_t value = -1;
    MIXERCONTROLDETAILS none = detailsRequest(1, 1, 0, &value);
    // Control 1 lies on a line with zero channels, and both reading and writing it are refused.
    EXPECT_EQ(mixerGetControlDetailsA(h, &none, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(mixerSetControlDetails(h, &none, 0), MMSYSERR_INVALPARAM);
    MIXERLINEA line;
    ASSERT_EQ(lineInfo(h, line, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(line.cChannels, 4294967295u);  // -1: the same bits
    MIXERCONTROLDETAILS huge = detailsRequest(2, 2, 4294967295u, &value);
    // A request carrying 4294967295 for control 2 is refused as well.
    EXPECT_EQ(mixerGetControlDetailsA(h, &huge, 0), MMSYSERR_INVALPARAM);
    mixerClose(h);
}

TEST(LayoutTest, MalformedFilesNameThePlaceAndTheReason) {
    struct Case {
        const char* what;
        std::string json;
        const char* message;
    };
    // 100000 opening brackets go far past the 64-level limit the message names.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // Places are line:column from 1: in {mixers the m is column 2, and in the trailing-text case
    // the x is column 16. -65536 and 4294901760 are the same 32-bit line ID, hence the duplicate,
    // and -2147483649 is one below the smallest 32-bit signed value.
    const Case cases[] = {
        {"not JSON", "{mixers: []}", "1:2: expected a field name in quotes"},
        {"cut short", R"({"mixers": [)", "unexpected end of the document"},
        {"trailing text", R"({"mixers": []} x)", "1:16: unexpected text after the end"},
        {"unknown field", R"({"mixers": [{"colour": 1}]})", "1:24: mixers[0].colour: unknown field"},
        {"wrong type", R"({"mixers": [{"productName": 5}]})", "mixers[0].productName: expected a text, found an integer"},
        {"list expected", R"({"mixers": {}})", "mixers: expected a list, found an object"},
        {"missing line id", R"({"mixers": [{"destinations": [{"channels": 2}]}]})", "mixers[0].destinations[0]: missing lineID"},
        {"missing control id", R"({"mixers": [{"destinations": [{"lineID": 1, "controls": [{}]}]}]})",
         "mixers[0].destinations[0].controls[0]: missing controlID"},
        {"duplicate line id", R"({"mixers": [{"destinations": [{"lineID": 4294901760}, {"lineID": -65536}]}]})",
         "destinations[1].lineID: duplicate line identifier"},
        {"duplicate control id",
         R"({"mixers": [{"destinations": [{"lineID": 1, "controls": [{"controlID": 3}], "sources": [{"lineID": 2, "controls": [{"controlID": 3}]}]}]}]})",
         "sources[0].controls[0].controlID: duplicate control identifier"},
        {"duplicate field", R"({"mixers": [], "mixers": []})", "field \"mixers\" appears twice"},
        {"32-bit too big", R"({"mixers": [{"driverVersion": 4294967296}]})", "driverVersion: number out of range"},
        {"32-bit too small", R"({"mixers": [{"supportFlags": -2147483649}]})", "supportFlags: number out of range"},
        {"16-bit too big", R"({"mixers": [{"productID": 65536}]})", "productID: number out of range"},
        {"beyond 64 bits", R"({"mixers": [{"productID": 123456789012345678901234567890}]})", "number out of range"},
        {"fraction", R"({"mixers": [{"productID": 1.5}]})", "expected an integer, found a number with a fraction"},
        {"too many values", R"({"mixers": [{"destinations": [{"lineID": 1, "channels": 1, "controls": [{"controlID": 1, "values": [1, 2]}]}]}]})",
         "values: expected 1 values (one per value channel), found 2"},
        {"item values", R"({"mixers": [{"destinations": [{"lineID": 1, "channels": 1, "controls": [{"controlID": 1, "multipleItemsCount": 2, "values": [[1]]}]}]}]})",
         "values[0]: expected 2 item values, found 1"},
        {"item texts", R"({"mixers": [{"destinations": [{"lineID": 1, "controls": [{"controlID": 1, "multipleItemsCount": 1, "itemTexts": ["a", "b"]}]}]}]})",
         "itemTexts: expected 1 texts, found 2"},
        {"sources of a source", R"({"mixers": [{"destinations": [{"lineID": 1, "sources": [{"lineID": 2, "sources": []}]}]}]})",
         "a source line has no sources"},
        {"deep nesting", deep, "nesting deeper than 64 levels"},
        {"control character", "{\"mixers\": [{\"productName\": \"a\tb\"}]}", "control character inside a text"},
        {"lone surrogate", R"({"mixers": [{"productName": "\udc00"}]})", "lone low surrogate"},
        {"null", R"({"mixers": null})", "expected a list, found null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = readLayout(c.json);
        // readLayout gives a malformed document's message as the string alternative of its result.
        ASSERT_TRUE(std::holds_alternative<std::string>(result));
        EXPECT_NE(std::get<std::string>(result).find(c.message), std::string::npos) << std::get<std::string>(result);
    }
}

TEST(LayoutTest, AMalformedFileLeavesTheSoftwareMixerAloneWithOneWarning) {
    LayoutFile good(kTwoMixers);
    EXPECT_EQ(mixerGetNumDevs(), 3u);
    // The newer LayoutFile replaces the good one, whose two mixers drop out, leaving the software
    // mixer alone.
    LayoutFile bad(R"({"mixers": [{"destinations": [{"lineID": "one"}]}]})");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mixerGetNumDevs(), 1u);
    EXPECT_EQ(mixerGetNumDevs(), 1u);  // read once per name
    const std::string warning = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find(bad.path() + ":1:42: mixers[0].destinations[0].lineID: expected an integer"), std::string::npos)
        << warning;
    // Exactly one newline is written over both calls.
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1);

    // A path that does not exist still leaves one device and warns that the file cannot be read.
    setenv("ZORBEL_MIXER_LAYOUT", (bad.path() + ".missing").c_str(), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(mixerGetNumDevs(), 1u);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
}

TEST(LayoutTest, WithoutALayoutTheAlsaMixersFollowQuietly) {
    // Without the variable no layout is read and nothing is printed, and the software mixer is
    // followed by each ALSA mixer.
    unsetenv("ZORBEL_MIXER_LAYOUT");
    ::testing::internal::CaptureStderr();
    const uint32_t count = mixerGetNumDevs();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(count, 1 + alsaMixers().size());
}

}  // namespace
}  // namespace zorbel::mixerapi
