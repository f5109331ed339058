// zorbel-remote-player: the stand-in for the outside player that the remote-control library
// drives by window messages. It owns windows of the outside player's classes, published for
// other processes, answers its query messages and carries out its menu commands, and plays
// through the media player control and this process's audio engine.
//
//   zorbel-remote-player [/ADD] [file ...]
//
// A second start hands its files to the running instance and ends. The process id of the
// running instance is in $ZORBEL_ROOT/remote-player.pid while it runs. ZORBEL_REMOTE_PLAYER_OUTPUT,
// when set, chooses the sound output in place of ZORBEL_AUDIO_OUTPUT (same forms), so a host's
// and the player's output can be kept apart. winamp.ini next to the program (the folder it was
// started from, links not followed) may list the accepted file types: value "extlist" of
// section "Winamp", types separated by ":".

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/error.hpp"
#include "hand_over.hpp"
#include "platform/audio/engine.hpp"
#include "platform/registry/registry.hpp"
#include "platform/system/ini_file.hpp"
#include "platform/window/pump.hpp"
#include "player_windows.hpp"
#include "remote_player.hpp"

namespace {

namespace fs = std::filesystem;
using namespace zorbel;

// The folder the program was started from: that of argv[0] when it names a path (a link named
// winamp.exe stays in its own folder), else that of the executable.
fs::path ownFolder(const char* argv0) {
    std::string invoked = argv0 != nullptr ? argv0 : "";
    if (invoked.find('/') != std::string::npos) return fs::absolute(fs::path(invoked)).parent_path();
    std::error_code error;
    fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::current_path() : self.parent_path();
}

// "mp3:WAV:\"a:b\"" -> mp3, wav, a:b (lower case; a quoted part stays whole).
std::vector<std::string> splitFileTypes(const std::string& list) {
    std::vector<std::string> types;
    std::string part;
    bool quoted = false;
    for (char c : list) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ':' && !quoted) {
            if (!part.empty()) types.push_back(part);
            part.clear();
        } else {
            part += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
    }
    if (!part.empty()) types.push_back(part);
    return types;
}

// Writes the process id for the time the instance runs; removes it when it still holds ours.
class PidFile {
public:
    PidFile() : path_(registry::rootFolder() / "remote-player.pid"), pid_(std::to_string(::getpid())) {
        std::ofstream(path_, std::ios::trunc) << pid_ << '\n';
    }
    ~PidFile() {
        std::ifstream in(path_);
        std::string stored;
        if (in >> stored && stored == pid_) fs::remove(path_);
    }
    PidFile(const PidFile&) = delete;
    PidFile& operator=(const PidFile&) = delete;

private:
    fs::path path_;
    std::string pid_;
};

int runInstance(const remote_player::Arguments& arguments, remote_player::StartLock& lock, const fs::path& folder) {
    remote_player::RemotePlayer player;
    player.setFileTypes(splitFileTypes(system::readIniValue((folder / "winamp.ini").string(), "Winamp", "extlist", "")));
    bool closed = false;
    {
        remote_player::PlayerWindows windows(player, [&closed] { closed = true; });
        windows.publish();
        PidFile pidFile;
        lock.release();
        if (arguments.add) {
            player.add(arguments.files);
        } else if (!arguments.files.empty()) {
            player.open(arguments.files);
        }
        window::runUntil([&closed] { return closed; });
        player.stopAndClose();
    }
    audio::Engine::instance().shutdown();  // completes a WAV output
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* output = std::getenv("ZORBEL_REMOTE_PLAYER_OUTPUT"); output != nullptr && *output != '\0') {
        ::setenv("ZORBEL_AUDIO_OUTPUT", output, 1);
    }
    try {
        const auto arguments = remote_player::parseArguments(argc, argv);
        remote_player::StartLock lock;
        if (remote_player::handToRunningInstance(arguments)) return 0;
        return runInstance(arguments, lock, ownFolder(argv[0]));
    } catch (const Error& e) {
        std::fprintf(stderr, "zorbel-remote-player: %s\n", e.what());
        return 1;
    }
}
