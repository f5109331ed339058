#pragma once
// The fuzz input as a file that readers open by name: an in-memory file, reachable through
// /proc/self/fd while this object lives and gone with it.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/unique_fd.hpp"
#include "platform/os/write_all.hpp"

namespace zorbel::fuzz {

class MemoryFile {
public:
    MemoryFile(const char* name, const uint8_t* data, size_t size) : fd_(memfd_create(name, MFD_CLOEXEC)) {
        if (fd_ && os::writeAll(fd_.get(), data, size) == 0) path_ = "/proc/self/fd/" + std::to_string(fd_.get());
    }

    // Empty when the file could not be made or filled.
    const std::string& path() const { return path_; }

private:
    os::UniqueFd fd_;
    std::string path_;
};

}  // namespace zorbel::fuzz
