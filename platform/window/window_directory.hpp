#pragma once
// The entries of published windows inside the runtime folder (internal to this folder). Each
// window is one file "<pid>.<handle>.win" holding its class name, a NUL and its title; each
// publishing process listens on "<pid>.sock".

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window_handle.hpp"

namespace zorbel::window::detail {

struct WindowEntry {
    pid_t process = 0;
    WindowHandle window = kNoWindow;
    std::string className;
    std::string title;
    int64_t publishedAt = 0;  // modification time in nanoseconds: newer entries win
};

std::string socketName(pid_t process);

// Written under a temporary name and renamed, so readers never see half an entry.
bool writeEntry(int folderFd, pid_t process, WindowHandle window, const std::string& className,
                const std::string& title);
void removeEntry(int folderFd, pid_t process, WindowHandle window);
// Every readable entry; files that are not entries, or are malformed, are skipped.
std::vector<WindowEntry> listEntries(int folderFd);
// Removes the entries and the socket of a process that has ended.
void removeProcessFiles(int folderFd, pid_t process);

// False only when the process certainly does not exist.
bool processExists(pid_t process);

}  // namespace zorbel::window::detail
