/*
 * Checks findFilePaths and findFiles against a scratch tree. Matching ignores letter case, and
 * results are full paths sorted by name without case, with a folder's files ahead of its
 * subfolders. Missing folders, symlink loops and unreadable folders give empty or partial results
 * rather than errors. Each test builds its files through the fixture and compares the result with
 * expected paths built from the same folder.
 */
#include "platform/system/find_files.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/temp_root.hpp"

namespace zorbel::system {
namespace {

using Paths = std::vector<std::string>;
namespace fs = std::filesystem;

// Gives each test a fresh TempFolder. add writes a one-byte file at a relative path, and path and
// paths turn relative names into the full strings findFilePaths returns, so no expectation
// hard-codes the temporary location.
class FindFiles : public ::testing::Test {
protected:
    void add(const std::string& relative) { testing::writeFile(folder_ / relative, "x"); }
    std::string path(const std::string& relative) const { return (folder_ / relative).string(); }
    Paths paths(std::initializer_list<const char*> relatives) const {
        Paths out;
        for (const char* r : relatives) out.push_back(path(r));
        return out;
    }
    testing::TempFolder folder_;
};

TEST_F(FindFiles, FilesInNameOrderWithoutCaseThenEachSubfolder) {
    // c.MP3 must match *.mp3, so patterns ignore case, and skip.txt must not match. The expected
    // order puts Sub1 before sub2 and, inside Sub1, y.mp3 before deeper/x.mp3, so a folder's files
    // come before any of its subfolders.
    for (const char* file : {"b.mp3", "A.mp3", "c.MP3", "a2.mp3", "skip.txt", "sub2/z.mp3", "Sub1/y.mp3",
                             "Sub1/deeper/x.mp3", "sub2/a.mp3"})
        add(file);
    EXPECT_EQ(findFilePaths(folder_.path().string(), "*.mp3", true),
              paths({"A.mp3", "a2.mp3", "b.mp3", "c.MP3", "Sub1/y.mp3", "Sub1/deeper/x.mp3", "sub2/a.mp3",
                     "sub2/z.mp3"}));
    // Without recursion only the four top-level matches remain.
    EXPECT_EQ(findFilePaths(folder_.path().string(), "*.mp3", false), paths({"A.mp3", "a2.mp3", "b.mp3", "c.MP3"}));
}

TEST_F(FindFiles, NamesEqualWithoutCaseKeepAFixedOrder) {
    for (const char* file : {"a.txt", "A.txt"}) add(file);
    // The two names are equal without case, so the tie falls to plain byte order, where A sorts
    // before a.
    EXPECT_EQ(findFilePaths(folder_.path().string(), "*", false), paths({"A.txt", "a.txt"}));
}

TEST_F(FindFiles, TrailingSeparatorAndCollectionForm) {
    add("one.wav");
    // A trailing slash on the folder must not produce a doubled separator in the returned paths.
    EXPECT_EQ(findFilePaths(folder_.path().string() + "/", "*.*", false), paths({"one.wav"}));
    Ref<Collection> found = findFiles(folder_.path().string(), "ONE.WAV", false);
    ASSERT_EQ(found->Count(), 1);
    // Collection items are counted from 1.
    EXPECT_EQ(found->Item(Variant(1)).toString(), path("one.wav"));
}

TEST_F(FindFiles, MissingFolderGivesNothing) {
    EXPECT_TRUE(findFilePaths(path("does-not-exist"), "*", true).empty());
    add("file");
    // Pointing at a regular file instead of a folder also yields nothing, not an error.
    EXPECT_TRUE(findFilePaths(path("file"), "*", true).empty());
    EXPECT_EQ(findFiles(path("does-not-exist"), "*", true)->Count(), 0);
}

TEST_F(FindFiles, LinksNeverLeadIntoLoops) {
    add("real/song.mp3");
    fs::create_symlink(folder_.path(), folder_ / "real/loop");
    fs::create_symlink(folder_ / "real/song.mp3", folder_ / "link.mp3");
    fs::create_symlink(folder_ / "gone.mp3", folder_ / "dangling.mp3");
    // Nothing under real/loop is listed, so the link back to the root is not walked, and the
    // dangling link is dropped; the link to a real file is listed under its own name.
    EXPECT_EQ(findFilePaths(folder_.path().string(), "*", true), paths({"link.mp3", "real/song.mp3"}));
}

TEST_F(FindFiles, OddNamesComeBackByteForByte) {
    const std::string odd = "\xFF odd ;$(x) \"q\"\n.mp3";
    add(odd);
    add("\xC3\x89T\xC3\x89.mp3");  // "ÉTÉ.mp3"
    // The pattern matches the UTF-8 name without regard to case, and the stored name comes back
    // with its original bytes.
    EXPECT_EQ(findFilePaths(folder_.path().string(), "\xC3\xA9t\xC3\xA9.*", false), paths({"\xC3\x89T\xC3\x89.mp3"}));
    EXPECT_EQ(findFilePaths(folder_.path().string(), "*odd*", false), Paths{path(odd)});
}

TEST_F(FindFiles, UnreadableSubfolderIsSkipped) {
    // Permissions do not stop root, so the search runs as the unprivileged "nobody" in a child,
    // over a tree that nobody may enter except for the locked folder.
    std::string pattern = "/tmp/zorbel-find-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the real folder name used below.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    fs::path root = pattern;
    testing::writeFile(root / "a.txt", "x");
    testing::writeFile(root / "locked/hidden.txt", "x");
    testing::writeFile(root / "open/b.txt", "x");
    ::chmod(root.c_str(), 0755);
    ::chmod((root / "open").c_str(), 0755);
    ::chmod((root / "locked").c_str(), 0700);
    if (::geteuid() != 0) {
        // Without root the locked folder is already closed to us.
        ::chmod((root / "locked").c_str(), 0);
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // If the child runs as root and cannot drop its ids, it exits with 2 so the status check
        // fails instead of a root search passing. _exit skips the test framework's exit handlers
        // in the forked copy.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        std::string joined;
        for (const std::string& p : findFilePaths(root.string(), "*.txt", true)) joined += p + "\n";
        ssize_t written = ::write(pipeFds[1], joined.data(), joined.size());
        ::_exit(written == static_cast<ssize_t>(joined.size()) ? 0 : 3);
    }
    ::close(pipeFds[1]);
    // The parent closes its write end first; otherwise read would never see end of file while the
    // child's copy is the only writer.
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod((root / "locked").c_str(), 0700);
    fs::remove_all(root);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // hidden.txt is absent, yet the search still returned the files in the readable folders.
    EXPECT_EQ(output, (root / "a.txt").string() + "\n" + (root / "open/b.txt").string() + "\n");
}

}  // namespace
}  // namespace zorbel::system
