#pragma once
// The names of the temporary files that stand beside a file while it is being replaced:
// ".<file name>.tmp-<writer's process id>-<serial>". The process id in the name lets a later
// writer tell a file abandoned by a killed writer from one a live writer is about to rename.
// Writers that build a file under a private name of their own (the database catalog) use the
// same names, so their leftovers are cleared by the same rule; files that belong with a
// temporary file carry its name plus a suffix ("-journal") and are cleared with it.

#include <filesystem>
#include <string>
#include <string_view>

namespace zorbel::os {

// Long file names are cut in the prefix so the temporary name stays within the name limit.
std::string temporaryPrefix(std::string_view fileName);

// A fresh name for a temporary file of `fileName`, different on every call in this process.
std::string temporaryName(std::string_view fileName);

// Removes the temporary files of `fileName` in `folder` whose writer process no longer exists.
// Files of this process and of processes it cannot signal are left. Never raises.
void removeAbandonedTemporaries(const std::filesystem::path& folder, std::string_view fileName);

}  // namespace zorbel::os
