#pragma once
// MIDIFile: plays a MIDI file through the media control interpreter's "sequencer" device under
// an alias of its own. Commands that fail leave the state as it was and raise nothing; the
// host reads GetStatus (0 closed, 1 open, 2 playing). The state does not follow the device: at
// the end of the song it stays 2 until the host pauses or closes.
//
// File keeps the name as given, trimmed (this platform has no short names, so the name is
// quoted in the open command); a name that names no existing file is ignored.

#include <cstdint>
#include <string>

#include "frame/object.hpp"

namespace zorbel::playback {

class MIDIFile final : public Dispatchable<MIDIFile> {
public:
    static const ClassInfo& typeInfo();

    enum : int16_t { kClosed = 0, kOpen = 1, kPlaying = 2 };

    MIDIFile();
    ~MIDIFile() override;

    std::string File() const { return file_; }
    void setFile(std::string name);
    std::string DeviceAlias() const { return alias_; }
    void setDeviceAlias(std::string alias);
    void OpenFile();
    void Play();
    void Pause();
    void CloseFile();
    int32_t position();
    int32_t Length();
    int16_t GetStatus() const { return state_; }

private:
    bool send(const std::string& command);
    int32_t query(const std::string& item);

    std::string file_;
    std::string alias_;
    int16_t state_ = kClosed;
};

// `prefix` ("A" for MIDIFile, "B" for AudioCD) and a number 0..999 drawn from a generator
// seeded with the time of day's tick, so two objects made within one tick draw the same alias.
std::string timeOfDayAlias(const char* prefix);

}  // namespace zorbel::playback
