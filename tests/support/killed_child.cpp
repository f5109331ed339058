/*
 * Runs work in a forked child that reports over a pipe, kills it after a delay, and collects the
 * lines it managed to write. The parent closes its own write end before reading. With the child
 * dead, no write end is left open, so the read loop ends at end of file instead of blocking.
 */
#include "tests/support/killed_child.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace zorbel::testing {
namespace {

std::vector<std::string> readLines(int fd) {
    std::string all;
    char buffer[4096];
    // Reads until end of file or a read error.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(n));
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by a newline becomes a line, so a report the child was killed halfway
    // through is dropped.
    for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(all.substr(start, end - start));
    return lines;
}

}  // namespace

std::vector<std::string> reportsOfKilledChild(const std::function<void(int reportFd)>& work,
                                              std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::close(fds[0]);
        work(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // Reading starts only after the child has been killed and reaped, so the pipe holds only what
    // was written before it died.
    std::vector<std::string> lines = readLines(fds[0]);
    ::close(fds[0]);
    return lines;
}

}  // namespace zorbel::testing
