/*
 * Builds the scripting class of one destination line and makes its two child collections. typeInfo
 * publishes Index and hMixer as stored fields, beside Refresh, the Lines and MControls getters,
 * and the line properties that come from LineObject. Lines and MControls build a new collection on
 * every call. Each gets this destination's index and its borrowed mixer handle and is refreshed
 * before it is returned, so every read shows the device as it is at that moment.
 */
#include "mixer/mixer_destination.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "mixer/mixer_controls.hpp"
#include "mixer/mixer_lines.hpp"

namespace zorbel::mixer {

const ClassInfo& MixerDestination::typeInfo() {
    using C = MixerDestination;
    using L = LineObject<MixerDestination>;
    // The ClassInfo is built once, on the first call, as a function-local static; later calls
    // return that same object.
    static const ClassInfo info = ClassBuilder<C>("MixerDestination", &zorbelIdentity("MixerDestination"))
                                      .stored("Index", &C::Index)
                                      .stored("hMixer", &C::hMixer)
                                      .method("Refresh", &C::Refresh)
                                      .property("Lines", &C::Lines)
                                      .property("MControls", &C::MControls)
                                      .property("LineID", &L::LineID)
                                      .property("LineFlags", &L::LineFlags)
                                      .property("UserData", &L::UserData)
                                      .property("ComponentType", &L::ComponentType)
                                      .property("Channels", &L::Channels)
                                      .property("LinesCount", &L::LinesCount)
                                      .property("ControlsCount", &L::ControlsCount)
                                      .property("ShortName", &L::ShortName)
                                      .property("Name", &L::Name)
                                      .property("MediaType", &L::MediaType)
                                      .property("MediaDeviceID", &L::MediaDeviceID)
                                      .property("MediaManufacturerID", &L::MediaManufacturerID)
                                      .property("MediaProductID", &L::MediaProductID)
                                      .property("MediaDriverVersion", &L::MediaDriverVersion)
                                      .property("MediaProductName", &L::MediaProductName)
                                      .build();
    return info;
}

Ref<MixerLines> MixerDestination::Lines() {
    auto lines = makeRef<MixerLines>();
    lines->DestIndex = Index;
    lines->hMixer = hMixer;
    // Refresh reads DestIndex and hMixer, so it runs only after both are set; the caller gets a
    // list that is already filled.
    lines->Refresh();
    return lines;
}

Ref<MixerControls> MixerDestination::MControls() {
    auto controls = makeRef<MixerControls>();
    controls->hMixer = hMixer;
    controls->LineIndex = -1;  // the destination line itself
    controls->DestIndex = Index;
    // As in Lines, Refresh comes last, once hMixer, LineIndex and DestIndex are all in place.
    controls->Refresh();
    return controls;
}

}  // namespace zorbel::mixer
