#pragma once
// A program held in an anonymous in-memory file, for running program bytes where no folder at
// hand allows running programs (a temporary folder mounted "noexec"). The program is started
// through the process runner by path(), a name of the in-memory file that stays valid while
// this object lives; nothing is ever written to a file system.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/os/unique_fd.hpp"

namespace zorbel::system {

class InMemoryProgram {
public:
    // nullopt when the system gives no executable in-memory file.
    static std::optional<InMemoryProgram> create(std::string_view name, std::span<const uint8_t> bytes);

    // "/proc/<this process>/fd/<n>": a child started from it runs the bytes even though the
    // runner closes the child's inherited descriptors before the program starts.
    std::string path() const;

private:
    explicit InMemoryProgram(os::UniqueFd fd) : fd_(std::move(fd)) {}
    os::UniqueFd fd_;  // read-only: a writable descriptor would make starting it fail (ETXTBSY)
};

}  // namespace zorbel::system
