#pragma once
// Top-level windows seen from other processes. A process publishes some of its top-level
// windows under their class name and title; another process of the same user with the same
// registry root finds them by class name and sends or posts messages to them, or shows and
// hides them. Messages travel over a Unix-domain socket of the owning process into the
// window's own message queue, so they run on the owner thread as it pumps, like messages from
// another thread of the same process.
//
// The published windows live in a runtime folder below the registry root (rootFolder()/run/
// windows, mode 0700): processes with different roots never see each other. A folder that is
// not owned by this user or is open to others is not used (nothing is found, publishing
// raises kRemoteWindowsError). Only processes of the same user may connect; both ends check
// the other's credentials. Entries of processes that ended are skipped and removed.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window/window_handle.hpp"

namespace zorbel::window {

inline constexpr int32_t kRemoteWindowsError = static_cast<int32_t>(0x80040000u) + 0x203;

struct RemoteWindow {
    pid_t process = 0;
    WindowHandle window = kNoWindow;
    std::string className;
    std::string title;  // the title when it was published
};

// How long a remote send waits for its answer unless told otherwise.
inline constexpr std::chrono::milliseconds kRemoteSendTimeout{5000};

// Publishes a top-level window of this process (owner thread or any thread). Its entry goes
// when the window is destroyed, when unpublishWindow is called, or when the process ends
// (then it is stale until the next lookup removes it). Raises kInvalidWindowError for a
// handle that names no live top-level window and kRemoteWindowsError when the runtime folder
// cannot be used.
void publishWindow(WindowHandle window);
void unpublishWindow(WindowHandle window);

// The most recently published live window of another process whose class name matches
// without letter case. Windows of this process are not listed here (findWindow finds them).
std::optional<RemoteWindow> findRemoteWindow(std::string_view className);

// Waits at most `timeout` for the window procedure's result; nullopt when the process or the
// window is gone, the connection is refused, or the owner does not answer in time.
std::optional<intptr_t> sendRemoteMessage(const RemoteWindow& target, uint32_t message, intptr_t wParam,
                                          intptr_t lParam, std::chrono::milliseconds timeout = kRemoteSendTimeout);
// Sends WM_COPYDATA: the window receives a CopyData with the tag and a copy of the bytes (at
// most kMaxRemoteDataBytes) and its result comes back as for sendRemoteMessage.
inline constexpr size_t kMaxRemoteDataBytes = 1 << 20;
std::optional<intptr_t> sendRemoteData(const RemoteWindow& target, intptr_t tag, std::string_view bytes,
                                       std::chrono::milliseconds timeout = kRemoteSendTimeout);
// Queues the message for the window's thread; false when it could not be handed over.
bool postRemoteMessage(const RemoteWindow& target, uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0);
// Shows (in its normal state) or hides the window on its owner thread; false when the request
// could not be handed over.
bool showRemoteWindow(const RemoteWindow& target, bool visible);

}  // namespace zorbel::window
