// Writers killed at random moments: the target holds one complete version, and temporary files
// a kill left behind are gone after the next replacement.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <iostream>
#include <random>
#include <string>

#include "platform/os/atomic_replace.hpp"
#include "platform/os/fault_hooks.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::os {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Number of writers forked and killed in one run; the target is checked after each kill.
constexpr int kKills = 100;
// Each version is 256 KiB, so one replacement takes long enough that many kills land while it is
// under way.
constexpr size_t kContentBytes = 256 * 1024;

// Version `n` of the content: every byte is the same letter, so a torn file shows.
std::string version(int n) { return std::string(kContentBytes, static_cast<char>('a' + n % 26)); }

// A whole version has the full length and no byte that differs from its first; the length test
// comes first, so front() is never called on an empty string.
bool isWholeVersion(const std::string& text) {
    return text.size() == kContentBytes && text.find_first_not_of(text.front()) == std::string::npos;
}

// Counts every entry other than the target, since anything else in the folder is a temporary file.
size_t temporariesIn(const fs::path& folder, const std::string& target) {
    size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != target) ++count;
    return count;
}

// Runs in the forked child until SIGKILL ends it; any exception exits with status 1, which the
// parent's WIFSIGNALED check reports as the writer stopping on its own.
[[noreturn]] void writeForever(const fs::path& file) {
    try {
        for (int n = 1;; ++n) replaceFile(file, version(n));
    } catch (...) {
        ::_exit(1);
    }
}

// Splits microseconds into seconds and nanoseconds: 8000 gives {0, 8000000}.
void sleepMicroseconds(long microseconds) {
    const timespec pause{microseconds / 1000000, (microseconds % 1000000) * 1000};
    ::nanosleep(&pause, nullptr);
}

class ReplaceKillTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { fault_hooks::writeNamedTemporaries(GetParam()); }
    void TearDown() override { fault_hooks::writeNamedTemporaries(false); }
};

INSTANTIATE_TEST_SUITE_P(Temporaries, ReplaceKillTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Named") : std::string("Anonymous"); });

TEST_P(ReplaceKillTest, AKilledWriterLeavesOneWholeVersionAndNoTemporaryForLong) {
    TempFolder folder;
    const fs::path file = folder / "target";
    writeFile(file, version(0));
    // A fixed seed repeats the same kill delays, from 0 to 8 ms, on every run.
    std::mt19937 random(20261213);
    std::uniform_int_distribution<long> delay(0, 8000);
    int leftAfterKill = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t writer = ::fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) writeForever(file);
        sleepMicroseconds(delay(random));
        ASSERT_EQ(::kill(writer, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(writer, &status, 0), writer);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own after kill " << kill;
        const std::string text = readFile(file);
        ASSERT_TRUE(isWholeVersion(text)) << "torn file after kill " << kill << ": " << text.size() << " bytes";
        // Only counted and reported: a temporary may outlive a kill until the next replacement
        // removes it.
        if (temporariesIn(folder.path(), "target") > 0) ++leftAfterKill;
        // The next writer removes what the killed one left.
        if (kill % 10 == 9) {
            // After every tenth kill, a full replacement in the test process must clear whatever
            // the killed writers left.
            replaceFile(file, version(0));
            ASSERT_EQ(temporariesIn(folder.path(), "target"), 0u) << "after kill " << kill;
        }
    }
    std::cout << "[          ] " << kKills << " kills, a temporary file stood beside the target after " << leftAfterKill
              << " of them\n";
    // Records the count as a test property, which appears in gtest's XML output.
    RecordProperty("kills_leaving_a_temporary", leftAfterKill);
}

}  // namespace
}  // namespace zorbel::os
