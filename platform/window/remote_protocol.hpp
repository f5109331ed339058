#pragma once
// What travels over a published process's socket (internal to this folder): one request, one
// reply, then the connection closes. Both sides are the same build on the same machine, so the
// records go as they are in memory.

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/os/unique_fd.hpp"

namespace zorbel::window::detail {

// CopyData: `dataSize` bytes follow the request; they are sent as WM_COPYDATA with wParam as tag.
enum class RemoteOp : uint32_t { Send = 1, Post = 2, Show = 3, Hide = 4, CopyData = 5 };

struct RemoteRequest {
    uint32_t magic = 0;
    RemoteOp op = RemoteOp::Send;
    uint32_t window = 0;
    uint32_t message = 0;
    int64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t timeoutMs = 0;  // how long the owner may take to answer a send
    uint32_t dataSize = 0;
};

struct RemoteReply {
    uint32_t magic = 0;
    uint32_t delivered = 0;  // 1: the request was carried out (a send: answered)
    int64_t result = 0;
};

inline constexpr uint32_t kRemoteMagic = 0x5A57494Eu;  // "ZWIN"
// The longest a send may keep the owner's listener busy, whatever the caller asks for.
inline constexpr uint32_t kMaxRemoteTimeoutMs = 60'000;

using Deadline = std::chrono::steady_clock::time_point;

// Moves exactly `size` bytes before the deadline; false on timeout, error or end of stream.
bool readExactly(int fd, void* data, size_t size, Deadline deadline);
bool writeExactly(int fd, const void* data, size_t size, Deadline deadline);

// The user id of the process at the other end of a connected Unix socket.
std::optional<uint32_t> peerUser(int fd);
std::optional<int32_t> peerProcess(int fd);

}  // namespace zorbel::window::detail
