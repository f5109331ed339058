// writeAll: a buffer larger than a pipe holds arrives whole through many short writes, and a
// failing descriptor reports its errno instead of looping or claiming success.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/os/unique_fd.hpp"
#include "platform/os/write_all.hpp"

namespace zorbel::os {
namespace {

TEST(WriteAll, LargeBufferArrivesWholeThroughAPipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    std::vector<uint8_t> sent(1 << 20);
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i * 7 + i / 251);

    std::vector<uint8_t> received;
    std::thread reader([&] {
        uint8_t chunk[4096];
        ssize_t got;
        while ((got = ::read(readEnd.get(), chunk, sizeof chunk)) > 0) received.insert(received.end(), chunk, chunk + got);
    });
    const int error = writeAll(writeEnd.get(), sent.data(), sent.size());
    writeEnd.close();
    reader.join();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(received, sent);
}

TEST(WriteAll, FailureGivesTheErrno) {
    const uint8_t bytes[16] = {};
    UniqueFd readOnly(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(readOnly);
    EXPECT_EQ(writeAll(readOnly.get(), bytes, sizeof bytes), EBADF);
    UniqueFd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    EXPECT_EQ(writeAll(full.get(), bytes, sizeof bytes), ENOSPC);
}

TEST(WriteAll, NothingToWriteSucceedsWithoutWriting) {
    EXPECT_EQ(writeAll(-1, nullptr, 0), 0);
}

}  // namespace
}  // namespace zorbel::os
