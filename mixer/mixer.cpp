/*
 * Exposes one mixer device chosen by Index. Refresh copies the device's capabilities into caps_,
 * and the getters only read that copy, so they show whatever caps_ held until a Refresh succeeds.
 * Destinations builds a fresh collection for the same Index on each call. OpenMixer and CloseMixer
 * pass a raw handle to the host, which decides when to close it.
 */
#include "mixer/mixer.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "mixer/mixer_destinations.hpp"
#include "mixer/record_text.hpp"

namespace zorbel::mixer {

const ClassInfo& Mixer::typeInfo() {
    using C = Mixer;
    // Built once on the first call; Index is a stored field that the host sets directly before
    // calling Refresh, Destinations or OpenMixer.
    static const ClassInfo info = ClassBuilder<C>("Mixer", &zorbelIdentity("Mixer"))
                                      .stored("Index", &C::Index)
                                      .method("Refresh", &C::Refresh)
                                      .property("Destinations", &C::Destinations)
                                      .method("OpenMixer", &C::OpenMixer)
                                      .method("CloseMixer", &C::CloseMixer, {"hMixer"})
                                      .property("ManufacturerID", &C::ManufacturerID)
                                      .property("ProductID", &C::ProductID)
                                      .property("DriverVersion", &C::DriverVersion)
                                      .property("ProductName", &C::ProductName)
                                      .property("SupportFlags", &C::SupportFlags)
                                      .property("DestinationsCount", &C::DestinationsCount)
                                      .build();
    return info;
}

// The result is not examined: a failed call leaves the record as it was.
void Mixer::Refresh() { mixerapi::mixerGetDevCapsA(static_cast<uint32_t>(Index), &caps_, sizeof caps_); }

// Each call returns a new, already refreshed MixerDestinations for the current Index; collections
// returned earlier are not updated.
Ref<MixerDestinations> Mixer::Destinations() {
    auto destinations = makeRef<MixerDestinations>();
    destinations->MixerIndex = Index;
    destinations->Refresh();
    return destinations;
}

int32_t Mixer::OpenMixer() {
    mixerapi::HMIXER handle = 0;
    // A failed open returns 0 rather than raising; the line and control objects treat an hMixer of
    // 0 as no handle and skip their queries.
    if (mixerapi::mixerOpen(&handle, static_cast<uint32_t>(Index), 0, 0, 0) != mixerapi::MMSYSERR_NOERROR) return 0;
    return static_cast<int32_t>(handle);
}

void Mixer::CloseMixer(int32_t hMixer) { mixerapi::mixerClose(static_cast<mixerapi::HMIXER>(hMixer)); }

int32_t Mixer::ManufacturerID() const { return widened(caps_.wMid); }
int32_t Mixer::ProductID() const { return widened(caps_.wPid); }
std::string Mixer::DriverVersion() const { return std::to_string(raw(caps_.vDriverVersion)); }
std::string Mixer::ProductName() const { return fieldText(caps_.szPname); }
int32_t Mixer::SupportFlags() const { return raw(caps_.fdwSupport); }
int32_t Mixer::DestinationsCount() const { return raw(caps_.cDestinations); }

}  // namespace zorbel::mixer
