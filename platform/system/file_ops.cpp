/*
 * Wraps POSIX stat, unlink and mkdir for the file commands. It offers file tests that exclude
 * folders, three deletions that differ in how they report failure, and folder creation that makes
 * each missing parent first. System errors become zorbel errors through fileError with the errno.
 */
#include "platform/system/file_ops.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "frame/error.hpp"
#include "platform/system/process_runner.hpp"

namespace zorbel::system {

namespace {

bool isFolder(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir of one level; EEXIST counts as success only when a folder is there.
void makeOneFolder(const std::string& path) {
    // The 0777 mode is narrowed by the process umask.
    if (::mkdir(path.c_str(), 0777) == 0) return;
    int error = errno;
    if (error == EEXIST && isFolder(path)) return;
    // EEXIST with a non-folder in the way is reported as ENOTDIR.
    throw fileError(error == EEXIST ? ENOTDIR : error, kSystemErrorSource);
}

}  // namespace

bool fileExists(const std::string& path) {
    struct stat info{};
    // stat follows links, so a link to a file counts as a file.
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void removeFile(const std::string& path) {
    // Every failure is ignored, including a missing file.
    if (!path.empty()) ::unlink(path.c_str());
}

void deleteFile(const std::string& path) {
    if (path.empty()) throw Error::runtime(err::kBadFileName, kSystemErrorSource);
    // A file that is already missing is no error.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw fileError(errno, kSystemErrorSource);
}

bool deleteFileWithReport(const std::string& path) {
    if (path.empty()) return false;
    // Other unlink failures give false rather than raising.
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

void createFolder(const std::string& path) {
    if (path.empty()) throw Error::runtime(err::kBadFileName, kSystemErrorSource);
    if (isFolder(path)) return;
    // Every prefix that ends before a "/" is a parent to make first.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        // This skips the empty segments of doubled slashes. For "/a/b/c", the search starts at
        // index 1 and makes "/a", then "/a/b", then "/a/b/c".
        if (path[slash - 1] == '/') continue;
        std::string parent = path.substr(0, slash);
        if (!isFolder(parent)) makeOneFolder(parent);
    }
    // With a trailing slash, the loop already made the final folder.
    if (path.back() != '/') makeOneFolder(path);
}

}  // namespace zorbel::system
