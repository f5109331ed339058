/*
 * Loops ::write until the whole buffer is taken, stepping past each partial write and retrying
 * after EINTR.
 */
#include "platform/os/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace zorbel::os {

int writeAll(int fd, const void* data, size_t size) {
    const auto* next = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, next, size);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        // A write that accepts no byte and reports no error would otherwise loop forever, so it is
        // reported as ENOSPC.
        if (written == 0) return ENOSPC;
        next += written;
        size -= static_cast<size_t>(written);
    }
    return 0;
}

}  // namespace zorbel::os
