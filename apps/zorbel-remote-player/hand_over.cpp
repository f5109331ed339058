/*
 * Turns the command line into an add-or-replace flag plus absolute file names, packs those names
 * into a NUL-ended byte block and sends it to an already running instance's main window, whose
 * window procedure unpacks it with decodeFiles. StartLock is a file lock that main takes before
 * calling handToRunningInstance. It is held until runInstance has published its windows. Because
 * of this, two starts at the same moment cannot both fail to find a window and both become the
 * instance.
 */
#include "hand_over.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

#include "platform/registry/registry.hpp"
#include "platform/window/remote_window.hpp"
#include "player_windows.hpp"

namespace zorbel::remote_player {

namespace {

// Passed to sendRemoteData as how long to wait for the receiving window's answer.
constexpr auto kHandOverTimeout = std::chrono::milliseconds(10000);  // the instance may be opening a file

bool isAddSwitch(std::string_view argument) {
    // Exactly four bytes, so "/ADDX" stays a file name; OR-ing 0x20 folds ASCII capitals to lower
    // case, so "/ADD", "/add" and "/Add" all match.
    return argument.size() == 4 && argument[0] == '/' && (argument[1] | 0x20) == 'a' && (argument[2] | 0x20) == 'd' &&
           (argument[3] | 0x20) == 'd';
}

std::string absoluteName(const std::string& name) {
    // Empty and already absolute names pass through unchanged; if the current folder cannot be
    // read the name stays relative instead of failing. Example: "a.mp3" started in /home/x becomes
    // "/home/x/a.mp3".
    if (name.empty() || name.front() == '/') return name;
    std::error_code error;
    auto here = std::filesystem::current_path(error);
    return error ? name : (here / name).string();
}

}  // namespace

Arguments parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // The switch may stand anywhere and applies to every file; giving it twice changes
        // nothing.
        if (isAddSwitch(argument)) {
            arguments.add = true;
        } else if (!argument.empty()) {
            arguments.files.push_back(absoluteName(argument));
        }
    }
    return arguments;
}

// Example: {"/a", "/b"} gives "/a\0/b\0"; an empty list gives an empty block.
std::string encodeFiles(const std::vector<std::string>& files) {
    std::string bytes;
    for (const auto& file : files) {
        bytes += file;
        bytes += '\0';
    }
    return bytes;
}

std::vector<std::string> decodeFiles(std::string_view bytes) {
    std::vector<std::string> files;
    while (!bytes.empty()) {
        size_t end = bytes.find('\0');
        if (end == std::string_view::npos) end = bytes.size();
        // Empty segments are skipped, so "/a\0\0/b" gives "/a" and "/b", and a last name without
        // its NUL is still taken.
        if (end > 0) files.emplace_back(bytes.substr(0, end));
        // The min keeps remove_prefix within the view when the last name has no terminating NUL.
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return files;
}

bool handToRunningInstance(const Arguments& arguments) {
    auto running = window::findRemoteWindow(kMainClass);
    if (!running) return false;
    const intptr_t tag = arguments.add ? kAddFiles : kOpenFiles;
    auto answer = window::sendRemoteData(*running, tag, encodeFiles(arguments.files), kHandOverTimeout);
    // Only an answer of 1 counts as taken; any other answer makes main start its own instance.
    return answer == 1;
}

StartLock::StartLock() {
    std::error_code ignored;
    const auto root = registry::rootFolder();
    std::filesystem::create_directories(root, ignored);
    const auto file = root / "remote-player.lock";
    // The file lives under the registry root, which is created first; O_CLOEXEC keeps the
    // descriptor out of child processes.
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;  // then starts are not kept apart; each still works on its own
    // A start that holds the lock for long (stopped, hung) does not keep this one waiting.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Any error other than "already locked" or an interrupt, or passing the deadline, closes
        // the file so this start goes on unlocked instead of hanging.
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > giveUp) {
            release();
            return;
        }
        ::usleep(5000);
    }
}

StartLock::~StartLock() { release(); }

void StartLock::release() {
    // Repeat calls do nothing, since fd_ is -1 after the first, so the early release in
    // runInstance and the destructor do not close twice.
    if (fd_ < 0) return;
    ::close(fd_);  // closing drops the lock
    fd_ = -1;
}

}  // namespace zorbel::remote_player
