// The remote-control library against the stand-in player: the round trip of one query message
// (CurPos through the API class, which looks the window up on every call) and of the bare
// remote send underneath it, median and 99th percentile of N calls each.
//
//   remote_bench [calls]     (default: 1000)

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/remote_window.hpp"
#include "remote/api.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Sorts its own copy and reads fixed ranks: with 1000 calls the median is element 500 and the 99th
// percentile is element 990.
void report(const char* what, std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    std::printf("%-34s median %8.1f us   p99 %8.1f us   (%zu calls)\n", what, micros[micros.size() / 2],
                micros[micros.size() * 99 / 100], micros.size());
}

// Times each call separately on the steady clock, in microseconds; reserving first keeps
// reallocation out of the timed loop.
std::vector<double> timeCalls(size_t calls, const std::function<void()>& call) {
    std::vector<double> micros;
    micros.reserve(calls);
    for (size_t i = 0; i < calls; ++i) {
        auto start = Clock::now();
        call();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    return micros;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace zorbel;
    const size_t calls = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000;
    // mkdtemp rewrites the XXXXXX in place, so the pattern has to be a writable array, not a
    // string literal.
    char pattern[] = "/tmp/zorbel-remote-bench-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    ::setenv("ZORBEL_ROOT", root.c_str(), 1);
    ::setenv("ZORBEL_REMOTE_PLAYER_OUTPUT", "none", 1);
    fs::create_directories(root / "winamp");
    fs::create_symlink(ZORBEL_REMOTE_PLAYER_BINARY, root / "winamp" / "winamp.exe");
    // Registers the open command for the file class under ClassesRoot, with the player's path
    // quoted and %1 left for the file.
    registry::writeValue(registry::Hive::ClassesRoot, "Winamp.File\\shell\\open\\command", "",
                         registry::Value::ofString("\"" + (root / "winamp" / "winamp.exe").string() + "\" \"%1\""));

    Ref<remote::API> api(new remote::API());
    api->StartWinAmp();
    std::optional<window::RemoteWindow> player;
    // Polls up to 500 times at 10 ms intervals, so the player gets about 5 s to show its window.
    for (int i = 0; i < 500 && !player; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        player = window::findRemoteWindow("Winamp v1.x");
    }
    if (!player) {
        std::fprintf(stderr, "remote_bench: the player did not start\n");
        return 1;
    }
    report("API CurPos (lookup + query)", timeCalls(calls, [&] { api->CurPos(); }));
    // Reuses the window found once, so the gap to the line above is the cost of the lookup.
    report("sendRemoteMessage (query only)",
           timeCalls(calls, [&] { window::sendRemoteMessage(*player, window::WM_USER, 0, 105); }));
    report("findRemoteWindow", timeCalls(calls, [&] { window::findRemoteWindow("Winamp v1.x"); }));
    api->KillWinAmp();
    // Signal 0 only tests whether the process exists; the non-blocking waitpid reaps the exited
    // child, so the check stops succeeding once it is gone.
    for (int i = 0; i < 500 && ::kill(player->process, 0) == 0; ++i) {
        ::waitpid(player->process, nullptr, WNOHANG);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fs::remove_all(root);
    return 0;
}
