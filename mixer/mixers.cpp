/*
 * Lists every mixer device once, when the collection is constructed. The constructor makes one
 * refreshed Mixer per device index the system reports and stores it in a keyed collection. Count,
 * Item and NewEnum all read that collection, and nothing here fills it again.
 */
#include "mixer/mixers.hpp"

#include "frame/class_builder.hpp"
#include "frame/enumerator.hpp"
#include "resources/zorbel_classes.hpp"
#include "platform/mixer/mixer_api.hpp"

namespace zorbel::mixer {

const ClassInfo& Mixers::typeInfo() {
    using C = Mixers;
    static const ClassInfo info = ClassBuilder<C>("Mixers", &zorbelIdentity("Mixers"))
                                      .property("NewEnum", &C::NewEnum)
                                      .asEnumerator()
                                      .property("Count", &C::Count)
                                      .asDefault()
                                      .property("Item", &C::Item, {"vntIndexKey"})
                                      .build();
    return info;
}

Mixers::Mixers() {
    const uint32_t count = mixerapi::mixerGetNumDevs();
    for (uint32_t i = 0; i < count; ++i) {
        auto mixer = makeRef<Mixer>();
        mixer->Index = static_cast<int32_t>(i);
        mixer->Refresh();
        // Each Mixer is stored as a Variant; Item turns it back into a Mixer with objectAs.
        mixers_.add(toVariant(mixer));
    }
}

Variant Mixers::NewEnum() const { return makeEnumerator(mixers_.items()); }

}  // namespace zorbel::mixer
