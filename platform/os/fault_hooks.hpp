#pragma once
// Test hooks of the file layer: faults that a test cannot provoke from outside on an ordinary
// file system. Production code never calls them.

namespace zorbel::os::fault_hooks {

// Makes the folder sync after every following rename fail with `errnoValue`, as a failing disk
// would; 0 restores the normal behaviour.
void failFolderSyncWith(int errnoValue);

// Makes replacements write named temporary files as on a file system without anonymous files
// (true), or use anonymous files where possible again (false).
void writeNamedTemporaries(bool named);

}  // namespace zorbel::os::fault_hooks
