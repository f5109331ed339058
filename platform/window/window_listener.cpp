/*
 * Lets this process publish its top-level windows so that other processes of the same user can
 * reach them. A single Listener, created on first use, starts on the first publish. It opens the
 * runtime folder, binds "<pid>.sock" and starts a thread that polls that socket and a wake
 * eventfd. The thread answers one client at a time by running the requested operation on a window,
 * but only if the window is still in the published set. At normal process exit, the Listener's
 * destructor wakes and joins the thread, then deletes this process's entries and socket.
 */
#include "platform/window/window_listener.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "frame/error.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/remote_protocol.hpp"
#include "platform/window/remote_window.hpp"
#include "platform/window/runtime_folder.hpp"
#include "platform/window/send.hpp"
#include "platform/window/window_directory.hpp"
#include "platform/window/window_errors.hpp"
#include "platform/window/window_state.hpp"
#include "platform/window/window_table.hpp"

namespace zorbel::window::detail {

namespace {

// Set by the first publication and cleared when the listener stops, so destroying windows in
// a process that never published does not touch the listener at all.
constinit std::atomic<bool> anyPublished{false};

// Each read and write gets its own fresh deadline, so one client can hold the serving thread for
// up to about 2 s per step: header, payload and reply.
constexpr auto kRequestTime = std::chrono::seconds(2);  // for a client to send its request or take the reply

// Every failure while publishing raises the same error number, with the reason appended to a fixed
// prefix.
[[noreturn]] void raiseUnusable(const std::string& why) {
    throw Error(kRemoteWindowsError, "Cannot publish windows for other programs: " + why, kWindowErrorSource);
}

// Creates the non-blocking listening socket at "<folder>/<pid>.sock". A leftover file of that name
// is unlinked first, since bind fails on an existing path. The path plus its terminating NUL must
// fit in sun_path.
os::UniqueFd listenOn(int folderFd) {
    const std::string name = socketName(::getpid());
    ::unlinkat(folderFd, name.c_str(), 0);
    os::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd) raiseUnusable(std::strerror(errno));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = pathInFolder(folderFd, name);
    if (path.size() >= sizeof address.sun_path) raiseUnusable("socket path too long");
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.get(), 64) != 0) {
        raiseUnusable(std::strerror(errno));
    }
    return fd;
}

// Shared by the calling threads and the serving thread. mutex_ guards the published set and the
// kept copy blocks.
class Listener {
public:
    // A function-local static, so it is built on first use and destroyed, through stop(), at
    // normal process exit.
    static Listener& instance() {
        static Listener listener;
        return listener;
    }

    ~Listener() { stop(); }

    // Only top-level windows can be published; a child raises the invalid-window error. start()
    // runs under the lock, so two first publications cannot start two threads. Publishing a window
    // again rewrites its entry, and the set ignores the duplicate.
    void publish(WindowHandle window) {
        auto record = requireWindow(window, "publishWindow", false);
        if (record->parent != kNoWindow) raiseInvalidWindow(window);
        std::lock_guard lock(mutex_);
        start();
        if (!writeEntry(folder_.get(), ::getpid(), window, record->className, windowTitle(window))) {
            raiseUnusable("the window's entry cannot be written");
        }
        published_.insert(window);
        anyPublished = true;
    }

    // Handles this process never published, or has already withdrawn, are ignored.
    void withdraw(WindowHandle window) {
        std::lock_guard lock(mutex_);
        if (published_.erase(window) != 0) removeEntry(folder_.get(), ::getpid(), window);
    }

private:
    // Called on the serving thread for each request. A window withdrawn after the request arrived
    // is treated as unknown.
    bool isPublished(WindowHandle window) {
        std::lock_guard lock(mutex_);
        return published_.count(window) != 0;
    }

    // thread_ doubles as the started flag. Every resource is first acquired into a local and moved
    // into the members only after all have succeeded. A failure therefore leaves the listener
    // unstarted, and the next publish tries again.
    void start() {
        if (thread_.joinable()) return;
        auto folder = openRuntimeFolder(true);
        if (!folder) raiseUnusable("the runtime folder is missing, not a folder, or open to other users");
        os::UniqueFd socket = listenOn(folder->get());
        os::UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
        if (!wake) raiseUnusable(std::strerror(errno));
        folder_ = std::move(*folder);
        socket_ = std::move(socket);
        wake_ = std::move(wake);
        thread_ = std::thread([this] { serve(); });
    }

    // The thread is joined before mutex_ is taken, because the thread itself locks it in
    // isPublished and keepUntilStop. The eventfd write must be the 8-byte counter value.
    void stop() {
        anyPublished = false;
        if (!thread_.joinable()) return;
        uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_.get(), &one, sizeof one);
        thread_.join();
        std::lock_guard lock(mutex_);
        for (WindowHandle window : published_) removeEntry(folder_.get(), ::getpid(), window);
        published_.clear();
        ::unlinkat(folder_.get(), socketName(::getpid()).c_str(), 0);
    }

    // The wake descriptor is checked before the socket, so a pending stop wins over clients still
    // waiting.
    void serve() {
        pollfd items[2] = {{socket_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
        for (;;) {
            if (::poll(items, 2, -1) < 0) continue;  // EINTR
            if (items[1].revents != 0) return;
            if (items[0].revents & POLLIN) answerOne();
        }
    }

    // Clients are dropped without a reply when accept fails (the socket is non-blocking), when the
    // peer runs as another user, or when the request times out, has the wrong magic or announces
    // too much data. The payload buffer is sized only after that size check.
    void answerOne() {
        os::UniqueFd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!client || peerUser(client.get()) != ::geteuid()) return;
        RemoteRequest request;
        if (!readExactly(client.get(), &request, sizeof request, Deadline::clock::now() + kRequestTime)) return;
        if (request.magic != kRemoteMagic || request.dataSize > kMaxRemoteDataBytes) return;
        std::string payload(request.dataSize, '\0');
        if (!readExactly(client.get(), payload.data(), payload.size(), Deadline::clock::now() + kRequestTime)) return;
        RemoteReply reply;
        reply.magic = kRemoteMagic;
        // An unpublished window still gets a reply, with only the magic set here.
        if (isPublished(request.window)) carryOut(request, payload, reply);
        writeExactly(client.get(), &reply, sizeof reply, Deadline::clock::now() + kRequestTime);
    }

    // The client's timeout is capped at kMaxRemoteTimeoutMs, so a larger request waits only for
    // the cap. Each operation records whether it was delivered, and Send and CopyData also record
    // the procedure's result, which is 0 when nothing came back.
    void carryOut(const RemoteRequest& request, std::string& payload, RemoteReply& reply) {
        const WindowHandle window = request.window;
        const auto timeout = std::chrono::milliseconds(std::min(request.timeoutMs, kMaxRemoteTimeoutMs));
        switch (request.op) {
            case RemoteOp::Send: {
                auto result = sendMessageTimeout(window, request.message, static_cast<intptr_t>(request.wParam),
                                                 static_cast<intptr_t>(request.lParam), timeout);
                reply.delivered = result.has_value();
                reply.result = result.value_or(0);
                return;
            }
            case RemoteOp::CopyData: {
                // The payload moves into a shared heap block. The CopyData passed as lParam points
                // into that same block's bytes, so both stay valid for as long as the block lives.
                auto block = std::make_shared<CopyBlock>();
                block->bytes = std::move(payload);
                block->data = CopyData{static_cast<intptr_t>(request.wParam), block->bytes.data(), block->bytes.size()};
                auto result = sendMessageTimeout(window, WM_COPYDATA, block->data.tag,
                                                 reinterpret_cast<intptr_t>(&block->data), timeout);
                // A send that timed out may still be delivered later: its block must outlive it.
                if (!result) keepUntilStop(std::move(block));
                reply.delivered = result.has_value();
                reply.result = result.value_or(0);
                return;
            }
            // Post only reports whether the message was queued; reply.result is left untouched.
            case RemoteOp::Post:
                reply.delivered = postMessage(window, request.message, static_cast<intptr_t>(request.wParam),
                                              static_cast<intptr_t>(request.lParam));
                return;
            // Showing runs as a task on the window's own queue, because showWindow needs the owner
            // thread. The task checks the handle again because the window may be destroyed before
            // the task runs. delivered means queued, not shown.
            case RemoteOp::Show:
            case RemoteOp::Hide: {
                auto record = WindowTable::instance().find(window);
                const bool visible = request.op == RemoteOp::Show;
                reply.delivered = record && record->queue->postTask([window, visible] {
                    if (isWindow(window)) showWindow(window, visible);
                });
                return;
            }
        }
    }

    // Keeps a copied payload together with the CopyData that points into it, so the two share one
    // lifetime.
    struct CopyBlock {
        std::string bytes;
        CopyData data;
    };

    // Blocks kept here live as long as the Listener; there is one per copy send that timed out.
    void keepUntilStop(std::shared_ptr<CopyBlock> block) {
        std::lock_guard lock(mutex_);
        lateBlocks_.push_back(std::move(block));
    }

    std::mutex mutex_;
    std::set<WindowHandle> published_;
    std::vector<std::shared_ptr<CopyBlock>> lateBlocks_;
    os::UniqueFd folder_;
    os::UniqueFd socket_;
    os::UniqueFd wake_;
    std::thread thread_;
};

}  // namespace

void publish(WindowHandle window) { Listener::instance().publish(window); }

// The flag check keeps a process that never published from creating the Listener just to withdraw
// a window.
void withdraw(WindowHandle window) {
    if (anyPublished) Listener::instance().withdraw(window);
}

}  // namespace zorbel::window::detail
