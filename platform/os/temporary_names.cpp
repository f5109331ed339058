#include "platform/os/temporary_names.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "platform/os/unique_fd.hpp"

namespace zorbel::os {

namespace {

constexpr size_t kKeptNameBytes = 200;  // leaves room for the suffix within NAME_MAX (255)

// The writer's process id of a temporary name that starts with `prefix`; 0 when there is none.
pid_t writerOf(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return 0;
    const std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() || *end != '-') return 0;
    return pid > 0 ? pid : 0;
}

bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

std::string temporaryPrefix(std::string_view fileName) {
    return "." + std::string(fileName.substr(0, kKeptNameBytes)) + ".tmp-";
}

std::string temporaryName(std::string_view fileName) {
    static std::atomic<uint32_t> serial{0};
    // The clock keeps names apart when a process id is reused after a writer died.
    const auto clock = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%d-%llx%x", static_cast<int>(::getpid()), clock & 0xFFFFFFFFFFull,
                  static_cast<unsigned>(serial.fetch_add(1, std::memory_order_relaxed)));
    return temporaryPrefix(fileName) + suffix;
}

void removeAbandonedTemporaries(const std::filesystem::path& folder, std::string_view fileName) {
    DirStream dir(UniqueFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    if (!dir) return;
    const std::string prefix = temporaryPrefix(fileName);
    const pid_t self = ::getpid();
    while (const dirent* entry = ::readdir(dir.get())) {
        const pid_t writer = writerOf(entry->d_name, prefix);
        if (writer != 0 && writer != self && processIsGone(writer)) ::unlinkat(dir.fd(), entry->d_name, 0);
    }
}

}  // namespace zorbel::os
