// Windows published for other processes: a forked child owns and publishes a window and
// pumps its queue; the test process finds it, sends and posts to it, shows and hides it, and
// checks what happens when the owner hangs, dies, or the runtime folder is not trustworthy.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/registry/registry.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/remote_window.hpp"
#include "platform/window/window.hpp"
#include "platform/window/window_errors.hpp"
#include "platform/window/window_state.hpp"
#include "tests/support/errors.hpp"

namespace zorbel::window {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uint32_t kAdd = WM_USER;          // answers wParam + lParam
constexpr uint32_t kCount = WM_USER + 1;    // answers how many kTick posts arrived
constexpr uint32_t kTick = WM_USER + 2;     // posted
constexpr uint32_t kHang = WM_USER + 3;     // sleeps for wParam milliseconds
constexpr uint32_t kVisible = WM_USER + 4;  // answers 1 while the window is shown

fs::path windowsFolder() { return registry::rootFolder() / "run" / "windows"; }

// The child: owns one published window of class "Remote Test", pumps until the window closes.
[[noreturn]] void runChild(int readyFd) {
    int ticks = 0;
    bool closed = false;
    WindowHandle window = createWindow(WindowOptions{
        "Remote Test", "Child Title", {}, kNoWindow, [&](WindowHandle self, uint32_t m, intptr_t w, intptr_t l) -> intptr_t {
            switch (m) {
                case kAdd: return w + l;
                case kCount: return ticks;
                case kTick: ++ticks; return 0;
                case kHang: std::this_thread::sleep_for(std::chrono::milliseconds(w)); return 0;
                case kVisible: return isWindowVisible(self) ? 1 : 0;
                case WM_COPYDATA: {  // answers the tag times 1000 plus the bytes' sum
                    const auto* block = reinterpret_cast<const CopyData*>(l);
                    intptr_t sum = 0;
                    for (size_t i = 0; i < block->size; ++i) sum += static_cast<const unsigned char*>(block->data)[i];
                    return block->tag * 1000 + sum;
                }
                case WM_CLOSE: closed = true; destroyWindow(self); return 0;
                default: return defaultWindowProc(self, m, w, l);
            }
        }});
    publishWindow(window);
    // A window of a thread that has ended goes with the thread's queue, and so does its entry.
    std::thread([] { publishWindow(createWindow(WindowOptions{"Remote Thread Test", "", {}, kNoWindow, {}})); }).join();
    [[maybe_unused]] ssize_t n = ::write(readyFd, "r", 1);
    runUntil([&] { return closed; }, 30s);
    std::this_thread::sleep_for(100ms);  // lets the listener finish its last reply (_exit skips its stop)
    ::_exit(0);
}

class PublishingChild {
public:
    PublishingChild() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            runChild(fds[1]);
        }
        ::close(fds[1]);
        char ready = 0;
        EXPECT_EQ(::read(fds[0], &ready, 1), 1);
        ::close(fds[0]);
    }
    ~PublishingChild() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_t pid() const { return pid_; }
    // Ends the child and reaps it; true when it ended by itself within the time.
    bool waitForEnd(std::chrono::milliseconds timeout) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = -1;
};

template <class Condition>
bool eventually(Condition condition) {
    for (int i = 0; i < 200; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(RemoteWindows, FoundByClassNameAndAnswersSendsPostsAndVisibility) {
    PublishingChild child;
    auto target = findRemoteWindow("remote TEST");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->process, child.pid());
    EXPECT_EQ(target->title, "Child Title");
    EXPECT_FALSE(findRemoteWindow("Remote Test Other"));
    EXPECT_FALSE(findRemoteWindow("Remote Thread Test"));

    EXPECT_EQ(sendRemoteMessage(*target, kAdd, 40, -2), 38);
    EXPECT_EQ(sendRemoteData(*target, 7, std::string("\x01\x02\0\xff", 4)), 7000 + 1 + 2 + 255);
    EXPECT_EQ(sendRemoteData(*target, 2, ""), 2000);
    EXPECT_FALSE(sendRemoteData(*target, 2, std::string(kMaxRemoteDataBytes + 1, 'x')));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(postRemoteMessage(*target, kTick));
    EXPECT_TRUE(eventually([&] { return sendRemoteMessage(*target, kCount, 0, 0) == 3; }));

    EXPECT_TRUE(showRemoteWindow(*target, true));
    EXPECT_TRUE(eventually([&] { return sendRemoteMessage(*target, kVisible, 0, 0) == 1; }));
    EXPECT_TRUE(showRemoteWindow(*target, false));
    EXPECT_TRUE(eventually([&] { return sendRemoteMessage(*target, kVisible, 0, 0) == 0; }));

    // The close message destroys the window: its entry goes and the process ends.
    EXPECT_TRUE(postRemoteMessage(*target, WM_CLOSE));
    EXPECT_TRUE(child.waitForEnd(5s));
    EXPECT_FALSE(findRemoteWindow("Remote Test"));
    EXPECT_FALSE(sendRemoteMessage(*target, kAdd, 1, 1, 500ms));
}

TEST(RemoteWindows, AHungOwnerCostsTheCallerOnlyItsTimeout) {
    PublishingChild child;
    auto target = findRemoteWindow("Remote Test");
    ASSERT_TRUE(target);
    ::kill(child.pid(), SIGSTOP);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sendRemoteMessage(*target, kAdd, 1, 2, 300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    ::kill(child.pid(), SIGCONT);

    // A window procedure that takes longer than the timeout: no answer, no hang.
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sendRemoteMessage(*target, kHang, 3000, 0, 300ms));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(RemoteWindows, EntriesOfADeadProcessAreIgnoredAndRemoved) {
    PublishingChild child;
    auto target = findRemoteWindow("Remote Test");
    ASSERT_TRUE(target);
    pid_t dead = child.pid();
    child.kill();
    EXPECT_FALSE(sendRemoteMessage(*target, kAdd, 1, 2, 500ms));
    EXPECT_FALSE(findRemoteWindow("Remote Test"));
    for (const auto& item : fs::directory_iterator(windowsFolder())) {
        EXPECT_FALSE(item.path().filename().string().starts_with(std::to_string(dead) + "."))
            << item.path();
    }
}

TEST(RemoteWindows, AForeignSocketUnderAnEntrysNameIsNotAnswered) {
    // An entry claims a live process (our parent) whose socket is really ours.
    PublishingChild child;  // makes the folder
    pid_t claimed = ::getppid();
    const fs::path folder = windowsFolder();
    {
        std::string content = std::string("Remote Fake") + '\0' + "t";
        FILE* file = std::fopen((folder / (std::to_string(claimed) + ".77.win")).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(content.data(), 1, content.size(), file);
        std::fclose(file);
    }
    int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::chdir(folder.c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = std::to_string(claimed) + ".sock";
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    auto fake = findRemoteWindow("Remote Fake");
    ASSERT_TRUE(fake);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sendRemoteMessage(*fake, kAdd, 1, 2, 300ms));
    EXPECT_FALSE(postRemoteMessage(*fake, kTick));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    ::close(listener);
    fs::remove(folder / name);
    fs::remove(folder / (std::to_string(claimed) + ".77.win"));
    ::chdir("/");
}

TEST(RemoteWindows, AFolderOpenToOthersIsNotUsed) {
    PublishingChild child;
    ASSERT_TRUE(findRemoteWindow("Remote Test"));
    fs::permissions(windowsFolder(), fs::perms::group_all | fs::perms::others_all, fs::perm_options::add);
    EXPECT_FALSE(findRemoteWindow("Remote Test"));
    WindowHandle mine = createWindow(WindowOptions{"Mine", "", {}, kNoWindow, {}});
    EXPECT_EQ(testing::errorOf([&] { publishWindow(mine); }), kRemoteWindowsError);
    destroyWindow(mine);
    fs::permissions(windowsFolder(), fs::perms::owner_all);
    EXPECT_TRUE(findRemoteWindow("Remote Test"));
}

TEST(RemoteWindows, OnlyPublishedTopLevelWindowsOfOtherProcessesAreFound) {
    WindowHandle mine = createWindow(WindowOptions{"Own Published", "", {}, kNoWindow, {}});
    WindowHandle child = createWindow(WindowOptions{"Own Child", "", {}, mine, {}});
    publishWindow(mine);
    EXPECT_FALSE(findRemoteWindow("Own Published"));  // this process finds it with findWindow
    EXPECT_EQ(testing::errorOf([&] { publishWindow(child); }), kInvalidWindowError);
    EXPECT_EQ(testing::errorOf([&] { publishWindow(0x7FFFFFF0u); }), kInvalidWindowError);
    destroyWindow(mine);
}

}  // namespace
}  // namespace zorbel::window
