#include "platform/os/atomic_replace.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/os/fault_hooks.hpp"
#include "platform/os/file_failure.hpp"
#include "platform/os/temporary_names.hpp"
#include "platform/os/unique_fd.hpp"
#include "platform/os/write_all.hpp"

namespace zorbel::os {

namespace fs = std::filesystem;

namespace {

std::atomic<int> gFolderSyncFailure{0};
std::atomic<bool> gNamedTemporaries{false};

constexpr int kNameAttempts = 16;

// Removes the named temporary file unless the rename took it.
class TemporaryPath {
public:
    TemporaryPath() = default;
    TemporaryPath(const TemporaryPath&) = delete;
    TemporaryPath& operator=(const TemporaryPath&) = delete;
    ~TemporaryPath() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    void set(fs::path path) { path_ = std::move(path); }
    const fs::path& get() const { return path_; }
    void renamed() { path_.clear(); }

private:
    fs::path path_;
};

// Links an anonymous file under `path`: through /proc (any user), else by descriptor (needs
// CAP_DAC_READ_SEARCH). Returns 0 or the errno of the failure.
int linkAnonymous(int fd, const fs::path& path) {
    char procPath[48];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, procPath, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    const int procError = errno;
    if (procError != ENOENT) return procError;
    return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0 ? 0 : errno;
}

// One replacement of one file; the steps in the order run() takes them.
class Replacement {
public:
    Replacement(const fs::path& target, const ReplaceOptions& options)
        : target_(target),
          folder_(target.parent_path().empty() ? fs::path(".") : target.parent_path()),
          name_(target.filename().string()),
          options_(options) {}

    void run(std::string_view content) {
        inspectTarget();
        removeAbandonedTemporaries(folder_, name_);
        TemporaryPath temporary;
        if (!writeAnonymous(content, temporary)) writeNamed(content, temporary);
        if (::rename(temporary.get().c_str(), target_.c_str()) != 0) fail(errno);
        temporary.renamed();
        syncFolder();
    }

private:
    [[noreturn]] void fail(int error) const { throw fileFailure(error, target_, options_.errorSource); }

    void inspectTarget() {
        if (::stat(target_.c_str(), &existing_) == 0) {
            exists_ = true;
            if (S_ISDIR(existing_.st_mode)) fail(EISDIR);
            // A device, pipe or socket is not a file to replace: the rename would put a plain
            // file in its place (saving to /dev/null would remove the device).
            if (!S_ISREG(existing_.st_mode)) {
                throw Error(err::kPathFileAccessError,
                            runtimeErrorText(err::kPathFileAccessError) + ": '" + target_.string() +
                                "' (not a regular file)",
                            options_.errorSource);
            }
            if (options_.keepStamps && (existing_.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
                throw Error(err::kPathFileAccessError,
                            runtimeErrorText(err::kPathFileAccessError) + ": '" + target_.string() + "' (read-only file)",
                            options_.errorSource);
            }
        } else if (errno != ENOENT) {
            fail(errno);
        }
    }

    // False when the file system has no anonymous files; the caller then writes a named one.
    bool writeAnonymous(std::string_view content, TemporaryPath& temporary) {
        if (gNamedTemporaries.load(std::memory_order_relaxed)) return false;
        UniqueFd fd(::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
        if (!fd) {
            if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return false;
            fail(errno);
        }
        fill(fd.get(), content);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const fs::path path = folder_ / temporaryName(name_);
            const int error = linkAnonymous(fd.get(), path);
            if (error == 0) {
                temporary.set(path);
                return true;
            }
            if (error == ENOENT) return false;  // neither /proc nor the capability to link by descriptor
            if (error != EEXIST) fail(error);
        }
        fail(EEXIST);
    }

    void writeNamed(std::string_view content, TemporaryPath& temporary) {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const fs::path path = folder_ / temporaryName(name_);
            UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
            if (!fd) {
                if (errno == EEXIST) continue;
                fail(errno);
            }
            temporary.set(path);
            fill(fd.get(), content);
            if (fd.close() != 0) fail(errno);
            return;
        }
        fail(EEXIST);
    }

    // Owner, permissions, content and stamps of the new file, flushed to disk.
    void fill(int fd, std::string_view content) const {
        if (exists_) {
            // Owner first: a change of owner clears set-id bits that the mode then restores.
            const bool ownedByOthers = existing_.st_uid != ::geteuid() || existing_.st_gid != ::getegid();
            if (ownedByOthers && ::fchown(fd, existing_.st_uid, existing_.st_gid) != 0) {
                // Without the privilege to give the file away it stays ours, as a new file would.
            }
            if (::fchmod(fd, existing_.st_mode & 07777) != 0) fail(errno);
        }
        if (const int error = writeAll(fd, content.data(), content.size())) fail(error);
        if (exists_ && options_.keepStamps) {
            const struct timespec times[2] = {existing_.st_atim, existing_.st_mtim};
            if (::futimens(fd, times) != 0) fail(errno);
        }
        if (::fsync(fd) != 0) fail(errno);
    }

    // The rename is durable only once the folder is on disk; a file system that cannot sync
    // folders (EINVAL) keeps its entries without it.
    void syncFolder() const {
        int error = gFolderSyncFailure.load(std::memory_order_relaxed);
        if (error == 0) {
            UniqueFd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!dir) {
                error = errno;
            } else if (::fsync(dir.get()) != 0 && errno != EINVAL) {
                error = errno;
            }
        }
        if (error == 0) return;
        throw NotDurableError(fileError(error).number(),
                              "The new content of '" + target_.string() +
                                  "' is in place but may not survive a power loss: its folder could not be synced (" +
                                  std::strerror(error) + "). Writing it again is harmless.",
                              options_.errorSource);
    }

    const fs::path target_;
    const fs::path folder_;
    const std::string name_;
    const ReplaceOptions& options_;
    bool exists_ = false;
    struct stat existing_ {};
};

}  // namespace

namespace fault_hooks {

void failFolderSyncWith(int errnoValue) { gFolderSyncFailure.store(errnoValue, std::memory_order_relaxed); }

void writeNamedTemporaries(bool named) { gNamedTemporaries.store(named, std::memory_order_relaxed); }

}  // namespace fault_hooks

void replaceFile(const fs::path& target, std::string_view content, const ReplaceOptions& options) {
    Replacement(target, options).run(content);
}

}  // namespace zorbel::os
