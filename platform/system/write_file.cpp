#include "platform/system/write_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/unique_fd.hpp"

namespace zorbel::system {

namespace {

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

WriteResult writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode) {
    os::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
    if (!fd) return WriteResult::NotOpened;
    if (::fchmod(fd.get(), mode) != 0) return WriteResult::WriteFailed;
    bool complete = writeAll(fd.get(), bytes);
    if (fd.close() != 0) complete = false;
    return complete ? WriteResult::Written : WriteResult::WriteFailed;
}

}  // namespace zorbel::system
