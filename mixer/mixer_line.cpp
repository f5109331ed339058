/*
 * Builds the scripting class of one source line and its controls getter. typeInfo publishes Index,
 * hMixer and DestIndex as stored fields, beside Refresh and the LineObject properties. Unlike the
 * destination class, it has no Lines or LinesCount. MControls makes a new MixerControls on every
 * call, names the line by its source index and destination index, and refreshes it before
 * returning it.
 */
#include "mixer/mixer_line.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "mixer/mixer_controls.hpp"

namespace zorbel::mixer {

const ClassInfo& MixerLine::typeInfo() {
    using C = MixerLine;
    using L = LineObject<MixerLine>;
    // Built once, on the first call, and shared by every later caller.
    static const ClassInfo info = ClassBuilder<C>("MixerLine", &zorbelIdentity("MixerLine"))
                                      .stored("Index", &C::Index)
                                      .stored("hMixer", &C::hMixer)
                                      .stored("DestIndex", &C::DestIndex)
                                      .method("Refresh", &C::Refresh)
                                      .property("LineID", &L::LineID)
                                      .property("LineFlags", &L::LineFlags)
                                      .property("UserData", &L::UserData)
                                      .property("ComponentType", &L::ComponentType)
                                      .property("Channels", &L::Channels)
                                      .property("ControlsCount", &L::ControlsCount)
                                      .property("ShortName", &L::ShortName)
                                      .property("Name", &L::Name)
                                      .property("MediaType", &L::MediaType)
                                      .property("MediaDeviceID", &L::MediaDeviceID)
                                      .property("MediaManufacturerID", &L::MediaManufacturerID)
                                      .property("MediaProductID", &L::MediaProductID)
                                      .property("MediaDriverVersion", &L::MediaDriverVersion)
                                      .property("MediaProductName", &L::MediaProductName)
                                      .property("MControls", &C::MControls)
                                      .build();
    return info;
}

Ref<MixerControls> MixerLine::MControls() {
    auto controls = makeRef<MixerControls>();
    controls->hMixer = hMixer;
    // A source index of 0 or more, unlike the -1 a destination passes, makes MixerControls stand
    // for this source line within DestIndex.
    controls->LineIndex = Index;
    controls->DestIndex = DestIndex;
    // Refresh runs only after hMixer, LineIndex and DestIndex are all set.
    controls->Refresh();
    return controls;
}

}  // namespace zorbel::mixer
