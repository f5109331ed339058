/*
 * Tests the file helpers against a fresh TempFolder per test. These cover existence checks that
 * follow symlinks, the quiet and reporting delete variants, folder creation, content comparison in
 * needsReplacing, and moveFile with and without replacement, including a move across file systems.
 */
#include "platform/system/file_ops.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "frame/error.hpp"
#include "platform/system/move_file.hpp"
#include "platform/system/needs_replacing.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::system {
namespace {

namespace fs = std::filesystem;

// path joins a name onto the temporary folder. write creates the file there and returns the same
// path text.
class FileOps : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) {
        testing::writeFile(folder_ / name, bytes);
        return path(name);
    }
    testing::TempFolder folder_;
};

TEST_F(FileOps, FileExistsOnlyForThingsThatAreNotFolders) {
    // The name holds characters a shell would treat specially, so the checks show they pass
    // through unchanged.
    write("file with spaces;$(x).txt", "x");
    fs::create_directory(folder_ / "folder");
    fs::create_symlink(folder_ / "file with spaces;$(x).txt", folder_ / "link");
    fs::create_symlink(folder_ / "missing", folder_ / "dangling");
    const std::pair<std::string, bool> cases[] = {
        {path("file with spaces;$(x).txt"), true}, {path("folder"), false}, {path("link"), true},
        {path("dangling"), false},                 {path("missing"), false}, {"", false},
    };
    // Only non-folders count, and a symlink is judged by its target: a link to a file counts,
    // while a dangling link and the empty path do not.
    for (const auto& [p, exists] : cases) EXPECT_EQ(fileExists(p), exists) << p;
}

TEST_F(FileOps, DeletingFiles) {
    std::string a = write("a", "x"), b = write("b", "x"), c = write("c", "x");
    removeFile(a);
    // removeFile and deleteFile are both silent when the file is already gone.
    removeFile(a);  // nothing there any more: still quiet
    EXPECT_FALSE(fs::exists(a));
    deleteFile(b);
    EXPECT_FALSE(fs::exists(b));
    EXPECT_NO_THROW(deleteFile(b));
    EXPECT_TRUE(deleteFileWithReport(c));
    EXPECT_FALSE(fs::exists(c));
    // deleteFileWithReport returns true both when it deletes the file and when the file is already
    // missing. A folder gives false, and deleteFile throws for it.
    EXPECT_TRUE(deleteFileWithReport(c));
    fs::create_directory(folder_ / "folder");
    EXPECT_FALSE(deleteFileWithReport(path("folder")));
    EXPECT_THROW(deleteFile(path("folder")), Error);
}

TEST_F(FileOps, CreateFolderMakesParentsAndRefusesFilesInTheWay) {
    std::string deep = path("one/two three/four");
    createFolder(deep);
    EXPECT_TRUE(fs::is_directory(deep));
    // Creating an existing folder, even with a trailing slash, does not throw.
    EXPECT_NO_THROW(createFolder(deep + "/"));
    write("blocker", "x");
    try {
        createFolder(path("blocker/sub"));
        ADD_FAILURE() << "made a folder below a file";
    } catch (const Error& error) {
        // A file where a parent folder should be gives kPathNotFound. A file at the target path
        // itself also throws.
        EXPECT_EQ(error.number(), err::kPathNotFound);
    }
    EXPECT_THROW(createFolder(path("blocker")), Error);
}

TEST_F(FileOps, NeedsReplacingComparesContents) {
    // Each file is 200003 bytes, so a difference in the last byte shows the whole content is
    // compared.
    std::string fresh = write("new", std::string(200000, 'a') + "end");
    struct Case {
        const char* name;
        std::string installed;  // "<missing>": no installed file
        bool expected;
    };
    const Case cases[] = {
        {"equal", std::string(200000, 'a') + "end", false},
        {"differs at the end", std::string(200000, 'a') + "enD", true},
        {"shorter", std::string(200000, 'a'), true},
        {"empty", "", true},
        {"missing", "<missing>", true},
    };
    for (const Case& c : cases) {
        std::string installed = path(std::string("installed-") + c.name);
        if (c.installed != "<missing>") write(std::string("installed-") + c.name, c.installed);
        // needsReplacing(fresh, installed) is true whenever the installed file is missing or
        // differs in any byte or in length.
        EXPECT_EQ(needsReplacing(fresh, installed), c.expected) << c.name;
    }
    // A missing fresh file throws rather than returning a result.
    EXPECT_THROW(needsReplacing(path("no-new-file"), fresh), Error);
}

TEST_F(FileOps, MoveWithoutReplaceKeepsAnExistingTarget) {
    std::string source = write("source", "new"), target = write("target", "old");
    // Without replace, an existing target stays as it is, the call returns false and the source
    // stays in place.
    EXPECT_FALSE(moveFile(source, target, false));
    EXPECT_EQ(testing::readFile(target), "old");
    EXPECT_TRUE(fs::exists(source));
    std::string fresh = path("fresh target");
    EXPECT_TRUE(moveFile(source, fresh, false));
    EXPECT_EQ(testing::readFile(fresh), "new");
    EXPECT_FALSE(fs::exists(source));
}

TEST_F(FileOps, MoveWithReplaceOverwrites) {
    std::string source = write("source", "new"), target = write("target", "old");
    EXPECT_TRUE(moveFile(source, target, true));
    EXPECT_EQ(testing::readFile(target), "new");
    EXPECT_FALSE(fs::exists(source));
    // A missing source or a missing target folder returns false without touching the target.
    EXPECT_FALSE(moveFile(path("missing"), target, true));
    EXPECT_FALSE(moveFile(target, path("no folder/target"), true));
    EXPECT_EQ(testing::readFile(target), "new");
}

TEST_F(FileOps, MoveAcrossFileSystemsCopiesIntoPlace) {
    // /dev/shm is a memory file system; the test folder normally lives elsewhere.
    std::string pattern = "/dev/shm/zorbel-move-XXXXXX";
    // The test skips if /dev/shm is missing or mkdtemp cannot make a folder there.
    if (!fs::is_directory("/dev/shm") || ::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no /dev/shm";
    struct stat here{}, there{};
    ::stat(folder_.path().c_str(), &here);
    ::stat(pattern.c_str(), &there);
    // The test skips when both paths share a device, since the move would then not cross file
    // systems.
    if (here.st_dev == there.st_dev) {
        fs::remove_all(pattern);
        GTEST_SKIP() << "test folder and /dev/shm share a file system";
    }
    std::string content(300000, 'z');
    for (bool replace : {false, true}) {
        std::string source = pattern + "/source";
        testing::writeFile(source, content);
        ::chmod(source.c_str(), 0750);
        std::string target = path(replace ? "replaced" : "placed");
        if (replace) write("replaced", "old");
        EXPECT_TRUE(moveFile(source, target, replace)) << replace;
        EXPECT_EQ(testing::readFile(target), content);
        EXPECT_FALSE(fs::exists(source));
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0750));
    }
    testing::writeFile(pattern + "/source", "new");
    // Without replace, the earlier target keeps its content and the move reports false.
    EXPECT_FALSE(moveFile(pattern + "/source", path("placed"), false));
    EXPECT_EQ(testing::readFile(path("placed")), content);
    size_t leftovers = 0;
    // Entries whose names start with a dot are counted as leftover temporary copies.
    for (const auto& entry : fs::directory_iterator(folder_.path()))
        leftovers += entry.path().filename().string()[0] == '.';
    EXPECT_EQ(leftovers, 0u) << "no temporary copies stay behind";
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace zorbel::system
