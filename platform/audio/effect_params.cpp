/*
 * Maps classic effect names to kinds, gives each kind its default record, and turns a
 * ";"-separated parameter text into a checked setup. setupFromText starts from the defaults,
 * splits the text, and reads the parts in field order into the chorus or echo record; every other
 * kind accepts only blank parts. It then checks the whole record with the valid overload chosen by
 * std::visit. A part that fails to read, or any field outside its range, gives nullopt.
 */
#include "platform/audio/effect_params.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace zorbel::audio {

namespace {

struct NamedEffect {
    const char* name;
    ClassicEffect kind;
};

// Entries are lower case because classicEffectNamed lower-cases the key before comparing.
constexpr NamedEffect kNames[] = {
    {"guid_dsfx_standard_chorus", ClassicEffect::Chorus},
    {"guid_dsfx_standard_compressor", ClassicEffect::Compressor},
    {"guid_dsfx_standard_distortion", ClassicEffect::Distortion},
    {"guid_dsfx_standard_echo", ClassicEffect::Echo},
    {"guid_dsfx_standard_flanger", ClassicEffect::Flanger},
    {"guid_dsfx_standard_gargle", ClassicEffect::Gargle},
    {"guid_dsfx_standard_parameq", ClassicEffect::ParamEq},
    {"guid_dsfx_waves_reverb", ClassicEffect::WavesReverb},
};

// Strips leading and trailing whitespace; an all-space text becomes empty. The unsigned char cast
// keeps isspace defined for bytes above 127.
std::string trimmed(const std::string& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

// Bounds are inclusive, and isfinite rejects NaN and infinities, which from_chars can produce.
bool in(float value, double low, double high) { return std::isfinite(value) && value >= low && value <= high; }
bool whole(int value, int low, int high) { return value >= low && value <= high; }

// One part of the text into a float field: empty keeps it; false for anything but a number.
bool readPart(const std::string& part, float& field) {
    std::string text = trimmed(part);
    if (text.empty()) return true;
    // A comma is read as the decimal point, so "1,5" reads as 1.5.
    std::replace(text.begin(), text.end(), ',', '.');
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text such as "5ms" fails. std::from_chars also rejects a leading '+'.
    if (error != std::errc() || end != text.data() + text.size()) return false;
    field = value;
    return true;
}

// Starts from the current value so a blank part keeps the default. Requiring a whole value within
// ±1e6 keeps the int cast in range: "3.0" gives 3, "2.5" fails.
bool readPart(const std::string& part, int& field) {
    float value = static_cast<float>(field);
    if (!readPart(part, value)) return false;
    if (value != std::floor(value) || !in(value, -1e6, 1e6)) return false;
    field = static_cast<int>(value);
    return true;
}

// Fills the fields in order, one part each. Fields beyond the last part keep their values, more
// parts than fields fail, and once ok is false no later part is read. For echo, {"40", "", "30"}
// sets wetDryMix to 40, keeps feedback, and sets leftDelay to 30.
template <class... Fields>
bool readParts(const std::vector<std::string>& parts, Fields&... fields) {
    if (parts.size() > sizeof...(Fields)) return false;
    size_t index = 0;
    bool ok = true;
    ((ok = ok && (index >= parts.size() || readPart(parts[index], fields)), ++index), ...);
    return ok;
}

bool valid(const ChorusParams& p) {
    return in(p.wetDryMix, 0, 100) && in(p.depth, 0, 100) && in(p.feedback, -99, 99) && in(p.frequency, 0, 10) &&
           whole(p.waveform, 0, 1) && in(p.delay, 0, 20) && whole(p.phase, 0, 4);
}
bool valid(const FlangerParams& p) {
    return in(p.wetDryMix, 0, 100) && in(p.depth, 0, 100) && in(p.feedback, -99, 99) && in(p.frequency, 0, 10) &&
           whole(p.waveform, 0, 1) && in(p.delay, 0, 4) && whole(p.phase, 0, 4);
}
bool valid(const EchoParams& p) {
    return in(p.wetDryMix, 0, 100) && in(p.feedback, 0, 100) && in(p.leftDelay, 1, 2000) &&
           in(p.rightDelay, 1, 2000) && whole(p.panDelay, 0, 1);
}
bool valid(const CompressorParams& p) {
    return in(p.gain, -60, 60) && in(p.attack, 0.01, 500) && in(p.release, 50, 3000) && in(p.threshold, -60, 0) &&
           in(p.ratio, 1, 100) && in(p.predelay, 0, 4);
}
bool valid(const DistortionParams& p) {
    return in(p.gain, -60, 0) && in(p.edge, 0, 100) && in(p.postEqCenterFrequency, 100, 8000) &&
           in(p.postEqBandwidth, 100, 8000) && in(p.preLowpassCutoff, 100, 8000);
}
bool valid(const GargleParams& p) { return whole(p.rateHz, 1, 1000) && whole(p.waveShape, 0, 1); }
bool valid(const ParamEqParams& p) { return in(p.center, 80, 16000) && in(p.bandwidth, 1, 36) && in(p.gain, -15, 15); }
bool valid(const WavesReverbParams& p) {
    return in(p.inGain, -96, 0) && in(p.reverbMix, -96, 0) && in(p.reverbTime, 0.001, 3000) &&
           in(p.highFreqRtRatio, 0.001, 0.999);
}

}  // namespace

// Trimming and lower-casing let "  GUID_DSFX_STANDARD_ECHO " match.
std::optional<ClassicEffect> classicEffectNamed(const std::string& name) {
    std::string key = trimmed(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const NamedEffect& n : kNames)
        if (key == n.name) return n.kind;
    return std::nullopt;
}

EffectSetup defaultSetup(ClassicEffect kind) {
    switch (kind) {
        case ClassicEffect::Chorus: return {kind, ChorusParams{}};
        case ClassicEffect::Compressor: return {kind, CompressorParams{}};
        case ClassicEffect::Distortion: return {kind, DistortionParams{}};
        case ClassicEffect::Echo: return {kind, EchoParams{}};
        case ClassicEffect::Flanger: return {kind, FlangerParams{}};
        case ClassicEffect::Gargle: return {kind, GargleParams{}};
        case ClassicEffect::ParamEq: return {kind, ParamEqParams{}};
        case ClassicEffect::WavesReverb: return {kind, WavesReverbParams{}};
    }
    // Reached only for a value outside the enumerators, which an enum class can still hold.
    return {kind, ChorusParams{}};
}

// A double quote toggles quoting and is dropped, and a ';' inside quotes stays in the part. For
// example, 10;"2;3"; gives {"10", "2;3", ""}. An unclosed quote keeps the rest of the text in one
// part.
std::vector<std::string> splitParameterText(const std::string& text) {
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            parts.emplace_back();
        } else {
            parts.back() += c;
        }
    }
    // Only a single blank part is dropped; " ; " still gives two blank parts, which keep the
    // defaults.
    if (parts.size() == 1 && trimmed(parts[0]).empty()) parts.clear();
    return parts;
}

std::optional<EffectSetup> setupFromText(ClassicEffect kind, const std::string& text) {
    EffectSetup setup = defaultSetup(kind);
    const std::vector<std::string> parts = splitParameterText(text);
    bool read = true;
    if (auto* c = std::get_if<ChorusParams>(&setup.params)) {
        read = readParts(parts, c->wetDryMix, c->depth, c->feedback, c->frequency, c->waveform, c->delay, c->phase);
    } else if (auto* e = std::get_if<EchoParams>(&setup.params)) {
        read = readParts(parts, e->wetDryMix, e->feedback, e->leftDelay, e->rightDelay, e->panDelay);
    } else {
        read = std::all_of(parts.begin(), parts.end(), [](const std::string& p) { return trimmed(p).empty(); });
    }
    // Checking after reading covers the defaults as well as the read values.
    if (!read || !validate(setup)) return std::nullopt;
    return setup;
}

bool validate(const EffectSetup& setup) {
    return std::visit([](const auto& p) { return valid(p); }, setup.params);
}

}  // namespace zorbel::audio
