/*
 * Lets this process publish its windows and reach windows that other processes published.
 * findRemoteWindow picks the newest live matching entry in the shared runtime folder. Each send,
 * post, show or hide then builds a RemoteRequest and passes it to exchange, which opens a new Unix
 * socket to the owner's "<pid>.sock", checks the peer, writes the request and any payload, and
 * reads one RemoteReply. Sends wait for the caller's timeout plus a margin; the other operations
 * wait a fixed hand-over time.
 */
#include "platform/window/remote_window.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frame/text.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/remote_protocol.hpp"
#include "platform/window/runtime_folder.hpp"
#include "platform/window/window_directory.hpp"
#include "platform/window/window_listener.hpp"

namespace zorbel::window {

namespace {

using detail::Deadline;
using detail::RemoteOp;
using detail::RemoteReply;
using detail::RemoteRequest;

constexpr auto kHandOverTime = std::chrono::milliseconds(2000);  // posts, shows and hides
constexpr auto kReplyMargin = std::chrono::milliseconds(250);   // the owner's own send timeout comes first

// Refused means nothing listens under that socket name (connection refused, or no such file), so
// the process's files are stale; every other error is Failed.
enum class Connected { Yes, Refused, Failed };

Connected connectTo(int socketFd, int folderFd, pid_t process) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = detail::pathInFolder(folderFd, detail::socketName(process));
    // The path goes through the folder descriptor, so its length does not depend on where the
    // registry root lies. A name that still does not fit with its terminating NUL is Failed rather
    // than cut short.
    if (path.size() >= sizeof address.sun_path) return Connected::Failed;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return Connected::Yes;
    return errno == ECONNREFUSED || errno == ENOENT ? Connected::Refused : Connected::Failed;
}

// Hands one request to the window's process and returns its reply; nullopt when the process
// cannot be reached, is not who the entry says, or does not answer before the deadline.
std::optional<RemoteReply> exchange(const RemoteWindow& target, RemoteRequest request, Deadline deadline,
                                   std::string_view payload = {}) {
    auto folder = detail::openRuntimeFolder(false);
    if (!folder || target.process <= 0) return std::nullopt;
    os::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return std::nullopt;
    Connected connected = connectTo(socket.get(), folder->get(), target.process);
    // Only a refused connection removes the process's entries and socket; other failures leave
    // them for a later lookup.
    if (connected == Connected::Refused) detail::removeProcessFiles(folder->get(), target.process);
    if (connected != Connected::Yes) return std::nullopt;
    // A socket left by another user, or by a process that now has another id, is not answered.
    if (detail::peerUser(socket.get()) != ::geteuid() || detail::peerProcess(socket.get()) != target.process) {
        return std::nullopt;
    }
    request.magic = detail::kRemoteMagic;
    request.window = target.window;
    request.dataSize = static_cast<uint32_t>(payload.size());
    RemoteReply reply;
    // The payload follows the fixed-size record on the same stream, and the reply is read only
    // after all of it is written. All three steps share one deadline, and a reply with the wrong
    // magic counts as no reply.
    if (!detail::writeExactly(socket.get(), &request, sizeof request, deadline) ||
        !detail::writeExactly(socket.get(), payload.data(), payload.size(), deadline) ||
        !detail::readExactly(socket.get(), &reply, sizeof reply, deadline) || reply.magic != detail::kRemoteMagic) {
        return std::nullopt;
    }
    return reply;
}

// Used by posts, shows and hides, where only the owner's delivered flag matters and the result is
// ignored.
bool handOver(const RemoteWindow& target, RemoteRequest request) {
    auto reply = exchange(target, request, Deadline::clock::now() + kHandOverTime);
    return reply && reply->delivered != 0;
}

}  // namespace

void publishWindow(WindowHandle window) { detail::publish(window); }

void unpublishWindow(WindowHandle window) { detail::withdraw(window); }

std::optional<RemoteWindow> findRemoteWindow(std::string_view className) {
    auto folder = detail::openRuntimeFolder(false);
    if (!folder) return std::nullopt;
    const pid_t self = ::getpid();
    std::optional<detail::WindowEntry> best;
    for (auto& entry : detail::listEntries(folder->get())) {
        if (entry.process == self || !text::equalsNoCase(entry.className, className)) continue;
        // An entry whose process is gone has its files removed during the lookup, so later lookups
        // do not see it.
        if (!detail::processExists(entry.process)) {
            detail::removeProcessFiles(folder->get(), entry.process);
            continue;
        }
        // publishedAt is the entry file's modification time in nanoseconds; when two times are
        // equal, the entry listed first stays.
        if (!best || entry.publishedAt > best->publishedAt) best = std::move(entry);
    }
    if (!best) return std::nullopt;
    return RemoteWindow{best->process, best->window, std::move(best->className), std::move(best->title)};
}

namespace {

std::optional<intptr_t> sendAndWait(const RemoteWindow& target, RemoteRequest request,
                                    std::chrono::milliseconds timeout, std::string_view payload) {
    // A negative timeout counts as zero. The owner is told at most kMaxRemoteTimeoutMs, but the
    // local deadline uses the caller's timeout plus kReplyMargin. For 5000 ms the owner gets 5000
    // and this side waits 5250; for 90 s the owner gets 60000 and this side waits up to 90.25 s.
    if (timeout.count() < 0) timeout = std::chrono::milliseconds(0);
    request.timeoutMs = static_cast<uint32_t>(std::min<int64_t>(timeout.count(), detail::kMaxRemoteTimeoutMs));
    auto reply = exchange(target, request, Deadline::clock::now() + timeout + kReplyMargin, payload);
    if (!reply || reply->delivered == 0) return std::nullopt;
    return static_cast<intptr_t>(reply->result);
}

}  // namespace

std::optional<intptr_t> sendRemoteMessage(const RemoteWindow& target, uint32_t message, intptr_t wParam,
                                          intptr_t lParam, std::chrono::milliseconds timeout) {
    RemoteRequest request;
    request.op = RemoteOp::Send;
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    return sendAndWait(target, request, timeout, {});
}

std::optional<intptr_t> sendRemoteData(const RemoteWindow& target, intptr_t tag, std::string_view bytes,
                                       std::chrono::milliseconds timeout) {
    // Oversized data is refused before any connection is made; lParam stays 0 and the bytes travel
    // as the payload counted by dataSize.
    if (bytes.size() > kMaxRemoteDataBytes) return std::nullopt;
    RemoteRequest request;
    request.op = RemoteOp::CopyData;
    request.message = WM_COPYDATA;
    request.wParam = tag;
    return sendAndWait(target, request, timeout, bytes);
}

bool postRemoteMessage(const RemoteWindow& target, uint32_t message, intptr_t wParam, intptr_t lParam) {
    RemoteRequest request;
    request.op = RemoteOp::Post;
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    return handOver(target, request);
}

bool showRemoteWindow(const RemoteWindow& target, bool visible) {
    RemoteRequest request;
    request.op = visible ? RemoteOp::Show : RemoteOp::Hide;
    return handOver(target, request);
}

}  // namespace zorbel::window
