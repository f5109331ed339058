#pragma once
// The module sound system shared by the library's users on one thread: started when the first
// user comes, shut down when the last one leaves, with the embedded start-up configuration
// written to a temporary file.

#include <cstdint>
#include <string>

namespace zorbel::playback {

bool MidasAcquire();
bool MidasRelease();

// One use of the sound system for as long as the object lives: acquired when it is made,
// released when it goes, also when an exception leaves the scope.
class MidasHold {
public:
    MidasHold() : held_(MidasAcquire()) {}
    ~MidasHold() {
        if (held_) MidasRelease();
    }
    MidasHold(const MidasHold&) = delete;
    MidasHold& operator=(const MidasHold&) = delete;

    // False when the sound system could not be started; nothing is then held.
    explicit operator bool() const { return held_; }

private:
    bool held_;
};

int32_t midasUserCount();
// The configuration file in use; "" before the first start.
const std::string& midasConfigPath();
void setMidasConfigPath(std::string path);
// The temporary file the last start wrote; "" before the first start.
const std::string& midasStartupConfigPath();

}  // namespace zorbel::playback
