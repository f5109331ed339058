// Opening and creating database files: what fails to open, and that a file that fails is
// left exactly as it was.

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/db/db_fixture.hpp"

namespace zorbel::db {
namespace {

using zorbel::testing::readFile;
using zorbel::testing::writeFile;

// The fixture's file has a Songs table whose declared columns come back with their names, kinds
// and sizes, such as 8 for ID.
TEST_F(DbTest, CreatedFileOpensWithItsDeclaredColumns) {
    auto c = connect();
    EXPECT_TRUE(c->tableExists("Songs"));
    std::vector<ColumnDef> columns = declaredColumns(*c, "Songs");
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].name, "ID");
    EXPECT_EQ(columns[0].kind, ColumnKind::WideText);
    EXPECT_EQ(columns[0].size, 8);
    EXPECT_EQ(columns[1].kind, ColumnKind::LongText);
    EXPECT_EQ(columns[2].kind, ColumnKind::Integer32);
    EXPECT_EQ(c->integrityCheck(), "ok");
}

TEST_F(DbTest, CreatingOverAnExistingFileFailsAndLeavesIt) {
    std::string before = readFile(file);
    // The fixture's file already exists, so creating it again must fail and leave its bytes as
    // they were.
    expectDbError(DbError::CannotOpen, [&] { createDatabase(text, songsTable()); });
    EXPECT_EQ(readFile(file), before);
}

// A creator killed while building leaves its private file and journal behind; the next
// creation in the folder removes them, and leaves those of a creator that is still running.
TEST(DbFiles, CreationRemovesWhatAKilledCreatorLeft) {
    zorbel::testing::TempFolder folder;
    const std::string file = (folder / "songs.db").string();
    // A child that exits at once and is reaped leaves a process id with no process behind it,
    // which names the abandoned creator's file. The test's parent process stands for a creator
    // that is still running.
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    const std::string abandoned = (folder / (".songs.db.tmp-" + std::to_string(dead) + "-1")).string();
    const std::string running = (folder / (".songs.db.tmp-" + std::to_string(getppid()) + "-1")).string();
    // A creator's private file is named .<name>.tmp-<pid>-<n>, and its journal sits beside it with
    // a -journal suffix.
    for (const std::string& name : {abandoned, abandoned + "-journal", running}) writeFile(name, "x");

    createDatabase(connectionTextFor(file), songsTable());

    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_FALSE(std::filesystem::exists(abandoned + "-journal"));
    EXPECT_TRUE(std::filesystem::exists(running));
    size_t entries = 0;
    for (auto it = std::filesystem::directory_iterator(folder.path()); it != std::filesystem::directory_iterator(); ++it)
        ++entries;
    // Only two entries may remain, so the new database's own temporary files must be gone as well.
    EXPECT_EQ(entries, 2u) << "the database and the running creator's file only";
}

TEST_F(DbTest, UnusableConnectionTextsFailToOpen) {
    // These are refused: another provider, no provider, text with no key at all, exclusive share
    // mode, and a file that does not exist, which must not be created.
    for (std::string t : {"Provider=SQLOLEDB;Data Source=" + file, "Data Source=" + file, std::string("garbage"),
                          connectionTextFor(file) + ";Mode=Share Exclusive",
                          connectionTextFor((folder / "missing.db").string())})
        expectDbError(DbError::CannotOpen, [&] { Connection::open(t); });
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.db"));
}

TEST(DbFiles, FilesThatAreNotDatabasesFailToOpenAndStayUnchanged) {
    zorbel::testing::TempFolder folder;
    // An empty file, text with a foreign header, a page of junk, and a SQLite header followed by
    // bytes that are not a database.
    const std::string contents[] = {"", "Standard Jet DB\0\0\0 not really", std::string(4096, 'x'),
                                    "SQLite format 3" + std::string(100, '\xff')};
    for (const std::string& bytes : contents) {
        std::string file = (folder / "foreign.mdb").string();
        writeFile(file, bytes);
        expectDbError(DbError::CannotOpen, [&] { Connection::open(connectionTextFor(file)); });
        EXPECT_EQ(readFile(file), bytes);
        // A failed open must not leave a write-ahead log beside the file.
        EXPECT_FALSE(std::filesystem::exists(file + "-wal"));
    }
}

TEST_F(DbTest, ReadOnlyFileFailsToOpenAndStaysUnchanged) {
    // unshare and mount need root.
    if (geteuid() != 0) GTEST_SKIP() << "needs a private mount namespace";
    std::string before = readFile(file);
    pid_t child = fork();
    if (child == 0) {
        // A read-only bind mount in a private namespace: root cannot write there either.
        std::string dir = folder.path().string();
        // Making / private keeps the new mounts inside the child's namespace. The bind mount has
        // to be remounted to become read-only, because Linux ignores MS_RDONLY on the first bind.
        bool ready = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                     mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                     mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
        if (!ready) _exit(2);
        try {
            Connection::open(text);
        } catch (const Error& e) {
            // The exit code tells the parent what happened: 0 for the expected CannotOpen, 3 for
            // another error, 1 if the file opened, and 2 if the namespace could not be set up.
            _exit(e.number() == errorNumber(DbError::CannotOpen) ? 0 : 3);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "mount namespaces unavailable";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file must be unchanged after the child's attempt.
    EXPECT_EQ(readFile(file), before);
}

}  // namespace
}  // namespace zorbel::db
