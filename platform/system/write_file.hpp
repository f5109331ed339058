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

// Creates or truncates the file, gives it exactly the given permissions (also when it existed,
// such as a temporary file made empty beforehand) and writes all bytes.
WriteResult writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode);

}  // namespace zorbel::system
