#pragma once
// The folder that holds the published windows of all processes sharing a registry root
// (internal to this folder).

#include <optional>
#include <string>
#include <string_view>

#include "platform/os/unique_fd.hpp"

namespace zorbel::window::detail {

// The folder opened as a descriptor. With `create`, missing folders are made (0700). nullopt
// when it is missing, is no folder, belongs to another user or is open to group or others.
std::optional<os::UniqueFd> openRuntimeFolder(bool create);

// A path that names `name` inside the opened folder however long the folder's own path is
// (socket addresses are limited to 107 bytes).
std::string pathInFolder(int folderFd, std::string_view name);

}  // namespace zorbel::window::detail
