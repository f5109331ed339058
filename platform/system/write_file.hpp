#pragma once
// Writing a block of bytes as a whole file, for files that are written once and then used
// (installed components, programs about to run).

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace zorbel::system {

enum class WriteResult {
    Written,     // every byte is in the file and it is closed
    NotOpened,   // the file could not be created or opened for writing; nothing was written
    WriteFailed, // opened, but a write or the close failed (disk full, ...); the file is partial
};

enum class Creation {
    CreateOrTruncate,  // a file that exists is truncated (such as a temporary file made beforehand)
    CreateNew,         // a name that exists already fails with NotOpened
};

// Writes all bytes to the file and gives it exactly the given permissions. A symbolic link at
// the path is never followed (NotOpened), so a link planted in a shared folder cannot redirect
// the write.
WriteResult writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode,
                           Creation creation = Creation::CreateOrTruncate);

}  // namespace zorbel::system
