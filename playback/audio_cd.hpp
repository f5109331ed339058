#pragma once
// AudioCD: plays an audio CD through the media control interpreter's "cdaudio" device under an
// alias of its own ("B" and a number 0..999 drawn at creation). Commands raise, when the device
// fails them, the error 0x80040000 + the classic error number with the description
// "MCI-Fehler: " and the German error text, and leave the state as it was. Queries return the
// device's reply texts in the current time format; while closed every member but OpenCD,
// DeviceAlias, TimeFormat and GetStatus does nothing and answers "", 0 or False.
//
// The state (GetStatus: 0 closed, 1 open, 2 playing) records the last successful command and
// does not follow the device; Mode gives the device's own view.

#include <cstdint>
#include <string>

#include "frame/object.hpp"

namespace zorbel::playback {

class AudioCD final : public Dispatchable<AudioCD> {
public:
    static const ClassInfo& typeInfo();

    enum : int16_t { kClosed = 0, kOpen = 1, kPlaying = 2 };
    enum : int16_t { kMilliseconds = 0, kMsf = 1, kTmsf = 2 };

    AudioCD();
    ~AudioCD() override;

    void OpenCD(std::string drive);
    void CloseCD();
    void Play();
    void Pause();
    void GoStart();
    void GoEnd();
    void DoorOpen();
    void DoorClose();

    std::string position();
    void setPosition(std::string value);
    int16_t CurrentTrack();
    void setCurrentTrack(int16_t track);
    int16_t TimeFormat() const { return timeFormat_; }
    void setTimeFormat(int16_t format);
    std::string TotalLength() { return query("length"); }
    std::string StartPosition() { return query("start position"); }
    std::string Mode() { return query("mode"); }
    std::string TrackType(int16_t track) { return query("cdaudio type track " + std::to_string(track)); }
    std::string TrackLength(int16_t track) { return query("track length " + std::to_string(track)); }
    std::string TrackPosition(int16_t track) { return query("position track " + std::to_string(track)); }
    int16_t TotalTracks() { return queryNumber("number of tracks"); }
    bool CDPresent();
    std::string DeviceAlias() const { return alias_; }
    void setDeviceAlias(std::string alias);
    int16_t GetStatus() const { return state_; }

private:
    // Sends a command; raises the device's error. Nothing is sent while closed.
    void command(const std::string& text);
    // The error number of a command, without raising.
    uint32_t send(const std::string& text);
    // "status <alias> <item>": the reply, or "" while closed.
    std::string query(const std::string& item);
    int16_t queryNumber(const std::string& item);
    // Sends the time format command of `format`; returns its error number.
    uint32_t sendTimeFormat(int16_t format);

    std::string alias_;
    int16_t state_ = kClosed;
    int16_t timeFormat_ = kMilliseconds;
};

}  // namespace zorbel::playback
