/*
 * Builds the Error for a failed system call on a path, keeping fileError's number and source and
 * appending the quoted path and strerror's reason.
 */
#include "platform/os/file_failure.hpp"

#include <cstring>

namespace zorbel::os {

Error fileFailure(int errnoValue, const std::filesystem::path& path, const std::string& source) {
    const Error base = fileError(errnoValue, source);
    return Error(base.number(), base.description() + ": '" + path.string() + "' (" + std::strerror(errnoValue) + ")",
                 source);
}

}  // namespace zorbel::os
