#pragma once
// Reading a whole file into memory, capped: the size is checked before anything is read, and a
// file that grows past the cap while it is read is refused as well. Never raises for the file's
// own sake; the result says what was found.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace zorbel::os {

struct WholeFile {
    enum class Status {
        Read,            // bytes hold the whole file (possibly empty)
        Missing,         // no such file (ENOENT, or a missing folder on the way: ENOTDIR)
        NotRegularFile,  // a folder, device, pipe or socket: refused without reading
        TooLarge,        // more than the cap
        Failed,          // any other failure; error holds errno
    };
    Status status = Status::Failed;
    int error = 0;  // errno for Missing and Failed
    std::vector<uint8_t> bytes;

    bool read() const { return status == Status::Read; }
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

WholeFile readWholeFile(const std::filesystem::path& file, uint64_t maxBytes);

}  // namespace zorbel::os
