/*
 * Builds device 0, a fixed speakers destination with Wave, Synth and CD Audio sources, each line
 * carrying a stereo volume and a uniform mute. Construction loads saved values from the current
 * user's registry key over the start values, then pushes gains to the audio engine: the speakers
 * line as master gain, each source line into its shared ChannelGain. Every later change through
 * the service writes that control's values back to the registry and reapplies all gains.
 */
#include "platform/mixer/software_mixer.hpp"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>

#include "frame/error.hpp"
#include "platform/audio/engine.hpp"
#include "platform/registry/registry.hpp"

namespace zorbel::mixerapi {

namespace {

constexpr const char* kStoreKey = "Software\\ZorbelKit\\Mixer";
constexpr uint32_t kSpeakersLineId = 0xFFFF0000u;
constexpr int32_t kFullVolume = 65535;

ControlModel makeControl(uint32_t id, uint32_t type, uint32_t flags, const char* shortName, const std::string& name,
                         uint32_t maximum, uint32_t steps) {
    ControlModel control;
    MIXERCONTROLA& r = control.record;
    r.cbStruct = sizeof(MIXERCONTROLA);
    r.dwControlID = id;
    r.dwControlType = type;
    r.fdwControl = flags;
    setFieldText(r.szShortName, shortName);
    setFieldText(r.szName, name);
    r.Bounds[1] = maximum;
    r.Metrics[0] = steps;
    return control;
}

// A line with its volume (two value channels) and mute (one) controls.
LineModel makeLine(uint32_t lineId, uint32_t componentType, const std::string& name, uint32_t firstControlId) {
    LineModel line;
    MIXERLINEA& r = line.record;
    r.cbStruct = sizeof(MIXERLINEA);
    r.dwLineID = lineId;
    r.fdwLine = MIXERLINE_LINEF_ACTIVE;
    r.dwComponentType = componentType;
    r.cChannels = 2;
    setFieldText(r.szShortName, name);
    setFieldText(r.szName, name);
    line.controls.push_back(makeControl(firstControlId, MIXERCONTROL_CONTROLTYPE_VOLUME, 0, "Volume",
                                        name + " Volume", kFullVolume, kFullVolume));
    line.controls.push_back(makeControl(firstControlId + 1, MIXERCONTROL_CONTROLTYPE_MUTE,
                                        MIXERCONTROL_CONTROLF_UNIFORM, "Mute", name + " Mute", 1, 0));
    return line;
}

MixerModel softwareMixerModel() {
    MixerModel model;
    model.caps.vDriverVersion = 256;
    setFieldText(model.caps.szPname, "Zorbel Software Mixer");
    LineModel speakers = makeLine(kSpeakersLineId, MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, "Speakers", 1);
    const std::pair<uint32_t, const char*> sources[] = {{MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, "Wave"},
                                                        {MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER, "Synth"},
                                                        {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, "CD Audio"}};
    for (uint32_t k = 0; k < 3; ++k) speakers.sources.push_back(makeLine(k + 1, sources[k].first, sources[k].second, 2 * k + 3));
    model.destinations.push_back(std::move(speakers));
    // sizeValues replaces every control's values, so the start volumes must be set after it; mutes
    // are left unset and so read 0, unmuted.
    sizeValues(model);
    auto startVolume = [](LineModel& line) {
        const int32_t full[] = {kFullVolume};
        line.controls[0].values.setEvery(full);
    };
    startVolume(model.destinations[0]);
    for (LineModel& source : model.destinations[0].sources) startVolume(source);
    return model;
}

// A control's values as stored: one decimal number per value, separated by spaces.
std::string storedText(const ControlValues& values) {
    std::string text;
    for (uint64_t c = 0; c < values.channels(); ++c) {
        if (c) text += ' ';
        // Only item 0 of each channel is written, which covers these controls since none has
        // multiple items: a stereo volume gives for example "65535 32768", a mute "0".
        text += std::to_string(values.at(c, 0));
    }
    return text;
}

std::optional<std::vector<int32_t>> parseStored(const std::string& text, uint64_t count) {
    std::istringstream in(text);
    std::vector<int32_t> values;
    long long v = 0;
    while (in >> v) {
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        values.push_back(static_cast<int32_t>(v));
    }
    // The stream must stop at its end rather than at a non-number, and the count must match: "1 2"
    // for two channels passes, "1 x" or "1" fails.
    if (!in.eof() || values.size() != count) return std::nullopt;
    return values;
}

std::string controlName(const ControlModel& control) {
    return std::string(control.record.szName, strnlen(control.record.szName, sizeof control.record.szName));
}

audio::StereoGain lineGainOf(const LineModel& line) {
    const ControlValues& volume = line.controls[0].values;
    return gainOf(volume.at(0, 0), volume.at(1, 0), line.controls[1].values.at(0, 0));
}

}  // namespace

audio::StereoGain gainOf(int32_t leftVolume, int32_t rightVolume, int32_t mute) {
    if (mute != 0) return {0.0f, 0.0f};
    // Volumes are clamped to 0..65535 and scaled, so 32768 gives about 0.5 and a negative volume
    // 0; any nonzero mute silences both sides.
    auto factor = [](int32_t v) { return static_cast<float>(std::clamp(v, 0, kFullVolume)) / kFullVolume; };
    return {factor(leftVolume), factor(rightVolume)};
}

SoftwareMixer::SoftwareMixer() : MixerDevice(softwareMixerModel()) {
    for (auto& gain : lineGains_) gain = std::make_shared<audio::ChannelGain>();
    loadStoredValues();
    applyGains();
}

std::shared_ptr<SoftwareMixer> SoftwareMixer::fromStoredValues() {
    return std::shared_ptr<SoftwareMixer>(new SoftwareMixer());
}

std::shared_ptr<SoftwareMixer> SoftwareMixer::instance() {
    // Created once on the first call as a function-local static; the service and sourceLineGain
    // alike share this one object.
    static const std::shared_ptr<SoftwareMixer> mixer = fromStoredValues();
    return mixer;
}

void SoftwareMixer::loadStoredValues() {
    auto load = [](ControlModel& control) {
        try {
            // Each control is stored under its full name, such as "Speakers Volume"; a missing
            // value, one that is not a string, or text that does not parse into exactly one number
            // per value channel leaves the start values.
            auto stored = registry::readValue(registry::Hive::CurrentUser, kStoreKey, controlName(control));
            if (!stored || stored->type != registry::ValueType::String) return;
            if (auto values = parseStored(stored->text, control.values.channels())) control.values.setEach(*values);
        } catch (const Error&) {
            // A damaged hive leaves the start values.
        }
    };
    LineModel& speakers = mutableModel().destinations[0];
    for (ControlModel& control : speakers.controls) load(control);
    for (LineModel& source : speakers.sources)
        for (ControlModel& control : source.controls) load(control);
}

void SoftwareMixer::applyGains() {
    const LineModel& speakers = model().destinations[0];
    audio::Engine::instance().setMasterGain(lineGainOf(speakers));
    // Index k of lineGains_ takes the gain of the k-th source line of the model.
    for (size_t k = 0; k < kSourceLines; ++k) lineGains_[k]->set(lineGainOf(speakers.sources[k]));
}

void SoftwareMixer::changed(ControlModel& control) {
    try {
        registry::writeValue(registry::Hive::CurrentUser, kStoreKey, controlName(control),
                             registry::Value::ofString(storedText(control.values)));
    } catch (const Error&) {
        // The value holds in this process even when it cannot be stored.
    }
    // Gains are reapplied whether or not the store succeeded.
    applyGains();
}

std::shared_ptr<const audio::ChannelGain> SoftwareMixer::lineGain(SourceLine line) const {
    // Returns the shared object that applyGains sets, not a copy of its gain.
    return lineGains_[static_cast<size_t>(line)];
}

std::shared_ptr<const audio::ChannelGain> sourceLineGain(SourceLine line) {
    return SoftwareMixer::instance()->lineGain(line);
}

}  // namespace zorbel::mixerapi
