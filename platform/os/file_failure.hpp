#pragma once
// Errors of the file layer: a failed system call on a path as a standard file error (53, 57,
// 61, 70, 75, 76 ...) whose description names the path and the system's reason.

#include <filesystem>
#include <string>

#include "frame/error.hpp"

namespace zorbel::os {

Error fileFailure(int errnoValue, const std::filesystem::path& path, const std::string& source = kDefaultErrorSource);

// Raised when a replacement reached its file but the folder sync after the rename failed: the
// new content is in place and readable, but may not survive a power loss. Writing the same
// content again is harmless and is the way to make it durable.
class NotDurableError : public Error {
public:
    using Error::Error;
};

}  // namespace zorbel::os
