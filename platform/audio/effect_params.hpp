#pragma once
// The eight classic buffer effects and their parameter records: the fields in record order,
// with the classic units, ranges and defaults. Chorus and echo take their fields from a host
// text split at ";" (an empty part keeps the default); the other effects use their defaults.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zorbel::audio {

enum class ClassicEffect { Chorus, Compressor, Distortion, Echo, Flanger, Gargle, ParamEq, WavesReverb };

// The effect a classic name stands for ("GUID_DSFX_STANDARD_CHORUS", ...), compared lower-cased
// and trimmed; nullopt for a name that names none.
std::optional<ClassicEffect> classicEffectNamed(const std::string& name);

struct ChorusParams {
    float wetDryMix = 50;   // percent of wet signal, 0..100
    float depth = 10;       // percent of delay modulation, 0..100
    float feedback = 25;    // percent fed back, -99..99
    float frequency = 1.1f; // LFO rate in Hz, 0..10
    int waveform = 1;       // 0 triangle, 1 sine
    float delay = 16;       // ms, 0..20
    int phase = 3;          // right LFO against left: 0 -180°, 1 -90°, 2 0°, 3 90°, 4 180°
};

struct FlangerParams {
    float wetDryMix = 50;
    float depth = 100;
    float feedback = -50;
    float frequency = 0.25f;
    int waveform = 1;
    float delay = 2;  // ms, 0..4
    int phase = 2;
};

struct EchoParams {
    float wetDryMix = 50;    // percent, 0..100
    float feedback = 50;     // percent, 0..100
    float leftDelay = 500;   // ms, 1..2000
    float rightDelay = 500;  // ms, 1..2000
    int panDelay = 0;        // 1: the echoes swap sides at every repeat
};

struct CompressorParams {
    float gain = 0;         // output gain in dB, -60..60
    float attack = 10;      // ms, 0.01..500
    float release = 200;    // ms, 50..3000
    float threshold = -20;  // dB, -60..0
    float ratio = 3;        // 1..100
    float predelay = 4;     // ms, 0..4
};

struct DistortionParams {
    float gain = -18;                  // dB, -60..0
    float edge = 15;                   // percent, 0..100
    float postEqCenterFrequency = 2400;// Hz, 100..8000
    float postEqBandwidth = 2400;      // Hz, 100..8000
    float preLowpassCutoff = 8000;     // Hz, 100..8000
};

struct GargleParams {
    int rateHz = 20;    // 1..1000
    int waveShape = 0;  // 0 triangle, 1 square
};

struct ParamEqParams {
    float center = 8000;   // Hz, 80..16000
    float bandwidth = 12;  // semitones, 1..36
    float gain = 0;        // dB, -15..15
};

struct WavesReverbParams {
    float inGain = 0;                 // dB, -96..0
    float reverbMix = 0;              // dB, -96..0
    float reverbTime = 1000;          // ms, 0.001..3000
    float highFreqRtRatio = 0.001f;   // 0.001..0.999
};

using EffectParams = std::variant<ChorusParams, CompressorParams, DistortionParams, EchoParams, FlangerParams,
                                  GargleParams, ParamEqParams, WavesReverbParams>;

struct EffectSetup {
    ClassicEffect kind;
    EffectParams params;
};

// The classic defaults of an effect.
EffectSetup defaultSetup(ClassicEffect kind);

// The parts of a parameter text: split at ";", a part enclosed in double quotes kept whole
// (without its quotes).
std::vector<std::string> splitParameterText(const std::string& text);

// The setup of an effect from its parameter text: chorus fills its seven fields and echo its
// five in record order, an empty part keeping the default; every other effect takes no
// parameters. nullopt when a part is not a number (decimal point or comma), an integer field is
// not whole, a value is outside its range, or there are more parts than fields.
std::optional<EffectSetup> setupFromText(ClassicEffect kind, const std::string& text);

// True when every field lies in its classic range.
bool validate(const EffectSetup& setup);

}  // namespace zorbel::audio
