/*
 * Lists the destination lines of one mixer device, and opens the device itself when no handle was
 * given. Refresh opens mixer MixerIndex if hMixer is 0 and marks that handle as owned. It then
 * rebuilds the list with one refreshed MixerDestination per destination the device reports, and
 * every child borrows the same handle. The destructor closes the handle only when this object
 * opened it.
 */
#include "mixer/mixer_destinations.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::mixer {

const ClassInfo& MixerDestinations::typeInfo() {
    using C = MixerDestinations;
    static const ClassInfo info = ClassBuilder<C>("MixerDestinations", &zorbelIdentity("MixerDestinations"))
                                      .stored("MixerIndex", &C::MixerIndex)
                                      .stored("hMixer", &C::hMixer)
                                      .method("Refresh", &C::Refresh)
                                      .property("Count", &C::Count)
                                      .property("Item", &C::Item, {"vntIndexKey"})
                                      .asDefault()
                                      .property("NewEnum", &C::NewEnum)
                                      .asEnumerator()
                                      .build();
    return info;
}

MixerDestinations::~MixerDestinations() {
    // A handle the host set stays open; one this object opened is closed, whatever hMixer holds now.
    if (ownsHandle_ && hMixer != 0) mixerapi::mixerClose(static_cast<mixerapi::HMIXER>(hMixer));
    hMixer = 0;
}

void MixerDestinations::Refresh() {
    if (hMixer == 0) {
        mixerapi::HMIXER opened = 0;
        // If the device cannot be opened, Refresh returns at once: hMixer stays 0, ownsHandle_
        // stays false and the list keeps what it held.
        if (mixerapi::mixerOpen(&opened, static_cast<uint32_t>(MixerIndex), 0, 0, 0) != mixerapi::MMSYSERR_NOERROR) return;
        hMixer = static_cast<int32_t>(opened);
        ownsHandle_ = true;
    }
    // The list is restarted only once a usable handle exists, so a failed open leaves the earlier
    // entries in place.
    destinations_.restart();
    mixerapi::MIXERCAPSA caps;
    mixerapi::mixerGetDevCapsA(static_cast<uint32_t>(MixerIndex), &caps, sizeof caps);
    // cDestinations sets how many children are made; a value of 2 gives destinations with Index 0
    // and 1, both sharing this hMixer.
    for (uint32_t i = 0; i < caps.cDestinations; ++i) {
        auto destination = makeRef<MixerDestination>();
        destination->Index = static_cast<int32_t>(i);
        destination->hMixer = hMixer;
        destination->Refresh();
        destinations_.append(destination);
    }
}

}  // namespace zorbel::mixer
