/*
 * A locked queue of bus messages: push appends and wakes waiters, take empties the queue in one
 * swap, and waitUntil blocks until a message is queued or the deadline passes.
 */
#include "platform/media/player_impl.hpp"

#include <utility>

namespace zorbel::media {

void BusInbox::push(MessagePtr message) {
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }
    arrived_.notify_all();
}

std::deque<MessagePtr> BusInbox::take() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
}

void BusInbox::waitUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    arrived_.wait_until(lock, deadline, [this] { return !messages_.empty(); });
}

}  // namespace zorbel::media
