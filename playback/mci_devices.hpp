#pragma once
// MCIDevices: the media control device types of the machine, asked once when the collection is
// made ("sysinfo all quantity", then "sysinfo all name i"), each an MCIDevice keyed by its
// name. MCIDevice: one device name, which asks the device for its product text.

#include <string>

#include "frame/keyed_collection.hpp"
#include "frame/object.hpp"

namespace zorbel::playback {

class MCIDevice final : public Dispatchable<MCIDevice> {
public:
    static const ClassInfo& typeInfo();

    // "info <key> product"; "" when key is blank.
    std::string Description() const;

    std::string key;
};

class MCIDevices final : public Dispatchable<MCIDevices> {
public:
    static const ClassInfo& typeInfo();

    MCIDevices();

    Variant NewEnum() const;
    int32_t Count() const { return static_cast<int32_t>(devices_.count()); }
    Ref<MCIDevice> Item(Variant& vntIndexKey) const { return objectAs<MCIDevice>(devices_.item(vntIndexKey)); }

private:
    KeyedCollection devices_;
};

// The classic reading of a reply as a number: its leading number, rounded to 32 bits
// (run-time error 6 beyond them).
int32_t replyNumber(const std::string& reply);

}  // namespace zorbel::playback
