#include "platform/media/gst_handles.hpp"

#include <mutex>

namespace zorbel::media {

void ensureGstreamer() {
    static std::once_flag started;
    std::call_once(started, [] { gst_init(nullptr, nullptr); });
}

}  // namespace zorbel::media
