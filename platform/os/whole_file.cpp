#include "platform/os/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/os/unique_fd.hpp"

namespace zorbel::os {

namespace {

WholeFile failed(WholeFile::Status status, int error = 0) {
    WholeFile result;
    result.status = status;
    result.error = error;
    return result;
}

WholeFile failedWithErrno() {
    const int error = errno;
    const bool missing = error == ENOENT || error == ENOTDIR;
    return failed(missing ? WholeFile::Status::Missing : WholeFile::Status::Failed, error);
}

constexpr size_t kGrowthStep = 64 * 1024;

}  // namespace

WholeFile readWholeFile(const std::filesystem::path& file, uint64_t maxBytes) {
    // O_NONBLOCK keeps the open of a named pipe from waiting for a writer; regular files ignore it.
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) return failedWithErrno();
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failedWithErrno();
    if (!S_ISREG(info.st_mode)) return failed(WholeFile::Status::NotRegularFile);
    const auto announced = static_cast<uint64_t>(info.st_size);
    if (announced > maxBytes) return failed(WholeFile::Status::TooLarge);

    WholeFile result;
    result.status = WholeFile::Status::Read;
    // One byte more than announced, so a file that grew since fstat is noticed by the first read.
    result.bytes.resize(static_cast<size_t>(announced) + 1);
    size_t have = 0;
    while (true) {
        if (have == result.bytes.size()) {
            if (have > maxBytes) return failed(WholeFile::Status::TooLarge);
            // At most one byte past the cap: enough to tell that the file is too large.
            const uint64_t growth = std::min<uint64_t>(kGrowthStep, maxBytes - have + 1);
            result.bytes.resize(have + static_cast<size_t>(growth));
        }
        const ssize_t n = ::read(fd.get(), result.bytes.data() + have, result.bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failedWithErrno();
        }
        if (n == 0) break;
        have += static_cast<size_t>(n);
    }
    if (have > maxBytes) return failed(WholeFile::Status::TooLarge);
    result.bytes.resize(have);
    return result;
}

}  // namespace zorbel::os
