#pragma once
// The command line of the stand-in and the hand-over of its files to a running instance.
//
// Arguments are file names, taken byte for byte, except the switch "/ADD" (any letter case),
// which makes the files join the playlist without playing; without it they replace the
// playlist and the first one plays. A relative name is made absolute against the folder the
// program was started in, so the running instance finds the same file.

#include <string>
#include <string_view>
#include <vector>

namespace zorbel::remote_player {

struct Arguments {
    bool add = false;
    std::vector<std::string> files;
};

Arguments parseArguments(int argc, char** argv);

// File names joined, each ended by a NUL (a name never holds one).
std::string encodeFiles(const std::vector<std::string>& files);
std::vector<std::string> decodeFiles(std::string_view bytes);

// Hands the files to the running instance, if there is one that answers; true when it took them.
bool handToRunningInstance(const Arguments& arguments);

// Keeps other starts of the stand-in waiting while one decides whether it is the running
// instance and, if so, publishes its windows.
class StartLock {
public:
    StartLock();
    ~StartLock();
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;
    void release();

private:
    int fd_ = -1;
};

}  // namespace zorbel::remote_player
