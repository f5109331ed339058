/*
 * Turns an ALSA card's element list into a mixer-API model. A Mapper builds at most two
 * destination lines: Speakers from elements that play, and Recording from elements that record or
 * select a capture source. Every volume, mute or source control it adds gets a fresh id and a
 * binding to its element and kind, which the device uses later to reach the card. mixerVolumeOf
 * and alsaVolumeOf translate between an element's own range and the model's 0..65535.
 */
#include "platform/mixer/alsa_mapping.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "frame/text.hpp"

namespace zorbel::mixerapi {

namespace {

// Fixed ids for the two destination lines. Source lines are numbered separately in speakers and
// recording.
constexpr uint32_t kSpeakersLineId = 0xFFFF0000u;
constexpr uint32_t kRecordingLineId = 0xFFFF0001u;
constexpr int32_t kFullVolume = 65535;

// Case-insensitive substring test: "Front Mic" contains "mic".
bool nameHas(const AlsaElement& element, std::string_view word) {
    return text::toLower(element.name).find(text::toLower(word)) != std::string::npos;
}

bool plays(const AlsaElement& e) { return e.playback.hasVolume || e.playback.hasSwitch; }
bool records(const AlsaElement& e) { return e.capture.hasVolume || e.capture.hasSwitch; }

uint32_t sourceComponentType(const AlsaElement& element) {
    // Checked in order: "Headphone" must not count as a telephone.
    const std::pair<const char*, uint32_t> table[] = {
        {"Headphone", MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED},
        {"PCM", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},      {"Wave", MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT},
        {"Synth", MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER}, {"MIDI", MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER},
        {"CD", MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC},    {"Mic", MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE},
        {"Line", MIXERLINE_COMPONENTTYPE_SRC_LINE},         {"Aux", MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY},
        {"Phone", MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE},   {"Beep", MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER},
        {"Speaker", MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER}, {"IEC958", MIXERLINE_COMPONENTTYPE_SRC_DIGITAL},
        {"Digital", MIXERLINE_COMPONENTTYPE_SRC_DIGITAL},   {"Video", MIXERLINE_COMPONENTTYPE_SRC_ANALOG},
    };
    // The first table word found in the name decides: "CD Line" is a compact disc because CD comes
    // before Line.
    for (const auto& [word, type] : table) {
        if (nameHas(element, word)) return type;
    }
    return MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED;
}

// Index 0 gives the bare name, so a second "Mic" with index 1 becomes "Mic 1".
std::string lineName(const AlsaElement& element) {
    return element.index == 0 ? element.name : element.name + " " + std::to_string(element.index);
}

class Mapper {
public:
    explicit Mapper(const AlsaCard& card) : card_(card) {}

    AlsaMapping map() {
        setFieldText(mapping_.model.caps.szPname, card_.name);
        // Master is preferred over PCM whatever their order on the card, and both may be absent.
        const auto master = findFirst(plays, {"Master", "PCM"});
        const auto capture = findFirst(records, {"Capture"});
        // A card with no playing element gets no Speakers line. A card with neither a recording
        // element nor a selector gets no Recording line.
        if (std::any_of(card_.elements.begin(), card_.elements.end(), plays)) speakers(master);
        const bool hasSelector = std::any_of(card_.elements.begin(), card_.elements.end(),
                                             [](const AlsaElement& e) { return e.captureEnum; });
        if (hasSelector || std::any_of(card_.elements.begin(), card_.elements.end(), records)) recording(capture);
        sizeValues(mapping_.model);
        return std::move(mapping_);
    }

private:
    // The first element passing `test` whose name is one of `names`, in the order of `names`.
    std::optional<size_t> findFirst(bool (*test)(const AlsaElement&), std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            for (size_t i = 0; i < card_.elements.size(); ++i) {
                // Names must match whole, ignoring case: "Master Front" is not "Master".
                if (test(card_.elements[i]) && text::equalsNoCase(card_.elements[i].name, name)) return i;
            }
        }
        return std::nullopt;
    }

    LineModel newLine(uint32_t lineId, uint32_t componentType, const std::string& name, uint32_t channels) {
        LineModel line;
        line.record.cbStruct = sizeof(MIXERLINEA);
        line.record.dwLineID = lineId;
        line.record.fdwLine = MIXERLINE_LINEF_ACTIVE;
        line.record.dwComponentType = componentType;
        // The model holds one or two channels: a side with no channels still gets 1, and more than
        // two become 2.
        line.record.cChannels = std::clamp<uint32_t>(channels, 1, 2);
        setFieldText(line.record.szShortName, name);
        setFieldText(line.record.szName, name);
        return line;
    }

    void addControl(LineModel& line, size_t element, AlsaControlKind kind, const std::string& lineName) {
        ControlModel control;
        MIXERCONTROLA& r = control.record;
        r.cbStruct = sizeof(MIXERCONTROLA);
        // Ids start at 1 and run across both destinations in the order controls are added.
        r.dwControlID = nextControlId_++;
        const AlsaElement& e = card_.elements[element];
        switch (kind) {
            case AlsaControlKind::PlaybackVolume:
            case AlsaControlKind::CaptureVolume: {
                const AlsaSide& side = kind == AlsaControlKind::PlaybackVolume ? e.playback : e.capture;
                r.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
                // A mono side is marked uniform, meaning one value covers both channels.
                r.fdwControl = side.channels == 1 ? MIXERCONTROL_CONTROLF_UNIFORM : 0;
                setFieldText(r.szShortName, "Volume");
                setFieldText(r.szName, lineName + " Volume");
                r.Bounds[1] = kFullVolume;
                // Metrics[0] holds the step count, the ALSA range clamped to 1..65535: a range of
                // -60..0 gives 60, and an empty range gives 1.
                r.Metrics[0] = static_cast<uint32_t>(std::clamp<long>(side.maximum - side.minimum, 1, kFullVolume));
                break;
            }
            case AlsaControlKind::PlaybackSwitch:
            case AlsaControlKind::CaptureSwitch:
                r.dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
                r.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM;
                setFieldText(r.szShortName, "Mute");
                setFieldText(r.szName, lineName + " Mute");
                r.Bounds[1] = 1;
                break;
            case AlsaControlKind::CaptureSource:
                r.dwControlType = MIXERCONTROL_CONTROLTYPE_MUX;
                r.fdwControl = MIXERCONTROL_CONTROLF_UNIFORM | MIXERCONTROL_CONTROLF_MULTIPLE;
                // There is one list text per enum item, in ALSA's order, so item i of the control
                // is enum item i.
                r.cMultipleItems = static_cast<uint32_t>(e.enumItems.size());
                setFieldText(r.szShortName, "Source");
                setFieldText(r.szName, lineName + " Source");
                r.Bounds[1] = 1;
                for (const std::string& item : e.enumItems) {
                    MIXERCONTROLDETAILS_LISTTEXTA entry;
                    setFieldText(entry.szName, item);
                    control.itemTexts.push_back(entry);
                }
                break;
        }
        // The binding is what refresh and changed look up to find the element and what to read or
        // write.
        mapping_.bindings[r.dwControlID] = {element, kind};
        line.controls.push_back(std::move(control));
    }

    // A line's volume and mute from one side of an element.
    void addSideControls(LineModel& line, size_t element, bool playback, const std::string& name) {
        const AlsaSide& side = playback ? card_.elements[element].playback : card_.elements[element].capture;
        if (side.hasVolume) addControl(line, element, playback ? AlsaControlKind::PlaybackVolume : AlsaControlKind::CaptureVolume, name);
        if (side.hasSwitch) addControl(line, element, playback ? AlsaControlKind::PlaybackSwitch : AlsaControlKind::CaptureSwitch, name);
    }

    void speakers(std::optional<size_t> master) {
        const uint32_t channels = master ? card_.elements[*master].playback.channels : 2;
        LineModel line = newLine(kSpeakersLineId, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", channels);
        // The master's volume and mute become the destination's own controls. Every other playing
        // element becomes a source, numbered 0, 1, 2… in card order.
        if (master) addSideControls(line, *master, true, "Speakers");
        for (size_t i = 0; i < card_.elements.size(); ++i) {
            const AlsaElement& e = card_.elements[i];
            if (!plays(e) || master == i) continue;
            const std::string name = lineName(e);
            LineModel source = newLine(static_cast<uint32_t>(line.sources.size()), sourceComponentType(e), name,
                                       e.playback.channels);
            addSideControls(source, i, true, name);
            line.sources.push_back(std::move(source));
        }
        mapping_.model.destinations.push_back(std::move(line));
    }

    void recording(std::optional<size_t> capture) {
        const uint32_t channels = capture ? card_.elements[*capture].capture.channels : 2;
        LineModel line = newLine(kRecordingLineId, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, "Recording", channels);
        if (capture) addSideControls(line, *capture, false, "Recording");
        for (size_t i = 0; i < card_.elements.size(); ++i) {
            // Only the first enumerated capture element with items gives the destination a source
            // selector.
            if (card_.elements[i].captureEnum && !card_.elements[i].enumItems.empty()) {
                addControl(line, i, AlsaControlKind::CaptureSource, "Recording");
                break;
            }
        }
        for (size_t i = 0; i < card_.elements.size(); ++i) {
            const AlsaElement& e = card_.elements[i];
            if (!records(e) || capture == i) continue;
            const std::string name = lineName(e);
            // Recording sources are numbered upward from 0x00010000, so they never share an id
            // with the speaker sources.
            LineModel source = newLine(0x00010000u + static_cast<uint32_t>(line.sources.size()), sourceComponentType(e),
                                       name, e.capture.channels);
            addSideControls(source, i, false, name);
            line.sources.push_back(std::move(source));
        }
        mapping_.model.destinations.push_back(std::move(line));
    }

    const AlsaCard& card_;
    AlsaMapping mapping_;
    uint32_t nextControlId_ = 1;
};

}  // namespace

AlsaMapping mapAlsaCard(const AlsaCard& card) { return Mapper(card).map(); }

int32_t mixerVolumeOf(long value, long minimum, long maximum) {
    // A range with no width reads as 0 instead of dividing by zero.
    if (maximum <= minimum) return 0;
    const double share = static_cast<double>(std::clamp(value, minimum, maximum) - minimum) / static_cast<double>(maximum - minimum);
    // Example: range -60..0 with value -30 gives share 0.5, so 32768 after rounding.
    return static_cast<int32_t>(std::lround(share * kFullVolume));
}

long alsaVolumeOf(int32_t value, long minimum, long maximum) {
    if (maximum <= minimum) return minimum;
    // The inverse of mixerVolumeOf, with inputs clamped first: 32768 on -60..0 gives -60 +
    // lround(30.0005) = -30.
    const double share = static_cast<double>(std::clamp(value, 0, kFullVolume)) / kFullVolume;
    return minimum + std::lround(share * static_cast<double>(maximum - minimum));
}

}  // namespace zorbel::mixerapi
