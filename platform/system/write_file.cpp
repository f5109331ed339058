/*
 * Writes a byte block as a whole file with exactly the given permission bits, refusing a symbolic
 * link at the path through O_NOFOLLOW.
 */
#include "platform/system/write_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/unique_fd.hpp"
#include "platform/os/write_all.hpp"

namespace zorbel::system {

WriteResult writeWholeFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode, Creation creation) {
    // CreateNew adds O_EXCL, so an existing file gives NotOpened; otherwise an existing file is
    // emptied.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (creation == Creation::CreateNew ? O_EXCL : O_TRUNC);
    os::UniqueFd fd(::open(path.c_str(), flags, mode));
    if (!fd) return WriteResult::NotOpened;
    // open applies the mode only to a new file and through the umask, so it is set again here.
    if (::fchmod(fd.get(), mode) != 0) return WriteResult::WriteFailed;
    bool complete = os::writeAll(fd.get(), bytes.data(), bytes.size()) == 0;
    // close can report a write error, so it counts toward success.
    if (fd.close() != 0) complete = false;
    return complete ? WriteResult::Written : WriteResult::WriteFailed;
}

}  // namespace zorbel::system
