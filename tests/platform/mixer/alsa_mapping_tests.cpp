// The mapping from ALSA simple mixer elements to a mixer's destinations, lines and controls,
// checked on element descriptions (no sound card needed).

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

#include "platform/mixer/alsa_mapping.hpp"

namespace zorbel::mixerapi {
namespace {

// Builds one side of an element: whether it has a volume and a switch, its channel count and its
// volume range, which stays 0..0 for sides without a volume.
AlsaSide side(bool volume, bool switched, uint32_t channels, long minimum = 0, long maximum = 0) {
    return AlsaSide{volume, switched, channels, minimum, maximum};
}

// A typical HD-audio card.
AlsaCard typicalCard() {
    AlsaCard card;
    // Longer than the 32-byte szPname, so the mixer name is cut to 31 characters plus its
    // terminator.
    card.name = "HDA Intel PCH with a name far longer than the field";
    // Each element gives a name, an index, a playback side, a capture side, item texts and a flag
    // set only on Input Source; {} is a side the element lacks.
    card.elements = {
        {"Master", 0, side(true, true, 2, 0, 87), {}, {}, false},
        {"PCM", 0, side(true, false, 2, 0, 255), {}, {}, false},
        {"CD", 0, side(true, true, 2, 0, 31), side(false, true, 2), {}, false},
        {"Mic", 0, side(true, true, 1, 0, 31), side(true, false, 1, 0, 3), {}, false},
        {"Capture", 0, {}, side(true, true, 2, 0, 63), {}, false},
        {"Input Source", 0, {}, {}, {"Mic", "Line", "CD"}, true},
        {"Beep", 0, side(true, true, 1, 0, 15), {}, {}, false},
        {"Headphone", 1, side(false, true, 2), {}, {}, false},
    };
    return card;
}

// Turns a char array field into a string so EXPECT_EQ compares text, not pointers.
std::string nameOf(const char* field) { return field; }

TEST(AlsaMappingTest, MasterOnSpeakersAndPlaybackElementsAsItsSources) {
    const AlsaCard card = typicalCard();
    AlsaMapping mapping = mapAlsaCard(card);
    const MixerModel& model = mapping.model;
    EXPECT_EQ(nameOf(model.caps.szPname), "HDA Intel PCH with a name far l");
    ASSERT_EQ(model.destinations.size(), 2u);

    const LineModel& speakers = model.destinations[0];
    // Destination IDs are 0xFFFF0000 plus the destination index, so the recording destination is
    // 0xFFFF0001.
    EXPECT_EQ(speakers.record.dwLineID, 0xFFFF0000u);
    EXPECT_EQ(speakers.record.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS);
    EXPECT_EQ(nameOf(speakers.record.szName), "Speakers");
    EXPECT_EQ(speakers.record.cChannels, 2u);
    ASSERT_EQ(speakers.controls.size(), 2u);
    EXPECT_EQ(speakers.controls[0].record.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    EXPECT_EQ(speakers.controls[0].record.fdwControl, 0u);
    EXPECT_EQ(speakers.controls[0].record.Bounds[1], 65535u);
    // The mixer range is 0..65535, while Metrics[0] carries the 87 of Master's 0..87 range.
    EXPECT_EQ(speakers.controls[0].record.Metrics[0], 87u);
    EXPECT_EQ(nameOf(speakers.controls[0].record.szName), "Speakers Volume");
    EXPECT_EQ(speakers.controls[1].record.dwControlType, MIXERCONTROL_CONTROLTYPE_MUTE);
    EXPECT_EQ(speakers.controls[1].record.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM);
    // The volume holds a value per channel, the uniform mute a single one.
    EXPECT_EQ(speakers.controls[0].values.channels(), 2u);
    EXPECT_EQ(speakers.controls[1].values.channels(), 1u);
    // Bindings key each control ID to the element it drives, here element 0, Master.
    const AlsaBinding& master = mapping.bindings.at(speakers.controls[0].record.dwControlID);
    EXPECT_EQ(master.element, 0u);
    EXPECT_EQ(master.kind, AlsaControlKind::PlaybackVolume);

    struct Source {
        const char* name;
        uint32_t componentType;
        uint32_t channels;
        size_t controls;
    };
    // Sources follow the element order, leaving out Master, whose controls are on the destination,
    // and Capture and Input Source, which have no playback side; Headphone keeps its index in its
    // name, and PCM and Headphone get one control each, having only a volume or only a switch.
    const Source expected[] = {{"PCM", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, 1},
                               {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 2, 2},
                               {"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 1, 2},
                               {"Beep", MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER, 1, 2},
                               {"Headphone 1", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED, 2, 1}};
    ASSERT_EQ(speakers.sources.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].name);
        const LineModel& source = speakers.sources[i];
        EXPECT_EQ(nameOf(source.record.szName), expected[i].name);
        // Speaker source IDs are the plain source index.
        EXPECT_EQ(source.record.dwLineID, i);
        EXPECT_EQ(source.record.dwComponentType, expected[i].componentType);
        EXPECT_EQ(source.record.cChannels, expected[i].channels);
        EXPECT_EQ(source.controls.size(), expected[i].controls);
    }
    // A mono element's volume is one value for the line.
    EXPECT_EQ(speakers.sources[2].controls[0].record.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM);
}

TEST(AlsaMappingTest, CaptureVolumeSelectorAndCaptureSourcesOnRecording) {
    AlsaMapping mapping = mapAlsaCard(typicalCard());
    const LineModel& recording = mapping.model.destinations[1];
    EXPECT_EQ(recording.record.dwLineID, 0xFFFF0001u);
    EXPECT_EQ(recording.record.dwComponentType, MIXERLINE_COMPONENTTYPE_DST_WAVEIN);
    // Capture supplies the volume and the switch, and Input Source the three-item selector after
    // them.
    ASSERT_EQ(recording.controls.size(), 3u);
    EXPECT_EQ(mapping.bindings.at(recording.controls[0].record.dwControlID).kind, AlsaControlKind::CaptureVolume);
    EXPECT_EQ(mapping.bindings.at(recording.controls[1].record.dwControlID).kind, AlsaControlKind::CaptureSwitch);
    const ControlModel& selector = recording.controls[2];
    EXPECT_EQ(selector.record.dwControlType, MIXERCONTROL_CONTROLTYPE_MUX);
    EXPECT_EQ(selector.record.fdwControl, MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE);
    EXPECT_EQ(selector.record.cMultipleItems, 3u);
    ASSERT_EQ(selector.itemTexts.size(), 3u);
    EXPECT_EQ(nameOf(selector.itemTexts[1].szName), "Line");
    EXPECT_EQ(selector.values.items(), 3u);

    ASSERT_EQ(recording.sources.size(), 2u);
    // Only CD and Mic, the elements with a capture side besides Capture and Input Source, become
    // recording sources.
    EXPECT_EQ(nameOf(recording.sources[0].record.szName), "CD");
    // Recording sources carry destination index 1 in the high word: 0x00010000 for source 0.
    EXPECT_EQ(recording.sources[0].record.dwLineID, 0x00010000u);
    EXPECT_EQ(mapping.bindings.at(recording.sources[0].controls[0].record.dwControlID).kind, AlsaControlKind::CaptureSwitch);
    EXPECT_EQ(nameOf(recording.sources[1].record.szName), "Mic");
    // Mic's capture side has a volume but no switch, so it gets one control; CD's has only a
    // switch.
    EXPECT_EQ(recording.sources[1].controls.size(), 1u);
}

TEST(AlsaMappingTest, IdentifiersAreUniqueAndEveryControlIsBound) {
    AlsaMapping mapping = mapAlsaCard(typicalCard());
    std::set<uint32_t> lines, controls;
    auto visit = [&](const LineModel& line) {
        EXPECT_TRUE(lines.insert(line.record.dwLineID).second);
        for (const ControlModel& c : line.controls) {
            EXPECT_TRUE(controls.insert(c.record.dwControlID).second);
            EXPECT_TRUE(mapping.bindings.count(c.record.dwControlID));
        }
    };
    for (const LineModel& d : mapping.model.destinations) {
        visit(d);
        for (const LineModel& s : d.sources) visit(s);
    }
    // Equal counts, with every control bound, mean no binding is left over for a control missing
    // from the model.
    EXPECT_EQ(controls.size(), mapping.bindings.size());
}

TEST(AlsaMappingTest, CardsWithoutMasterOrWithoutCapture) {
    AlsaCard pcmOnly;
    pcmOnly.name = "USB";
    pcmOnly.elements = {{"PCM", 0, side(true, true, 2, -100, 0), {}, {}, false}};
    AlsaMapping mapping = mapAlsaCard(pcmOnly);
    ASSERT_EQ(mapping.model.destinations.size(), 1u);
    // With no Master, PCM's volume and switch go on the speakers, so nothing is left as a source;
    // its -100..0 range is accepted.
    EXPECT_EQ(mapping.model.destinations[0].controls.size(), 2u);  // PCM stands in for the master
    EXPECT_TRUE(mapping.model.destinations[0].sources.empty());

    AlsaCard silent;
    silent.elements = {{"Nothing", 0, {}, {}, {}, false}};
    // An element without any side, and a card without elements, give no destinations at all.
    EXPECT_TRUE(mapAlsaCard(silent).model.destinations.empty());
    EXPECT_TRUE(mapAlsaCard(AlsaCard{}).model.destinations.empty());
}

TEST(AlsaMappingTest, VolumesScaleBetweenTheElementRangeAndTheMixerRange) {
    struct Case {
        long alsa, minimum, maximum;
        int32_t mixer;
    };
    // Scaling is linear and rounded: -50 in -100..0 is 32767.5, given as 32768; 200 above the
    // maximum clamps to 65535, and the empty range 5..5 maps to 0.
    const Case cases[] = {{0, 0, 87, 0}, {87, 0, 87, 65535}, {-50, -100, 0, 32768}, {200, 0, 100, 65535}, {5, 5, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alsa);
        EXPECT_EQ(mixerVolumeOf(c.alsa, c.minimum, c.maximum), c.mixer);
    }
    // The inverse clamps as well: -5 gives the minimum and 99999 the maximum.
    EXPECT_EQ(alsaVolumeOf(65535, 0, 87), 87);
    EXPECT_EQ(alsaVolumeOf(0, -100, 0), -100);
    EXPECT_EQ(alsaVolumeOf(32768, -100, 0), -50);
    EXPECT_EQ(alsaVolumeOf(-5, 0, 87), 0);
    EXPECT_EQ(alsaVolumeOf(99999, 0, 87), 87);
    // Every step of 0..87 comes back unchanged from the round trip.
    for (int32_t v = 0; v <= 87; ++v) EXPECT_EQ(alsaVolumeOf(mixerVolumeOf(v, 0, 87), 0, 87), v);
}

}  // namespace
}  // namespace zorbel::mixerapi
