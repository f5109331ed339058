/*
 * Finds the folder that holds published windows below the registry root, and makes it on request.
 * A descriptor is handed out only when the opened folder passes the ownership and permission
 * check.
 */
#include "platform/window/runtime_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/registry/registry.hpp"

namespace zorbel::window::detail {

namespace {

namespace fs = std::filesystem;

bool makeFolder(const fs::path& folder) {
    // An existing folder counts as made; whether it may be used is decided later, by isTrusted on
    // the opened descriptor.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool isTrusted(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

fs::path runtimeFolderPath() {
    try {
        // Any failure to find the root yields an empty path, which openRuntimeFolder reports as
        // nullopt.
        return registry::rootFolder() / "run" / "windows";
    } catch (...) {
        return {};
    }
}

}  // namespace

std::optional<os::UniqueFd> openRuntimeFolder(bool create) {
    const fs::path folder = runtimeFolderPath();
    if (folder.empty()) return std::nullopt;
    if (create) {
        std::error_code ignored;
        fs::create_directories(folder.parent_path().parent_path(), ignored);
        if (!makeFolder(folder.parent_path()) || !makeFolder(folder)) return std::nullopt;
    }
    // O_NOFOLLOW refuses a symbolic link standing in place of the folder itself.
    os::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd || !isTrusted(fd.get())) return std::nullopt;
    return fd;
}

std::string pathInFolder(int folderFd, std::string_view name) {
    // The path goes through the open descriptor: descriptor 7 and "4242.sock" give
    // "/proc/self/fd/7/4242.sock".
    return "/proc/self/fd/" + std::to_string(folderFd) + "/" + std::string(name);
}

}  // namespace zorbel::window::detail
