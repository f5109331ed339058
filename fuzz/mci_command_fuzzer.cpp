// Media control command strings: each line of the input is one command, sent to an
// interpreter over a disc device and a file device that only keep their state, so that opens,
// aliases, time formats, positions and queries meet in any order. Every answer must be a
// classic error number or a reply, never a crash.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/mci/interpreter.hpp"
#include "tests/platform/mci/fake_disc.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zorbel::mci::testing::FakeDisc* disc = nullptr;
    zorbel::mci::Interpreter interpreter(zorbel::mci::testing::fakeTypes(&disc));
    std::string reply;
    interpreter.send("open fakedisc alias cd", reply);
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int line = 0; start <= input.size() && line < 64; ++line) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        const std::string_view command = input.substr(start, end - start);
        // A play that waits would wait for a device that never ends by itself.
        if (command.find("wait") == std::string_view::npos) {
            const zorbel::mci::ErrorNumber error = interpreter.send(command, reply);
            if (error != 0 && !reply.empty()) __builtin_trap();  // a failure answers no text
        }
        start = end + 1;
    }
    return 0;
}
