/*
 * Tests readWholeFile, which reads a file up to a byte cap and returns the bytes with a status
 * telling a read apart from a file that is too large, missing or not a regular file.
 */
#include "platform/os/whole_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/temp_root.hpp"

namespace zorbel::os {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::writeFile;
using Status = WholeFile::Status;

TEST(WholeFileTest, ReadsWhatFitsAndRefusesTheRest) {
    TempFolder folder;
    writeFile(folder / "empty", "");
    writeFile(folder / "ten", "0123456789");
    fs::create_directory(folder / "sub");
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        uint64_t cap;
        Status status;
        std::string bytes;
    };
    // A cap equal to the size reads the file. One byte less, or a cap of 0, gives TooLarge with no
    // text, and a path that runs through a regular file counts as Missing.
    const Case cases[] = {
        {"empty", 100, Status::Read, ""},
        {"ten", 10, Status::Read, "0123456789"},
        {"ten", 9, Status::TooLarge, ""},
        {"ten", 0, Status::TooLarge, ""},
        {"missing", 100, Status::Missing, ""},
        {"ten/below-a-file", 100, Status::Missing, ""},
        {"sub", 100, Status::NotRegularFile, ""},
        {"pipe", 100, Status::NotRegularFile, ""},  // refused without waiting for a writer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " capped at " + std::to_string(c.cap));
        const WholeFile file = readWholeFile(folder / c.name, c.cap);
        EXPECT_EQ(file.status, c.status);
        EXPECT_EQ(file.text(), c.bytes);
    }
}

TEST(WholeFileTest, ReadsFilesLargerThanOneGrowthStep) {
    TempFolder folder;
    // Markers at a step of 4093 bytes, which is not a power of two, make any chunk placed at the
    // wrong offset visible; the cap equals the size exactly.
    std::string big(300 * 1024 + 7, 'x');
    for (size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>('a' + i % 26);
    writeFile(folder / "big", big);
    const WholeFile file = readWholeFile(folder / "big", big.size());
    ASSERT_TRUE(file.read());
    EXPECT_EQ(file.text(), big);
}

}  // namespace
}  // namespace zorbel::os
