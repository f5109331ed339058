/*
 * Moves a file by renaming it, and when source and target lie on different file systems (EXDEV)
 * copies it instead. The copy goes into a hidden temporary file beside the target, gets the
 * source's permission bits, is flushed and is renamed onto the target, and only then is the source
 * removed. The replace flag holds on both paths: without it an existing target makes the move
 * fail, atomically where renameat2 knows RENAME_NOREPLACE and by a check beforehand otherwise.
 * TemporaryNeighbour unlinks its file on every early return until keep() is called.
 */
#include "platform/system/move_file.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/paths.hpp"
#include "platform/os/unique_fd.hpp"
#include "platform/os/write_all.hpp"

namespace zorbel::system {

namespace {

// lstat, so a symbolic link counts by itself, even one that points nowhere.
bool exists(const std::string& path) {
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0;
}

// rename(2), or without replace a rename that refuses an existing target. errno tells why it
// failed.
bool renameInto(const std::string& from, const std::string& to, bool replace) {
    if (replace) return ::rename(from.c_str(), to.c_str()) == 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS mean the flag or the call is unsupported; any other errno is a real refusal
    // and is left for the caller.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system cannot refuse atomically; check first.
    if (exists(to)) {
        // Set by hand so callers see the same errno as from the atomic refusal.
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// A file that is removed again unless kept.
class TemporaryNeighbour {
public:
    explicit TemporaryNeighbour(const std::string& target) {
        std::string folder = folderPart(target);
        // Staying in the target's folder keeps the final rename on one file system; when
        // folderPart gives "/data" and fileNamePart "app.bin", the pattern is
        // "/data/.app.bin.XXXXXX".
        path_ = (folder.empty() ? std::string(".") : folder) + "/." + fileNamePart(target) + ".XXXXXX";
        // mkostemp replaces the six X in place, so path_ then names the created file.
        fd_.reset(::mkostemp(path_.data(), O_CLOEXEC));
        // An empty path keeps the destructor from unlinking the bare pattern name.
        if (!fd_) path_.clear();
    }
    ~TemporaryNeighbour() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryNeighbour(const TemporaryNeighbour&) = delete;
    TemporaryNeighbour& operator=(const TemporaryNeighbour&) = delete;

    bool ok() const { return static_cast<bool>(fd_); }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    int close() { return fd_.close(); }
    // After the rename the path names the target, so it must no longer be unlinked.
    void keep() { path_.clear(); }

private:
    std::string path_;
    os::UniqueFd fd_;
};

bool copyContents(int from, int to) {
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (os::writeAll(to, buffer, static_cast<size_t>(got)) != 0) return false;
    }
}

void syncFolderOf(const std::string& path) {
    std::string folder = folderPart(path);
    os::UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened is skipped.
    if (fd) ::fsync(fd.get());
}

bool copyAcross(const std::string& source, const std::string& target, bool replace) {
    os::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info{};
    // Only regular files are copied; folders, devices and unreadable sources fail.
    if (!in || ::fstat(in.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Refuses early to spare the copy; renameInto checks again at the end.
    if (!replace && exists(target)) return false;
    TemporaryNeighbour copy(target);
    if (!copy.ok() || !copyContents(in.get(), copy.fd())) return false;
    ::fchmod(copy.fd(), info.st_mode & 07777);
    // Flushing before the rename means the target never names a file whose bytes may still be
    // missing; close can also report a delayed write error.
    if (::fsync(copy.fd()) != 0 || copy.close() != 0) return false;
    if (!renameInto(copy.path(), target, replace)) return false;
    copy.keep();
    syncFolderOf(target);
    ::unlink(source.c_str());
    return true;
}

}  // namespace

bool moveFile(const std::string& source, const std::string& target, bool replace) {
    // Empty paths or a missing source fail before anything is touched.
    if (source.empty() || target.empty() || !exists(source)) return false;
    if (renameInto(source, target, replace)) return true;
    // Only a cross-file-system refusal falls back to copying; other errno values stay as
    // renameInto left them.
    if (errno != EXDEV) return false;
    return copyAcross(source, target, replace);
}

}  // namespace zorbel::system
