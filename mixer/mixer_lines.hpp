/*
 * Holds the source lines of destination DestIndex, filled by Refresh through a borrowed handle;
 * Count, Item and NewEnum all read that one list.
 */
#pragma once
// MixerLines: the source lines connected to one destination.

#include "frame/object.hpp"
#include "mixer/child_list.hpp"
#include "mixer/mixer_line.hpp"

namespace zorbel::mixer {

class MixerLines final : public Dispatchable<MixerLines> {
public:
    static const ClassInfo& typeInfo();

    int32_t DestIndex = 0;
    int32_t hMixer = 0;  // borrowed

    void Refresh();
    int32_t Count() const { return lines_.count(); }
    Ref<MixerLine> Item(Variant& vntIndexKey) const { return lines_.item(vntIndexKey); }
    Variant NewEnum() const { return lines_.newEnum(); }

private:
    ChildList<MixerLine> lines_;
};

}  // namespace zorbel::mixer
