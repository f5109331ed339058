#pragma once
// Mixers: every mixer device of the machine, filled once when the collection is made.

#include "frame/keyed_collection.hpp"
#include "frame/object.hpp"
#include "mixer/mixer.hpp"

namespace zorbel::mixer {

class Mixers final : public Dispatchable<Mixers> {
public:
    static const ClassInfo& typeInfo();

    Mixers();

    Variant NewEnum() const;
    int32_t Count() const { return static_cast<int32_t>(mixers_.count()); }
    Ref<Mixer> Item(Variant& vntIndexKey) const { return objectAs<Mixer>(mixers_.item(vntIndexKey)); }

private:
    KeyedCollection mixers_;
};

}  // namespace zorbel::mixer
