/*
 * Moves an exact number of bytes over a socket before a deadline, and reads the peer's user and
 * process ids through SO_PEERCRED. Each transfer waits with poll until the socket is ready, then
 * sends or receives without blocking, looping until every byte has moved; the deadline covers the
 * whole transfer, not each piece.
 */
#include "platform/window/remote_protocol.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zorbel::window::detail {

namespace {

// Waits until the descriptor is ready for `events` or the deadline passes.
bool waitReady(int fd, short events, Deadline deadline) {
    for (;;) {
        // Recomputed on each pass, so interrupted polls never stretch the deadline.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() < 0) return false;
        pollfd item{fd, events, 0};
        // One extra millisecond rounds up so poll does not wake just before the deadline; the
        // 60-second cap keeps it in int range, and the loop waits again. With 250 ms left the
        // timeout is 251.
        int timeout = static_cast<int>(std::min<int64_t>(left.count() + 1, 60'000));
        int n = ::poll(&item, 1, timeout);
        // Readiness includes error and hang-up events; the following recv or send reports them.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

std::optional<ucred> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The size check makes sure the kernel filled the whole record.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return std::nullopt;
    }
    return credentials;
}

}  // namespace

bool readExactly(int fd, void* data, size_t size, Deadline deadline) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        if (!waitReady(fd, POLLIN, deadline)) return false;
        ssize_t n = ::recv(fd, bytes, size, MSG_DONTWAIT);
        // Ready but nothing moved: back to waiting.
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero from recv means the peer closed before all bytes arrived.
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool writeExactly(int fd, const void* data, size_t size, Deadline deadline) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (!waitReady(fd, POLLOUT, deadline)) return false;
        // MSG_NOSIGNAL turns a closed peer into an EPIPE failure instead of a SIGPIPE signal.
        ssize_t n = ::send(fd, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::optional<uint32_t> peerUser(int fd) {
    auto credentials = peerCredentials(fd);
    if (!credentials) return std::nullopt;
    return credentials->uid;
}

std::optional<int32_t> peerProcess(int fd) {
    auto credentials = peerCredentials(fd);
    if (!credentials) return std::nullopt;
    return credentials->pid;
}

}  // namespace zorbel::window::detail
