#pragma once
// MixerControls: the controls of one line (a destination when LineIndex is negative, else the
// source line LineIndex of destination DestIndex).

#include "frame/object.hpp"
#include "mixer/child_list.hpp"
#include "mixer/mixer_control.hpp"

namespace zorbel::mixer {

class MixerControls final : public Dispatchable<MixerControls> {
public:
    static const ClassInfo& typeInfo();

    int32_t LineIndex = 0;
    int32_t DestIndex = 0;
    int32_t hMixer = 0;  // borrowed

    int32_t Count() const { return controls_.count(); }
    Ref<MixerControl> Item(Variant& vntIndexKey) const { return controls_.item(vntIndexKey); }
    Variant NewEnum() const { return controls_.newEnum(); }
    void Refresh();

private:
    ChildList<MixerControl> controls_;
};

}  // namespace zorbel::mixer
