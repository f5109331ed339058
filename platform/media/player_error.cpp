/*
 * Turns framework errors into player error numbers. A null error gives 0xC00DFF00 with empty text,
 * which falls among the control's own numbers.
 */
#include "platform/media/player_error.hpp"

#include <gst/gst.h>

namespace zorbel::media {
namespace {

uint32_t domainNumber(GQuark domain) {
    if (domain == GST_CORE_ERROR) return 1;
    if (domain == GST_LIBRARY_ERROR) return 2;
    if (domain == GST_RESOURCE_ERROR) return 3;
    if (domain == GST_STREAM_ERROR) return 4;
    return 15;
}

}  // namespace

PlayerError playerError(uint32_t number, std::string text) {
    return PlayerError{static_cast<int32_t>(number), std::move(text)};
}

PlayerError playerError(const GError* error) {
    if (!error) return playerError(kMediaErrorBase | 0xFF00u, "");
    // Only the low byte of the framework's code survives. Code 0x103 in the stream domain gives
    // 0xC00D0403.
    const uint32_t code = static_cast<uint32_t>(error->code) & 0xFFu;
    return playerError(kMediaErrorBase | domainNumber(error->domain) << 8 | code, error->message ? error->message : "");
}

}  // namespace zorbel::media
