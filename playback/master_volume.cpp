/*
 * Finds a mixer's master volume by walking its destinations and, for each speakers destination,
 * its controls, keeping the first volume control of each. get and set then work only through those
 * kept controls, on the master channel. selectMixer rewraps a failed mixer lookup in the module's
 * own selection error, keeping the lookup's description.
 */
#include "playback/master_volume.hpp"

#include "mixer/mixer_controls.hpp"
#include "mixer/mixer_destination.hpp"
#include "mixer/mixers.hpp"

namespace zorbel::playback {
namespace {

constexpr int32_t kSelectMixerError = static_cast<int32_t>(0x8004221Fu);
constexpr int32_t kMasterChannel = 1;

// Walks the controls with 1-based long Variant indexes and returns the first whose type is the
// volume type, or null when none matches; later volume controls of the same destination are
// ignored.
Ref<mixer::MixerControl> firstVolumeControl(mixer::MixerDestination& destination) {
    Ref<mixer::MixerControls> controls = destination.MControls();
    for (int32_t i = 1; i <= controls->Count(); ++i) {
        Variant index = Variant::longValue(i);
        Ref<mixer::MixerControl> control = controls->Item(index);
        if (control->ControlType() == kVolumeControlType) return control;
    }
    return nullptr;
}

}  // namespace

// The destinations collection is kept as a member so the mixer handle behind the controls stays
// open. A speakers destination without a volume control adds nothing, so found() can be false even
// when speakers exist.
MasterVolume::MasterVolume(mixer::Mixer& mixer) : destinations_(mixer.Destinations()) {
    for (int32_t i = 1; i <= destinations_->Count(); ++i) {
        Variant index = Variant::longValue(i);
        Ref<mixer::MixerDestination> destination = destinations_->Item(index);
        if (destination->ComponentType() != kSpeakersComponentType) continue;
        if (Ref<mixer::MixerControl> control = firstVolumeControl(*destination)) controls_.push_back(control);
    }
}

// With two speakers destinations, the control pushed last, from the later destination, is the one
// read.
int32_t MasterVolume::get() const { return controls_.empty() ? 0 : controls_.back()->GetChannelValue(kMasterChannel); }

void MasterVolume::set(int32_t value) const {
    // Writes the same value to each kept control; with none kept, nothing happens.
    for (const Ref<mixer::MixerControl>& control : controls_) control->SetChannelValue(kMasterChannel, value);
}

Ref<mixer::Mixer> selectMixer(int32_t mixerIndex) {
    auto mixers = makeRef<mixer::Mixers>();
    try {
        Variant index = Variant::longValue(mixerIndex);
        return mixers->Item(index);
    } catch (const Error& e) {
        throw Error(kSelectMixerError, "Error selecting mixer - " + e.description());
    }
}

}  // namespace zorbel::playback
