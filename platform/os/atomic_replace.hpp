#pragma once
// Replacing a file atomically. The new content is written to a file in the target's folder,
// flushed to disk and renamed over the target, so a reader, a crash or a failed write sees
// either the old file or the new one, never a partial file. The rules every writer shares:
//
// - Where the file system allows it the content goes to an anonymous file (O_TMPFILE) that is
//   given a temporary name only just before the rename, so a writer killed while writing leaves
//   nothing behind. Elsewhere a named temporary file is written and removed on every error path.
//   Temporary files abandoned by a killed writer are removed by the next replacement of the same
//   file (see README.md).
// - A new file gets the permissions 0666 less the process's umask; a replaced file keeps its
//   permissions (and, where the process may set it, its owner).
// - Failures before the rename raise the standard file errors (53, 57, 61, 70, 75, 76 ...) with
//   the path and the system's reason, and leave the old file as it was.
// - When the folder sync after the rename fails, the new content is in place but may not
//   survive a power loss: NotDurableError (file_failure.hpp) says so, and a retry is harmless.

#include <filesystem>
#include <string>
#include <string_view>

#include "frame/error.hpp"

namespace zorbel::os {

struct ReplaceOptions {
    // The source that raised errors carry.
    std::string errorSource = kDefaultErrorSource;
    // For replacements that should look like an edit (the image savers): a replaced file keeps
    // its access and modification times, and an existing file without any write permission
    // counts as read-only and is not replaced (error 75).
    bool keepStamps = false;
};

void replaceFile(const std::filesystem::path& target, std::string_view content, const ReplaceOptions& options = {});

}  // namespace zorbel::os
