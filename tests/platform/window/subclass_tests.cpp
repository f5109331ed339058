// Handlers put in front of one message of one window: order against the window's own
// procedure, detaching, and windows destroyed while hooked.

#include <gtest/gtest.h>

#include "platform/window/send.hpp"
#include "platform/window/subclass.hpp"
#include "platform/window/window.hpp"
#include "tests/platform/window/recording_window.hpp"

namespace zorbel::window {
namespace {

using testing::RecordingWindow;

constexpr uint32_t kHooked = WM_USER + 7;

// Logs "handler" and answers 100 + wParam, so a result of 105 for wParam 5 shows that the
// handler's answer, not the window's 42, was returned. response() tells the dispatch where the
// handler runs relative to the window procedure.
class LoggingHandler : public MessageHandler {
public:
    LoggingHandler(std::vector<std::string>& log, MessageResponse response) : log_(log), response_(response) {}
    MessageResponse response() override { return response_; }
    intptr_t handleMessage(WindowHandle, uint32_t, intptr_t wParam, intptr_t) override {
        log_.push_back("handler");
        return 100 + wParam;
    }

private:
    std::vector<std::string>& log_;
    MessageResponse response_;
};

TEST(WindowSubclass, ResponseOrdersHandlerAndOwnProcedure) {
    struct Case {
        MessageResponse response;
        std::vector<std::string> order;
        intptr_t result;
    };
    // Consume runs only the handler and returns its value. Before and After run both in the order
    // shown and return the window's 42. An unknown response value (77) behaves like Consume.
    const Case cases[] = {
        {MessageResponse::Consume, {"handler"}, 105},
        {MessageResponse::Before, {"handler", "window"}, 42},
        {MessageResponse::After, {"window", "handler"}, 42},
        {static_cast<MessageResponse>(77), {"handler"}, 105},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        // A new window and log for each case keep counts and order from carrying over.
        RecordingWindow window;
        window.on(kHooked, [&](intptr_t, intptr_t) {
            log.push_back("window");
            return intptr_t{42};
        });
        auto handler = std::make_shared<LoggingHandler>(log, c.response);
        ASSERT_TRUE(attachMessageHandler(window.handle(), kHooked, handler));
        EXPECT_EQ(sendMessage(window.handle(), kHooked, 5, 0), c.result);
        EXPECT_EQ(log, c.order);
        // A handler diverts only the message it was attached to; the next message number reaches
        // the window procedure alone.
        EXPECT_EQ(sendMessage(window.handle(), kHooked + 1, 0, 0), 0) << "other messages reach the window alone";
        EXPECT_EQ(window.count(kHooked + 1), 1u);
    }
}

TEST(WindowSubclass, DetachRestoresTheWindowsOwnHandling) {
    std::vector<std::string> log;
    RecordingWindow window;
    auto handler = std::make_shared<LoggingHandler>(log, MessageResponse::Consume);
    ASSERT_TRUE(attachMessageHandler(window.handle(), kHooked, handler));
    // Attaching the same handler to the same message a second time still succeeds, but it is
    // counted once.
    ASSERT_TRUE(attachMessageHandler(window.handle(), kHooked, handler));
    EXPECT_EQ(attachedHandlerCount(window.handle(), kHooked), 1u) << "attaching twice hooks once";
    sendMessage(window.handle(), kHooked, 0, 0);
    // Consume kept the message from the window procedure.
    EXPECT_EQ(window.count(kHooked), 0u);

    EXPECT_TRUE(detachMessageHandler(window.handle(), kHooked, handler.get()));
    // After the one detach nothing is left, so a second detach reports false.
    EXPECT_FALSE(detachMessageHandler(window.handle(), kHooked, handler.get()));
    sendMessage(window.handle(), kHooked, 0, 0);
    EXPECT_EQ(window.count(kHooked), 1u);
    // Only the first send reached the handler; the second went straight to the window.
    EXPECT_EQ(log.size(), 1u);
}

TEST(WindowSubclass, DestroyedWindowDropsItsHandlers) {
    std::vector<std::string> log;
    auto handler = std::make_shared<LoggingHandler>(log, MessageResponse::Before);
    WindowHandle handle = kNoWindow;
    {
        RecordingWindow window;
        handle = window.handle();
        ASSERT_TRUE(attachMessageHandler(handle, WM_DESTROY, handler));
    }
    // A Before handler on WM_DESTROY runs during destruction, before its attachments are dropped.
    EXPECT_EQ(log, std::vector<std::string>{"handler"}) << "the hooked destroy message still arrives";
    EXPECT_EQ(attachedHandlerCount(handle, WM_DESTROY), 0u);
    EXPECT_FALSE(detachMessageHandler(handle, WM_DESTROY, handler.get()));
    // Attaching to a destroyed handle or to kNoWindow fails instead of keeping a record.
    EXPECT_FALSE(attachMessageHandler(handle, WM_PAINT, handler)) << "no window, nothing to hook";
    EXPECT_FALSE(attachMessageHandler(kNoWindow, WM_PAINT, handler));
    // A use count of 1 means no shared pointer to the handler outlived the window.
    EXPECT_EQ(handler.use_count(), 1) << "the window let go of the handler";
}

}  // namespace
}  // namespace zorbel::window
