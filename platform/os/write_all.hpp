#pragma once
// Writing a whole buffer to a descriptor: ::write may take only part of it, or be interrupted
// by a signal before writing anything.

#include <cstddef>

namespace zorbel::os {

// Writes every byte, resuming after short writes and EINTR. Returns 0 when all is written,
// else the errno of the failing write (ENOSPC when a write takes no byte).
int writeAll(int fd, const void* data, size_t size);

}  // namespace zorbel::os
