#include "platform/system/memory_program.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>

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

bool writeAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

std::optional<InMemoryProgram> InMemoryProgram::create(std::string_view name, std::span<const uint8_t> bytes) {
    os::UniqueFd writable = newMemoryFile(std::string(name));
    if (!writable || !writeAll(writable.get(), bytes)) return std::nullopt;
    std::string self = "/proc/self/fd/" + std::to_string(writable.get());
    os::UniqueFd readOnly(::open(self.c_str(), O_RDONLY | O_CLOEXEC));
    if (!readOnly) return std::nullopt;
    return InMemoryProgram(std::move(readOnly));
}

std::string InMemoryProgram::path() const {
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd_.get());
}

}  // namespace zorbel::system
