/*
 * Keeps one file per published window in the runtime folder. Each is named "<pid>.<handle>.win"
 * and holds the class name, a NUL byte and the title, beside the process's "<pid>.sock". Entries
 * are written through a temporary file and a rename. Listing parses the names, then reads and
 * checks each file, and removing a dead process's files goes through that same listing.
 */
#include "platform/window/window_directory.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <string_view>

#include "platform/os/unique_fd.hpp"

namespace zorbel::window::detail {

namespace {

constexpr std::string_view kEntrySuffix = ".win";
constexpr size_t kMaxEntryBytes = 64 * 1024;

std::string entryName(pid_t process, WindowHandle window) {
    return std::to_string(process) + "." + std::to_string(window) + std::string(kEntrySuffix);
}

template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty text, trailing characters and out-of-range values all fail.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// "<pid>.<handle>.win" -> pid and handle.
std::optional<WindowEntry> parseEntryName(std::string_view name) {
    if (!name.ends_with(kEntrySuffix)) return std::nullopt;
    name.remove_suffix(kEntrySuffix.size());
    // The name is split at the first dot, so "4242.7.win" gives process 4242 and window 7. A
    // temporary ".4242.7.win.tmp" fails the suffix test.
    size_t dot = name.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    auto process = parseNumber<pid_t>(name.substr(0, dot));
    auto window = parseNumber<WindowHandle>(name.substr(dot + 1));
    if (!process || *process <= 0 || !window || *window == kNoWindow) return std::nullopt;
    WindowEntry entry;
    entry.process = *process;
    entry.window = *window;
    return entry;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // Retries after EINTR and continues after a partial write; a zero-byte write counts as
        // failure, so the loop cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool readEntryContent(int folderFd, const char* name, WindowEntry& entry) {
    // O_NONBLOCK keeps the open from hanging on a FIFO under an entry name; only a regular file of
    // this user of at most kMaxEntryBytes is read.
    os::UniqueFd fd(::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (info.st_uid != ::geteuid() || static_cast<uint64_t>(info.st_size) > kMaxEntryBytes) return false;
    std::string content(static_cast<size_t>(info.st_size), '\0');
    ssize_t n = ::pread(fd.get(), content.data(), content.size(), 0);
    // A short read, or content with no NUL, rejects the entry.
    if (n != static_cast<ssize_t>(content.size())) return false;
    size_t nul = content.find('\0');
    if (nul == std::string::npos) return false;
    entry.className = content.substr(0, nul);
    entry.title = content.substr(nul + 1);
    entry.publishedAt = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    return true;
}

}  // namespace

std::string socketName(pid_t process) { return std::to_string(process) + ".sock"; }

bool writeEntry(int folderFd, pid_t process, WindowHandle window, const std::string& className,
                const std::string& title) {
    const std::string name = entryName(process, window);
    const std::string temporary = "." + name + ".tmp";
    os::UniqueFd fd(::openat(folderFd, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) return false;
    std::string content = className;
    content += '\0';
    content += title;
    // A failing close counts as a failed write. The rename replaces an older entry of the same
    // name in one step, so readers see either the old file or the whole new one. On any failure
    // the temporary is deleted.
    bool written = writeAll(fd.get(), content) && fd.close() == 0;
    if (written && ::renameat(folderFd, temporary.c_str(), folderFd, name.c_str()) == 0) return true;
    ::unlinkat(folderFd, temporary.c_str(), 0);
    return false;
}

void removeEntry(int folderFd, pid_t process, WindowHandle window) {
    ::unlinkat(folderFd, entryName(process, window).c_str(), 0);
}

std::vector<WindowEntry> listEntries(int folderFd) {
    std::vector<WindowEntry> entries;
    // A separate descriptor for "." gives the stream its own reading position, apart from
    // folderFd, which the openat calls below still use.
    os::DirStream dir(os::UniqueFd(::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!dir) return entries;
    while (const dirent* item = ::readdir(dir.get())) {
        auto entry = parseEntryName(item->d_name);
        if (entry && readEntryContent(folderFd, item->d_name, *entry)) entries.push_back(std::move(*entry));
    }
    return entries;
}

void removeProcessFiles(int folderFd, pid_t process) {
    for (const WindowEntry& entry : listEntries(folderFd)) {
        if (entry.process == process) removeEntry(folderFd, process, entry.window);
    }
    ::unlinkat(folderFd, socketName(process).c_str(), 0);
}

// Signal 0 only probes. EPERM means the process exists under another user, so only ESRCH counts as
// gone.
bool processExists(pid_t process) { return ::kill(process, 0) == 0 || errno != ESRCH; }

}  // namespace zorbel::window::detail
