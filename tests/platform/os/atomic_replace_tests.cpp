/*
 * Exercises replaceFile, which writes a file's new content through a temporary file, and checks
 * content, permission bits, owner, time stamps, error numbers and error source, the refusal of
 * pipes and devices, a write cut short, a failed folder sync, long names, and the removal of
 * temporaries left by dead writers. The parameterised fixture sets the process-wide fault_hooks
 * switch for named temporaries in SetUp. It resets that switch and the folder-sync fault in
 * TearDown, so a test that fails midway does not change the next one. Most tests end by listing
 * the folder, where any leftover temporary would show.
 */
#include "platform/os/atomic_replace.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "platform/os/fault_hooks.hpp"
#include "platform/os/file_failure.hpp"
#include "tests/support/errors.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::os {
namespace {

namespace fs = std::filesystem;
using testing::errorOf;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// Returns the names of every entry in the folder, sorted because directory_iterator gives no fixed
// order; comparing the whole list catches stray temporaries as well as missing files.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Returns the permission bits, including the set-id and sticky bits, without the file-type bits; a
// failed stat is reported by EXPECT_EQ and then yields 0 from the zero-initialised struct.
mode_t modeOf(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_mode & 07777;
}

// Sets the process umask for its lifetime; umask returns the previous mask, which the destructor
// puts back so later code runs under the umask it started with.
class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskScope() { ::umask(saved_); }

private:
    mode_t saved_;
};

// Every test runs once with anonymous temporary files and once with named ones.
class AtomicReplaceTest : public ::testing::TestWithParam<bool> {
protected:
    // true makes replaceFile use named temporary files instead of anonymous ones; the switch is
    // process-wide, not per fixture.
    void SetUp() override { fault_hooks::writeNamedTemporaries(GetParam()); }
    // Resetting both hooks here keeps a failed assertion, which leaves the test body early, from
    // carrying the named mode or an injected fault into the next test.
    void TearDown() override {
        fault_hooks::writeNamedTemporaries(false);
        fault_hooks::failFolderSyncWith(0);
    }
    TempFolder folder_;
};

// The name generator turns the bool into a readable suffix, so each test is listed once as
// Anonymous and once as Named.
INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicReplaceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Named") : std::string("Anonymous"); });

// Covers creating, growing and emptying the file; the final listing shows that no temporary
// remains after three replacements.
TEST_P(AtomicReplaceTest, WritesAndReplacesLeavingOnlyTheTarget) {
    const fs::path file = folder_ / "data.txt";
    replaceFile(file, "first");
    EXPECT_EQ(readFile(file), "first");
    replaceFile(file, "second, longer");
    replaceFile(file, "");
    EXPECT_EQ(readFile(file), "");
    EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"data.txt"});
}

TEST_P(AtomicReplaceTest, NewFilesHonourTheUmaskAndReplacedFilesKeepTheirMode) {
    // Worked example: under umask 077 a new file should get 0666 & ~077 = 0600, and under 022 it
    // should get 0644.
    for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
        SCOPED_TRACE("umask " + std::to_string(mask));
        UmaskScope scope(mask);
        const fs::path file = folder_ / ("new-" + std::to_string(mask));
        replaceFile(file, "x");
        EXPECT_EQ(modeOf(file), 0666 & ~mask);
    }
    // Under umask 0 a freshly created file would come out 0666, so reading 0640 afterwards shows
    // that the mode was copied from the replaced file and not derived from the umask.
    UmaskScope scope(0);
    const fs::path kept = folder_ / "kept";
    writeFile(kept, "old");
    ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
    replaceFile(kept, "new");
    EXPECT_EQ(modeOf(kept), 0640u);
}

TEST_P(AtomicReplaceTest, FailuresRaiseTheFileErrorNamingThePathAndLeaveNothing) {
    fs::create_directory(folder_ / "sub");
    writeFile(folder_ / "old", "old");
    struct Case {
        const char* target;
        int32_t number;
    };
    // Each target makes the write fail at a different step, and the expected number tells the
    // three causes apart.
    const Case cases[] = {
        {"sub", err::kPathFileAccessError},    // a folder is not replaced
        {"missing/file", err::kFileNotFound},  // no folder to write into
        {"old/below", err::kPathNotFound},     // a file where a folder should be
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const fs::path target = folder_ / c.target;
        try {
            // errorSource is passed in and must come back unchanged as the error's source.
            replaceFile(target, "new", {.errorSource = "Test.Source"});
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), c.number) << e.description();
            EXPECT_EQ(e.source(), "Test.Source");
            EXPECT_NE(e.description().find(target.string()), std::string::npos) << e.description();
        }
    }
    // The untouched file and the listing show that the failed replacements changed no other file,
    // left no temporaries and did not create the missing folder.
    EXPECT_EQ(readFile(folder_ / "old"), "old");
    EXPECT_EQ(namesIn(folder_.path()), (std::vector<std::string>{"old", "sub"}));
}

// A pipe or a device named as the target is refused and stays what it was.
TEST_P(AtomicReplaceTest, TargetsThatAreNotRegularFilesAreRefusedAndKept) {
    const fs::path pipe = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<std::string> names{"pipe"};
    std::vector<fs::path> targets{pipe};
    // A private copy of the null device where the test may make one (never the real one).
    const fs::path null = folder_ / "null";
    // mknod of a character device normally needs privilege; when it fails, the test runs with the
    // pipe alone. Inserting at the front keeps names sorted, since "null" sorts before "pipe".
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        targets.push_back(null);
        names.insert(names.begin(), "null");  // sorted
    }
    for (const fs::path& target : targets) {
        SCOPED_TRACE(target.string());
        // Both kinds of target must be refused with the same access error instead of being opened
        // and written through.
        EXPECT_EQ(errorOf([&] { replaceFile(target, "new"); }), err::kPathFileAccessError);
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    // The device check applies only when the device node was made above.
    if (targets.size() > 1) {
        EXPECT_TRUE(fs::is_character_file(null));
    }
    EXPECT_EQ(namesIn(folder_.path()), names);
}

// A write cut short by the file size limit (as by a full disk) keeps the old file and leaves no
// temporary file. Run in a child so the limit does not reach the test program.
TEST_P(AtomicReplaceTest, AWriteCutShortLeavesTheOldFileAndNoTemporary) {
    const fs::path file = folder_ / "limited";
    writeFile(file, "old content");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the child, so replaceFile gets to report it.
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft and hard limits are both 4096 bytes, far below the 100000 bytes written next,
        // so writing the temporary is cut short.
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child's exit status carries the verdict: 0 only when the error number was
        // kDeviceIoError. _exit skips gtest's and the C library's exit handling in the forked
        // copy.
        const int number = errorOf([&] { replaceFile(file, std::string(100000, 'n')); });
        ::_exit(number == err::kDeviceIoError ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checking for a normal exit as well as the code separates a wrong error number (exit 1) from
    // a crash or a kill.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the cut write did not raise error 57";
    EXPECT_EQ(readFile(file), "old content");
    EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"limited"});
}

TEST_P(AtomicReplaceTest, KeepingStampsKeepsTimesAndRefusesReadOnlyFiles) {
    const fs::path file = folder_ / "picture.jpg";
    writeFile(file, "old");
    // utimensat takes the access time first and the modification time second; the nanoseconds are
    // zero, so comparing seconds is exact.
    const timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    replaceFile(file, "new", {.keepStamps = true});
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(info.st_mtim.tv_sec, 1100000000);
    EXPECT_EQ(readFile(file), "new");

    // Once the file is made read-only, a replacement that keeps stamps is refused, and the content
    // stays the last successful version.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_EQ(errorOf([&] { replaceFile(file, "newer", {.keepStamps = true}); }), err::kPathFileAccessError);
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"picture.jpg"});
}

TEST_P(AtomicReplaceTest, AFailedFolderSyncSaysTheContentIsInPlaceAndARetryIsHarmless) {
    const fs::path file = folder_ / "settings";
    writeFile(file, "old");
    // Injects EIO as the result of the folder sync while everything else in the replacement
    // succeeds.
    fault_hooks::failFolderSyncWith(EIO);
    try {
        replaceFile(file, "new", {.errorSource = "Test.Source"});
        ADD_FAILURE() << "no error";
    } catch (const NotDurableError& e) {
        EXPECT_EQ(e.number(), err::kDeviceIoError);
        EXPECT_EQ(e.source(), "Test.Source");
        EXPECT_NE(e.description().find("in place"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find("power loss"), std::string::npos) << e.description();
        EXPECT_NE(e.description().find(file.string()), std::string::npos) << e.description();
    }
    // Despite the error, the file already holds the new content, as the message says.
    EXPECT_EQ(readFile(file), "new");
    fault_hooks::failFolderSyncWith(0);
    // With the fault cleared, repeating the same replacement succeeds and leaves only the target.
    replaceFile(file, "new");
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{"settings"});
}

TEST_P(AtomicReplaceTest, LongFileNamesGetTemporaryNamesWithinTheLimit) {
    // A temporary name built by adding a prefix and a suffix to this 250-character name would pass
    // the 255-byte name limit common to Linux file systems, so replaceFile must keep the temporary
    // name within it.
    const std::string name(250, 'n');
    replaceFile(folder_ / name, "content");
    EXPECT_EQ(readFile(folder_ / name), "content");
    EXPECT_EQ(namesIn(folder_.path()), std::vector<std::string>{name});
}

TEST_P(AtomicReplaceTest, ReplacingAnotherUsersFileKeepsItsOwner) {
    // Giving a file to another owner needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "needs the privilege to give files away";
    const fs::path file = folder_ / "theirs";
    writeFile(file, "old");
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    // The replacement must carry over the old file's owner and group, not those of the process,
    // which is root here.
    replaceFile(file, "new");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
}

// The temporary file of a writer that died is removed by the next replacement; those of live
// writers (this process, process 1) and files that merely look similar stay.
TEST(AbandonedTemporariesTest, TheNextReplacementRemovesOnlyThoseOfDeadWriters) {
    TempFolder folder;
    // A child that exits at once and is reaped leaves a process id with no live process behind it.
    const pid_t dead = ::fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
    // Temporaries of the target "hive" are named .hive.tmp-<pid>-<suffix>; only this one names a
    // dead process.
    const std::string deadName = ".hive.tmp-" + std::to_string(dead) + "-1f";
    const std::string ownName = ".hive.tmp-" + std::to_string(::getpid()) + "-2f";
    // Process 1 is live, so its temporary must stay.
    const std::string initName = ".hive.tmp-1-3f";
    // Same dead pid but a different prefix, so it belongs to another target and must stay.
    const std::string otherFile = ".other.tmp-" + std::to_string(dead) + "-4f";
    // The pid field starts with a letter, so the name does not fit the pattern and stays.
    const std::string notOurs = ".hive.tmp-x" + std::to_string(dead) + "-5f";
    for (const std::string& name : {deadName, ownName, initName, otherFile, notOurs}) writeFile(folder / name, "t");
    replaceFile(folder / "hive", "content");
    // Everything except deadName is expected to survive the replacement of hive.
    std::vector<std::string> expected{ownName, initName, notOurs, otherFile, "hive"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder.path()), expected);
}

}  // namespace
}  // namespace zorbel::os
