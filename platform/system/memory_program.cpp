#include "platform/system/memory_program.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/write_all.hpp"

namespace zorbel::system {

namespace {

#ifndef MFD_EXEC
#define MFD_EXEC 0x0010U
#endif

// Asks for an executable in-memory file explicitly where the kernel knows the flag (systems
// may make such files non-executable by default), and without it on older kernels.
os::UniqueFd newMemoryFile(const std::string& name) {
    int fd = memfd_create(name.c_str(), MFD_CLOEXEC | MFD_EXEC);
    if (fd < 0 && errno == EINVAL) fd = memfd_create(name.c_str(), MFD_CLOEXEC);
    return os::UniqueFd(fd);
}

}  // namespace

std::optional<InMemoryProgram> InMemoryProgram::create(std::string_view name, std::span<const uint8_t> bytes) {
    os::UniqueFd writable = newMemoryFile(std::string(name));
    if (!writable || os::writeAll(writable.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
    std::string self = "/proc/self/fd/" + std::to_string(writable.get());
    os::UniqueFd readOnly(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
    if (!readOnly) return std::nullopt;
    return InMemoryProgram(std::move(readOnly));
}

std::string InMemoryProgram::path() const {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_.get());
}

}  // namespace zorbel::system
