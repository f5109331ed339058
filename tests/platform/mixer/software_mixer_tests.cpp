// Device 0, the software mixer: its exact shape, its values, where they are stored, and the
// gains they give the audio engine and the source lines; the service's answers to bad requests.

#include <gtest/gtest.h>

#include <string>

#include "platform/audio/engine.hpp"
#include "platform/mixer/software_mixer.hpp"
#include "platform/registry/registry.hpp"
#include "tests/platform/mixer/mixer_test_support.hpp"

namespace zorbel::mixerapi {
namespace {

using namespace testing;

// This is the line identifier the Speakers destination reports; the source lines use 1 to 3.
constexpr uint32_t kSpeakers = 0xFFFF0000u;

class SoftwareMixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears any layout file left in the environment, so device 0 has the shape these tests
        // expect.
        unsetenv("ZORBEL_MIXER_LAYOUT");
        handle_ = openMixer(0);
        ASSERT_NE(handle_, 0u);
        // Every test starts from the start values.
        for (uint32_t line = 0; line < 4; ++line) {
            // Control ids follow the lines in pairs: line n has volume 2n+1 and mute 2n+2. So n
            // from 0 to 3 covers Speakers (1, 2), Wave (3, 4), Synth (5, 6) and CD Audio (7, 8). A
            // one-channel write sets every channel.
            ASSERT_EQ(writeValues(handle_, 2 * line + 1, {65535}, 1), MMSYSERR_NOERROR);
            ASSERT_EQ(writeValues(handle_, 2 * line + 2, {0}, 1), MMSYSERR_NOERROR);
        }
    }
    void TearDown() override { mixerClose(handle_); }

    HMIXER handle_ = 0;
};

TEST_F(SoftwareMixerTest, CapabilitiesAndLinesAreExactlyTheDocumentedOnes) {
    MIXERCAPSA caps;
    ASSERT_EQ(mixerGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wMid, 0);
    EXPECT_EQ(caps.wPid, 0);
    EXPECT_EQ(caps.vDriverVersion, 256u);
    EXPECT_STREQ(caps.szPname, "Zorbel Software Mixer");
    EXPECT_EQ(caps.fdwSupport, 0u);
    EXPECT_EQ(caps.cDestinations, 1u);

    struct Expected {
        int source;
        uint32_t lineId, flags, componentType;
        const char* name;
        uint32_t firstControl;
    };
    // A source of -1 makes lineInfo ask for the destination itself. firstControl is the volume
    // control's id, and the mute control is the next id.
    const Expected lines[] = {{-1, kSpeakers, 1, 4, "Speakers", 1},
                              {0, 1, 0x80000001u, 4104, "Wave", 3},
                              {1, 2, 0x80000001u, 4100, "Synth", 5},
                              {2, 3, 0x80000001u, 4101, "CD Audio", 7}};
    for (const Expected& e : lines) {
        SCOPED_TRACE(e.name);
        MIXERLINEA line;
        ASSERT_EQ(lineInfo(handle_, line, 0, e.source), MMSYSERR_NOERROR);
        // Structure sizes are checked as fixed numbers rather than sizeof, so any change to the
        // MIXERLINEA or MIXERCONTROLA layout fails here.
        EXPECT_EQ(line.cbStruct, 168u);
        EXPECT_EQ(line.dwDestination, 0u);
        EXPECT_EQ(line.dwSource, e.source < 0 ? 0u : static_cast<uint32_t>(e.source));
        EXPECT_EQ(line.dwLineID, e.lineId);
        EXPECT_EQ(line.fdwLine, e.flags);
        EXPECT_EQ(line.dwComponentType, e.componentType);
        EXPECT_EQ(line.cChannels, 2u);
        // Only the destination has connections, one for each of the three sources.
        EXPECT_EQ(line.cConnections, e.source < 0 ? 3u : 0u);
        EXPECT_EQ(line.cControls, 2u);
        EXPECT_STREQ(line.szShortName, e.name);
        EXPECT_STREQ(line.szName, e.name);
        EXPECT_EQ(line.Target.dwType, 0u);
        EXPECT_STREQ(line.Target.szPname, "");

        std::vector<MIXERCONTROLA> controls;
        ASSERT_EQ(lineControls(handle_, e.lineId, controls, 2), MMSYSERR_NOERROR);
        const MIXERCONTROLA& volume = controls[0];
        EXPECT_EQ(volume.cbStruct, 148u);
        EXPECT_EQ(volume.dwControlID, e.firstControl);
        EXPECT_EQ(volume.dwControlType, 1342373889u);
        EXPECT_EQ(volume.fdwControl, 0u);
        EXPECT_STREQ(volume.szShortName, "Volume");
        EXPECT_EQ(std::string(volume.szName), std::string(e.name) + " Volume");
        EXPECT_EQ(volume.Bounds[0], 0u);
        EXPECT_EQ(volume.Bounds[1], 65535u);
        EXPECT_EQ(volume.Metrics[0], 65535u);
        const MIXERCONTROLA& mute = controls[1];
        EXPECT_EQ(mute.dwControlID, e.firstControl + 1);
        EXPECT_EQ(mute.dwControlType, 536936450u);
        EXPECT_EQ(mute.fdwControl, 1u);
        EXPECT_STREQ(mute.szShortName, "Mute");
        EXPECT_EQ(std::string(mute.szName), std::string(e.name) + " Mute");
        EXPECT_EQ(mute.Bounds[1], 1u);
        EXPECT_EQ(mute.Metrics[0], 0u);
        // Volume is read per channel, giving two values, while mute is read as a single value.
        // Both should hold the values SetUp wrote.
        EXPECT_EQ(readValues(handle_, e.firstControl, 2), (std::vector<int32_t>{65535, 65535}));
        EXPECT_EQ(readValues(handle_, e.firstControl + 1, 1), std::vector<int32_t>{0});
    }
}

TEST_F(SoftwareMixerTest, LinesByIdentifierAndTypeAndControlsByIdentifierAndType) {
    MIXERLINEA line;
    // Only dwLineID is filled in; the call must fill in the rest of the Synth line, including its
    // source index 1.
    line.cbStruct = sizeof line;
    line.dwLineID = 2;
    ASSERT_EQ(mixerGetLineInfoA(handle_, &line, MIXER_GETLINEINFOF_LINEID), MMSYSERR_NOERROR);
    EXPECT_STREQ(line.szName, "Synth");
    EXPECT_EQ(line.dwSource, 1u);
    line = MIXERLINEA{};
    // The line is found by component type alone; 4101 is the CD Audio type in the table above.
    line.dwComponentType = 4101;
    ASSERT_EQ(mixerGetLineInfoA(handle_, &line, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_NOERROR);
    EXPECT_STREQ(line.szName, "CD Audio");

    MIXERCONTROLA control;
    // The fields in order are: size, line id 0 (the call fills it in), control id 6, one control,
    // control size, output buffer. Asking by id also returns the owning line, 2 for Synth.
    MIXERLINECONTROLSA request{sizeof(MIXERLINECONTROLSA), 0, 6, 1, sizeof(MIXERCONTROLA), &control};
    ASSERT_EQ(mixerGetLineControlsA(handle_, &request, MIXER_GETLINECONTROLSF_ONEBYID), MMSYSERR_NOERROR);
    EXPECT_STREQ(control.szName, "Synth Mute");
    EXPECT_EQ(request.dwLineID, 2u);
    // For a search by type, line id 3 (CD Audio) picks the line and dwControl holds the control
    // type to find on it.
    request = {sizeof(MIXERLINECONTROLSA), 3, 0x50030001u, 1, sizeof(MIXERCONTROLA), &control};
    ASSERT_EQ(mixerGetLineControlsA(handle_, &request, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    EXPECT_STREQ(control.szName, "CD Audio Volume");
    request.dwControl = 0x50030002u;  // bass: none on this line
    EXPECT_EQ(mixerGetLineControlsA(handle_, &request, MIXER_GETLINECONTROLSF_ONEBYTYPE), MIXERR_INVALCONTROL);
}

TEST_F(SoftwareMixerTest, WritesAreStoredRawAndComeBackOnEveryHandle) {
    // -5 is below the volume bound of 0, yet it is kept exactly as written.
    ASSERT_EQ(writeValues(handle_, 1, {1000, -5}, 2), MMSYSERR_NOERROR);
    HMIXER other = openMixer(0);
    EXPECT_NE(other, handle_);
    EXPECT_EQ(readValues(other, 1, 2), (std::vector<int32_t>{1000, -5}));  // no clamping
    EXPECT_EQ(readValues(other, 1, 1), std::vector<int32_t>{1000});        // the first channel
    ASSERT_EQ(writeValues(other, 1, {70000}, 1), MMSYSERR_NOERROR);        // every channel
    EXPECT_EQ(readValues(handle_, 1, 2), (std::vector<int32_t>{70000, 70000}));
    EXPECT_EQ(mixerClose(other), MMSYSERR_NOERROR);

    // Each write is also stored for the current user, as the channel values joined by a space.
    auto stored = registry::readValue(registry::Hive::CurrentUser, "Software\\ZorbelKit\\Mixer", "Speakers Volume");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "70000 70000");
}

TEST_F(SoftwareMixerTest, TheNextMixerStartsWhereTheLastStopped) {
    ASSERT_EQ(writeValues(handle_, 3, {20000, 30000}, 2), MMSYSERR_NOERROR);
    ASSERT_EQ(writeValues(handle_, 8, {1}, 1), MMSYSERR_NOERROR);
    // fromStoredValues builds a fresh mixer from the stored values. It therefore sees both Wave
    // channels and the CD Audio mute of 1, while the Speakers volume keeps the SetUp value 65535
    // on its second channel.
    auto next = SoftwareMixer::fromStoredValues();
    auto wave = next->controlById(3);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->control->values.at(0, 0), 20000);
    EXPECT_EQ(wave->control->values.at(1, 0), 30000);
    EXPECT_EQ(next->controlById(8)->control->values.at(0, 0), 1);
    EXPECT_EQ(next->controlById(1)->control->values.at(1, 0), 65535);

    // A stored value of the wrong shape is ignored.
    registry::writeValue(registry::Hive::CurrentUser, "Software\\ZorbelKit\\Mixer", "Wave Volume",
                         registry::Value::ofString("12 x"));
    // "12 x" has no number where the second channel belongs, so the whole value is dropped. The
    // Wave volume then starts at 65535, not 12 and not the earlier 20000.
    EXPECT_EQ(SoftwareMixer::fromStoredValues()->controlById(3)->control->values.at(0, 0), 65535);
}

TEST_F(SoftwareMixerTest, SpeakersDriveTheMasterGainAndSourcesTheirLineGain) {
    // Writes to the Speakers volume reach the engine's master gain at once, with no reopening.
    audio::Engine& engine = audio::Engine::instance();
    ASSERT_EQ(writeValues(handle_, 1, {65535, 32768}, 2), MMSYSERR_NOERROR);
    // The gain is value / 65535 per channel, so 32768 gives about 0.50001.
    EXPECT_EQ(engine.masterGain(), (audio::StereoGain{1.0f, 32768.0f / 65535}));
    ASSERT_EQ(writeValues(handle_, 1, {-3, 99999}, 2), MMSYSERR_NOERROR);
    // Raw values are clamped only when they are turned into a gain: -3 gives 0 and 99999 gives 1.
    EXPECT_EQ(engine.masterGain(), (audio::StereoGain{0.0f, 1.0f}));
    ASSERT_EQ(writeValues(handle_, 2, {1}, 1), MMSYSERR_NOERROR);
    // A set mute gives zero gain on both channels whatever the volume holds.
    EXPECT_EQ(engine.masterGain(), (audio::StereoGain{0.0f, 0.0f}));
    ASSERT_EQ(writeValues(handle_, 2, {0}, 1), MMSYSERR_NOERROR);

    auto synth = sourceLineGain(SourceLine::Synth);
    ASSERT_EQ(writeValues(handle_, 5, {16384, 65535}, 2), MMSYSERR_NOERROR);
    EXPECT_EQ(synth->get(), (audio::StereoGain{16384.0f / 65535, 1.0f}));
    // Control 8 is the CD Audio mute. A nonzero value other than 1 still mutes it.
    ASSERT_EQ(writeValues(handle_, 8, {7}, 1), MMSYSERR_NOERROR);
    EXPECT_EQ(sourceLineGain(SourceLine::CD)->get(), (audio::StereoGain{0.0f, 0.0f}));
    // Wave was not written, so it stays at unity gain from the SetUp values.
    EXPECT_EQ(sourceLineGain(SourceLine::Wave)->get(), (audio::StereoGain{1.0f, 1.0f}));
}

TEST_F(SoftwareMixerTest, BadRequestsGetTheirCodesAndWriteNothing) {
    MIXERCAPSA caps;
    // The marker value shows that a refused call leaves caps unwritten.
    caps.wMid = 0x5555;
    // mixerGetNumDevs() is one past the last valid device id.
    EXPECT_EQ(mixerGetDevCapsA(mixerGetNumDevs(), &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(caps.wMid, 0x5555);
    // A failed open likewise leaves the caller's handle variable as it was.
    HMIXER h = 77;
    EXPECT_EQ(mixerOpen(&h, 0xFFFFFFFFu, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(h, 77u);

    HMIXER closed = openMixer(0);
    ASSERT_EQ(mixerClose(closed), MMSYSERR_NOERROR);
    // A handle is dead once closed: closing it again is refused.
    EXPECT_EQ(mixerClose(closed), MMSYSERR_INVALHANDLE);
    // Zero, an already closed handle and a value never opened are each refused the same way by
    // every request.
    for (HMIXER bad : {HMIXER{0}, closed, HMIXER{0xDEADBEEF}}) {
        SCOPED_TRACE(bad);
        MIXERLINEA line;
        EXPECT_EQ(lineInfo(bad, line, 0), MMSYSERR_INVALHANDLE);
        std::vector<MIXERCONTROLA> controls;
        EXPECT_EQ(lineControls(bad, kSpeakers, controls, 2), MMSYSERR_INVALHANDLE);
        // readValues returns an empty vector on any refusal.
        EXPECT_TRUE(readValues(bad, 1, 2).empty());
        EXPECT_EQ(writeValues(bad, 1, {1, 1}, 2), MMSYSERR_INVALHANDLE);
    }

    MIXERLINEA line;
    // Only destination 0 exists, and it has only sources 0 to 2. A bad destination is refused even
    // when a source is given.
    EXPECT_EQ(lineInfo(handle_, line, 1), MIXERR_INVALLINE);
    EXPECT_EQ(lineInfo(handle_, line, 0, 3), MIXERR_INVALLINE);
    EXPECT_EQ(lineInfo(handle_, line, 0xFFFFFFFFu, 0), MIXERR_INVALLINE);
    // A flag value the service does not accept gives MMSYSERR_INVALFLAG, and a null structure
    // gives MMSYSERR_INVALPARAM.
    EXPECT_EQ(mixerGetLineInfoA(handle_, &line, 9), MMSYSERR_INVALFLAG);
    EXPECT_EQ(mixerGetLineInfoA(handle_, nullptr, 0), MMSYSERR_INVALPARAM);

    std::vector<MIXERCONTROLA> controls;
    EXPECT_EQ(lineControls(handle_, 99, controls, 2), MIXERR_INVALLINE);
    // With MIXER_GETLINECONTROLSF_ALL the count must equal the line's two controls; a count of one
    // or three is refused.
    EXPECT_EQ(lineControls(handle_, kSpeakers, controls, 1), MMSYSERR_INVALPARAM);
    EXPECT_EQ(lineControls(handle_, kSpeakers, controls, 3), MMSYSERR_INVALPARAM);
    controls.assign(2, MIXERCONTROLA{});
    // A control size of 100 instead of sizeof(MIXERCONTROLA) is refused. The first entry's
    // cbStruct staying 0 shows nothing was written.
    MIXERLINECONTROLSA request{sizeof(MIXERLINECONTROLSA), kSpeakers, 0, 2, 100, controls.data()};
    EXPECT_EQ(mixerGetLineControlsA(handle_, &request, 0), MMSYSERR_INVALPARAM);
    EXPECT_EQ(controls[0].cbStruct, 0u);

    // Every case sends the same buffer of -9s to both a read and a write. Each call must fail and
    // leave the buffer, and the stored values, untouched.
    std::vector<int32_t> buffer(4, -9);
    struct Case {
        const char* what;
        uint32_t control, channels, items, detailSize;
        MMRESULT expected;
    };
    // A volume takes one or two channels, while a mute, being uniform, takes only one. Neither
    // control takes items, and each detail is 4 bytes.
    const Case cases[] = {
        {"unknown control", 99, 2, 0, 4, MIXERR_INVALCONTROL},
        {"three channels", 1, 3, 0, 4, MMSYSERR_INVALPARAM},
        {"no channels", 1, 0, 0, 4, MMSYSERR_INVALPARAM},
        {"two channels of a uniform control", 2, 2, 0, 4, MMSYSERR_INVALPARAM},
        {"items on a plain control", 1, 2, 2, 4, MMSYSERR_INVALPARAM},
        {"detail size", 1, 2, 0, 8, MMSYSERR_INVALPARAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MIXERCONTROLDETAILS details = detailsRequest(c.control, c.channels, c.items, buffer.data(), c.detailSize);
        EXPECT_EQ(mixerGetControlDetailsA(handle_, &details, 0), c.expected);
        EXPECT_EQ(mixerSetControlDetails(handle_, &details, 0), c.expected);
        EXPECT_EQ(buffer, std::vector<int32_t>(4, -9));
    }
    MIXERCONTROLDETAILS nullBuffer = detailsRequest(1, 2, 0, nullptr);
    EXPECT_EQ(mixerGetControlDetailsA(handle_, &nullBuffer, 0), MMSYSERR_INVALPARAM);
    MIXERCONTROLDETAILS good = detailsRequest(1, 2, 0, buffer.data());
    // A flag from the read side is refused by the write.
    EXPECT_EQ(mixerSetControlDetails(handle_, &good, MIXER_GETCONTROLDETAILSF_LISTTEXT), MMSYSERR_INVALFLAG);
    // After all the refusals, the Speakers volume still holds the SetUp values.
    EXPECT_EQ(readValues(handle_, 1, 2), (std::vector<int32_t>{65535, 65535}));
}

TEST_F(SoftwareMixerTest, HandlesAreNewOnEveryOpenAndNeverReused) {
    std::vector<HMIXER> seen;
    // Each handle is closed before the next open, so a reused value would show up as a duplicate
    // here.
    for (int i = 0; i < 5; ++i) {
        HMIXER h = openMixer(0);
        ASSERT_NE(h, 0u);
        for (HMIXER earlier : seen) EXPECT_NE(h, earlier);
        seen.push_back(h);
        EXPECT_EQ(mixerClose(h), MMSYSERR_NOERROR);
    }
    // MixerHandle opens device 0 and closes it on reset. After reset, its old value is refused
    // like any other closed handle.
    MixerHandle owned(0);
    EXPECT_TRUE(owned);
    const HMIXER value = owned.get();
    owned.reset();
    EXPECT_EQ(mixerClose(value), MMSYSERR_INVALHANDLE);
}

}  // namespace
}  // namespace zorbel::mixerapi
