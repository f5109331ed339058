#pragma once
// The child collection of MixerDestinations, MixerLines and MixerControls: absent until the
// first Refresh that gets as far as building it, and then Count, Item and NewEnum; while it is
// absent they raise error 91 (object not set).

#include <optional>

#include "frame/enumerator.hpp"
#include "frame/error.hpp"
#include "frame/keyed_collection.hpp"
#include "frame/object.hpp"

namespace zorbel::mixer {

template <class Child>
class ChildList {
public:
    // Starts a new, empty collection in place of the old one.
    void restart() { items_.emplace(); }
    void append(const Ref<Child>& child) { items_->add(toVariant(child)); }

    int32_t count() const { return static_cast<int32_t>(built().count()); }
    Ref<Child> item(const Variant& indexKey) const { return objectAs<Child>(built().item(indexKey)); }
    Variant newEnum() const { return makeEnumerator(built().items()); }

private:
    const KeyedCollection& built() const {
        if (!items_) throw Error::runtime(err::kObjectNotSet);
        return *items_;
    }

    std::optional<KeyedCollection> items_;
};

}  // namespace zorbel::mixer
