/*
 * Lists the machine's media control devices for hosts. MCIDevices asks for the device count and
 * then each name once, at construction, and stores each name in an MCIDevice keyed by that name;
 * Item, Count and NewEnum only read that stored list. An MCIDevice sends a product query for its
 * key each time Description is read.
 */
#include "playback/mci_devices.hpp"

#include "frame/class_builder.hpp"
#include "frame/enumerator.hpp"
#include "frame/text.hpp"
#include "frame/variant.hpp"
#include "platform/mci/reply_buffer.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::playback {

const ClassInfo& MCIDevice::typeInfo() {
    using C = MCIDevice;
    // Built on the first call and shared by every instance afterwards; key is a stored field,
    // Description a read-only property computed on each read.
    static const ClassInfo info = ClassBuilder<C>("MCIDevice", &zorbelIdentity("MCIDevice"))
                                      .stored("key", &C::key)
                                      .property("Description", &C::Description)
                                      .build();
    return info;
}

std::string MCIDevice::Description() const {
    // A blank or whitespace-only key sends no query and answers "".
    if (text::trim(key).empty()) return "";
    mci::ErrorNumber error = 0;  // not examined, as the classic class does not
    return mci::sendWithReplyBuffer("info " + key + " product", error);
}

const ClassInfo& MCIDevices::typeInfo() {
    using C = MCIDevices;
    static const ClassInfo info = ClassBuilder<C>("MCIDevices", &zorbelIdentity("MCIDevices"))
                                      .property("Item", &C::Item, {"vntIndexKey"})
                                      .asDefault()
                                      .property("Count", &C::Count)
                                      .property("NewEnum", &C::NewEnum)
                                      .asEnumerator()
                                      .build();
    return info;
}

MCIDevices::MCIDevices() {
    mci::ErrorNumber error = 0;
    // A count of 0 or less skips the loop and leaves the collection empty.
    const int32_t count = replyNumber(mci::sendWithReplyBuffer("sysinfo all quantity", error));
    for (int32_t i = 1; i <= count; ++i) {
        auto device = makeRef<MCIDevice>();
        // Each name is asked for by its 1-based position; the same error variable is reused and
        // never checked.
        device->key = mci::sendWithReplyBuffer("sysinfo all name " + std::to_string(i), error);
        // The device name is the key, so Item can be given a name as well as a position.
        devices_.add(toVariant(device), device->key);
    }
}

Variant MCIDevices::NewEnum() const { return makeEnumerator(devices_.items()); }

// Only the reply's leading number is read, so a reply of "12 devices" gives 12.
int32_t replyNumber(const std::string& reply) { return convert::toLong(text::leadingNumber(reply)); }

}  // namespace zorbel::playback
