#pragma once
// MixerDestinations: the destination lines of one mixer device. It is the one place where the
// tree opens a mixer handle, and it closes that handle when it ends.

#include "frame/object.hpp"
#include "mixer/child_list.hpp"
#include "mixer/mixer_destination.hpp"

namespace zorbel::mixer {

class MixerDestinations final : public Dispatchable<MixerDestinations> {
public:
    static const ClassInfo& typeInfo();

    ~MixerDestinations() override;

    int32_t MixerIndex = 0;
    int32_t hMixer = 0;

    void Refresh();
    int32_t Count() const { return destinations_.count(); }
    Ref<MixerDestination> Item(Variant& vntIndexKey) const { return destinations_.item(vntIndexKey); }
    Variant NewEnum() const { return destinations_.newEnum(); }

private:
    ChildList<MixerDestination> destinations_;
    bool ownsHandle_ = false;  // this object opened hMixer
};

}  // namespace zorbel::mixer
