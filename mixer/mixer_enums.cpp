/*
 * Holds the enumeration tables that the scripting layer publishes for the mixer classes, and maps
 * a control type to its class. Each Info function builds its EnumInfo once, in a function-local
 * static, and returns that same object on later calls. kControlTypes is the single table behind
 * both the MixerControlTypes enumeration and controlClassOf, so a control type and its class are
 * defined in one place.
 */
#include "mixer/mixer_enums.hpp"

namespace zorbel::mixer {

namespace {

// Values with the top bit set, such as 0x80000000, come out negative, because the enumeration
// members are 32-bit signed.
constexpr int32_t s32(uint32_t value) { return static_cast<int32_t>(value); }

// One control type: its published member name, its value, and the value of the class it belongs
// to.
struct TypeEntry {
    const char* name;
    uint32_t type;
    uint32_t controlClass;
};

// In every entry the class equals the type's top four bits (0x21010000 gives 0x20000000), yet
// controlClassOf reads the class from the entry and never masks the bits. The MixerControlTypes
// members follow the order of this table.
constexpr TypeEntry kControlTypes[] = {
    {"mctCustom", 0x00000000u, 0x00000000u},
    {"mctBooleanMeter", 0x10010000u, 0x10000000u},
    {"mctSignedMeter", 0x10020000u, 0x10000000u},
    {"mctPeakMeter", 0x10020001u, 0x10000000u},
    {"mctUnsignedMeter", 0x10030000u, 0x10000000u},
    {"mctBoolean", 0x20010000u, 0x20000000u},
    {"mctOnOff", 0x20010001u, 0x20000000u},
    {"mctMute", 0x20010002u, 0x20000000u},
    {"mctMono", 0x20010003u, 0x20000000u},
    {"mctLoudness", 0x20010004u, 0x20000000u},
    {"mctStereoEnh", 0x20010005u, 0x20000000u},
    {"mctButton", 0x21010000u, 0x20000000u},
    {"mctSigned", 0x30020000u, 0x30000000u},
    {"mctUnsigned", 0x30030000u, 0x30000000u},
    {"mctDecibels", 0x30040000u, 0x30000000u},
    {"mctPercent", 0x30050000u, 0x30000000u},
    {"mctSlider", 0x40020000u, 0x40000000u},
    {"mctPan", 0x40020001u, 0x40000000u},
    {"mctQSoundPan", 0x40020002u, 0x40000000u},
    {"mctFader", 0x50030000u, 0x50000000u},
    {"mctVolume", 0x50030001u, 0x50000000u},
    {"mctBass", 0x50030002u, 0x50000000u},
    {"mctTreble", 0x50030003u, 0x50000000u},
    {"mctEqualizer", 0x50030004u, 0x50000000u},
    {"mctMicroTime", 0x60030000u, 0x60000000u},
    {"mctMilliTime", 0x61030000u, 0x60000000u},
    {"mctSingleSelect", 0x70010000u, 0x70000000u},
    {"mctMux", 0x70010001u, 0x70000000u},
    {"mctMultipleSelect", 0x71010000u, 0x70000000u},
    {"mctMixer", 0x71010001u, 0x70000000u},
};

}  // namespace

const EnumInfo& mixerLineFlagsInfo() {
    static const EnumInfo info{"MixerLineFlags",
                               {{"mlfActive", 1}, {"mlfDiconnscted", 32768}, {"mlfSource", s32(0x80000000u)}}};
    return info;
}

const EnumInfo& mixerComponentTypesInfo() {
    static const EnumInfo info{"MixerComponentTypes",
                               {{"mctDestinationUndefined", 0}, {"mctDestinationDigital", 1},
                                {"mctDestinationLine", 2}, {"mctDestinationMonitor", 3},
                                {"mctDestinationSpeakers", 4}, {"mctDestinationHeadphones", 5},
                                {"mctDestinationTelephone", 6}, {"mctDestinationWaveIn", 7},
                                {"mctDestinationVoiceIn", 8}, {"mctSourceUndefined", 4096},
                                {"mctSourceDigital", 4097}, {"mctSourceLine", 4098},
                                {"mctSourceMic", 4099}, {"mctSourceSynth", 4100},
                                {"mctSourceCD", 4101}, {"mctSourceTelephone", 4102},
                                {"mctSourcePCSpeaker", 4103}, {"mctSourceWaveOut", 4104},
                                {"mctSourceAux", 4105}, {"mctSourceAnalog", 4106}}};
    return info;
}

const EnumInfo& targetMediaTypesInfo() {
    static const EnumInfo info{"TargetMediaTypes",
                               {{"tmtUndefined", 0}, {"tmtWaveOut", 1}, {"tmtWaveIn", 2}, {"tmtMIDIOUT", 3},
                                {"tmtMIDIIN", 4}, {"tmtAux", 5}}};
    return info;
}

const EnumInfo& mixerControlClassesInfo() {
    static const EnumInfo info{"MixerControlClasses",
                               {{"mccCustom", 0}, {"mccMeter", 0x10000000}, {"mccSwitch", 0x20000000},
                                {"mccNumber", 0x30000000}, {"mccSlider", 0x40000000}, {"mccFader", 0x50000000},
                                {"mccTime", 0x60000000}, {"mccList", 0x70000000}}};
    return info;
}

const EnumInfo& mixerControlFlagsInfo() {
    static const EnumInfo info{"MixerControlFlags",
                               {{"mcfUniform", 1}, {"mcfMultipleSettings", 2}, {"mcfDisabled", s32(0x80000000u)}}};
    return info;
}

const EnumInfo& mixerControlTypesInfo() {
    // An immediately invoked lambda fills the members from kControlTypes, in table order, once on
    // the first call.
    static const EnumInfo info = [] {
        EnumInfo e{"MixerControlTypes", {}};
        for (const TypeEntry& entry : kControlTypes) e.members.emplace_back(entry.name, s32(entry.type));
        return e;
    }();
    return info;
}

// A linear scan for an exact match. 0x50030001 (mctVolume) gives 0x50000000, while 0x50030009,
// which has no entry, falls through to mccCustom.
int32_t controlClassOf(int32_t controlType) {
    for (const TypeEntry& entry : kControlTypes) {
        if (s32(entry.type) == controlType) return s32(entry.controlClass);
    }
    // mctCustom (0) also maps to mccCustom, so the result alone does not tell an unknown type from
    // a custom one.
    return mccCustom;
}

}  // namespace zorbel::mixer
