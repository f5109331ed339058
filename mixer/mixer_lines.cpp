/*
 * Fills the source-line collection of one destination. Refresh asks the mixer about the
 * destination line to learn how many sources connect to it. It then makes one MixerLine per
 * connection, sets its source index, destination index and shared handle, and refreshes it before
 * appending it.
 */
#include "mixer/mixer_lines.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::mixer {

const ClassInfo& MixerLines::typeInfo() {
    using C = MixerLines;
    static const ClassInfo info = ClassBuilder<C>("MixerLines", &zorbelIdentity("MixerLines"))
                                      .stored("DestIndex", &C::DestIndex)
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

void MixerLines::Refresh() {
    // Without a handle there is nothing to ask, and the list keeps what it held.
    if (hMixer == 0) return;
    mixerapi::MIXERLINEA destination;
    destination.cbStruct = sizeof destination;
    destination.dwDestination = static_cast<uint32_t>(DestIndex);
    // A failed query also keeps the old list, since restart happens only once the count is known.
    if (mixerapi::mixerGetLineInfoA(static_cast<mixerapi::HMIXER>(hMixer), &destination,
                                    mixerapi::MIXER_GETLINEINFOF_DESTINATION) != mixerapi::MMSYSERR_NOERROR)
        return;
    lines_.restart();
    // A cConnections of 3 gives lines with Index 0, 1 and 2.
    for (uint32_t i = 0; i < destination.cConnections; ++i) {
        auto line = makeRef<MixerLine>();
        line->Index = static_cast<int32_t>(i);
        line->DestIndex = DestIndex;
        line->hMixer = hMixer;
        line->Refresh();
        lines_.append(line);
    }
}

}  // namespace zorbel::mixer
