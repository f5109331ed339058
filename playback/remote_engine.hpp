#pragma once
// The universal player's remote engine: an object of the remote-control library's class API,
// created through the registry by its class identifier, driving the outside player. The calls
// go through the object's dispatch interface; failures raise as the object reports them.

#include <cstdint>
#include <string>

#include "frame/typeinfo.hpp"
#include "frame/variant.hpp"

namespace zorbel::playback {

class RemoteEngine {
public:
    // Raises error 429 when the class is not registered or its library cannot be loaded.
    RemoteEngine();

    bool startWinAmp();
    int32_t killWinAmp();
    void loadFile(const std::string& fileName);
    void startPlay();
    void pause();
    void stop();
    int32_t position();                      // milliseconds
    void setPosition(int32_t milliseconds);
    int32_t trackLength();                   // seconds
    int16_t playState();                     // 1 playing, 0 stopped, 3 paused
    void setVolume(int16_t level);
    void showWindows();
    void hideWindows();
    void preferencesDialog();

private:
    Variant call(const char* member, Args args = {});

    ObjectRef api_;
};

}  // namespace zorbel::playback
