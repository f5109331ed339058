/*
 * Fills the control collection of one line. Refresh asks the service for the line, then makes one
 * MixerControl per control and refreshes each. A negative LineIndex selects destination DestIndex
 * itself; otherwise LineIndex names a source line of that destination.
 */
#include "mixer/mixer_controls.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::mixer {

const ClassInfo& MixerControls::typeInfo() {
    using C = MixerControls;
    static const ClassInfo info = ClassBuilder<C>("MixerControls", &zorbelIdentity("MixerControls"))
                                      .stored("LineIndex", &C::LineIndex)
                                      .stored("DestIndex", &C::DestIndex)
                                      .stored("hMixer", &C::hMixer)
                                      .property("Count", &C::Count)
                                      .property("Item", &C::Item, {"vntIndexKey"})
                                      .asDefault()
                                      .property("NewEnum", &C::NewEnum)
                                      .asEnumerator()
                                      .method("Refresh", &C::Refresh)
                                      .build();
    return info;
}

void MixerControls::Refresh() {
    // Without a handle the previous collection stays as it was, still absent if no Refresh has
    // reached restart.
    if (hMixer == 0) return;
    const bool destinationLine = LineIndex < 0;
    mixerapi::MIXERLINEA line;
    line.cbStruct = sizeof line;
    line.dwDestination = static_cast<uint32_t>(DestIndex);
    line.dwSource = destinationLine ? 0 : static_cast<uint32_t>(LineIndex);
    const uint32_t query = destinationLine ? mixerapi::MIXER_GETLINEINFOF_DESTINATION : mixerapi::MIXER_GETLINEINFOF_SOURCE;
    if (mixerapi::mixerGetLineInfoA(static_cast<mixerapi::HMIXER>(hMixer), &line, query) != mixerapi::MMSYSERR_NOERROR)
        return;
    // The collection is replaced only after the line query succeeds, so a failed Refresh keeps the
    // old controls.
    controls_.restart();
    for (uint32_t i = 0; i < line.cControls; ++i) {
        auto control = makeRef<MixerControl>();
        control->Index = static_cast<int32_t>(i);
        control->LineID = static_cast<int32_t>(line.dwLineID);
        control->hMixer = hMixer;
        // Each control needs the line's counts before its own Refresh, which sizes its query
        // buffer from them.
        control->setLineCounts(line.cControls, line.cChannels);
        control->Refresh();
        controls_.append(control);
    }
}

}  // namespace zorbel::mixer
