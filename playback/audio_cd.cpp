/*
 * Drives a CD through media control command strings that all name the object's alias. command()
 * raises the device's error, while send() only returns it. Either way, state_ changes only after a
 * command succeeds, because the throw comes first. query() issues "status <alias> <item>" and
 * returns the reply text whatever the error. The time format is stored locally and sent to the
 * device only while it is open.
 */
#include "playback/audio_cd.hpp"

#include <cmath>

#include "frame/class_builder.hpp"
#include "frame/error.hpp"
#include "frame/text.hpp"
#include "frame/variant.hpp"
#include "platform/mci/error_text.hpp"
#include "platform/mci/reply_buffer.hpp"
#include "playback/midi_file.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::playback {

namespace {

// The leading space is needed because the words are appended right after the alias. Unknown
// formats fall back to milliseconds, although setTimeFormat never stores one.
const char* timeFormatWords(int16_t format) {
    switch (format) {
        case AudioCD::kMsf: return " time format msf";
        case AudioCD::kTmsf: return " time format tmsf";
        default: return " time format milliseconds";
    }
}

// The device's error number is offset by kUserErrorBase, and its text follows the fixed prefix.
[[noreturn]] void raiseMciError(uint32_t error) {
    throw Error(kUserErrorBase + static_cast<int32_t>(error),
                "MCI-Fehler: " + mci::mciErrorText(static_cast<int32_t>(error)));
}

}  // namespace

// Registers the scripting names. "Drive" and "Track" name the arguments of OpenCD and of the
// Track* properties.
const ClassInfo& AudioCD::typeInfo() {
    using C = AudioCD;
    static const ClassInfo info = ClassBuilder<C>("AudioCD", &zorbelIdentity("AudioCD"))
                                      .method("OpenCD", &C::OpenCD, {"Drive"})
                                      .method("CloseCD", &C::CloseCD)
                                      .method("Play", &C::Play)
                                      .method("Pause", &C::Pause)
                                      .method("GoStart", &C::GoStart)
                                      .method("GoEnd", &C::GoEnd)
                                      .method("DoorOpen", &C::DoorOpen)
                                      .method("DoorClose", &C::DoorClose)
                                      .property("position", &C::position, &C::setPosition)
                                      .property("CurrentTrack", &C::CurrentTrack, &C::setCurrentTrack)
                                      .property("TimeFormat", &C::TimeFormat, &C::setTimeFormat)
                                      .property("TotalLength", &C::TotalLength)
                                      .property("StartPosition", &C::StartPosition)
                                      .property("Mode", &C::Mode)
                                      .property("TrackType", &C::TrackType, {"Track"})
                                      .property("TrackLength", &C::TrackLength, {"Track"})
                                      .property("TrackPosition", &C::TrackPosition, {"Track"})
                                      .property("TotalTracks", &C::TotalTracks)
                                      .property("CDPresent", &C::CDPresent)
                                      .property("DeviceAlias", &C::DeviceAlias, &C::setDeviceAlias)
                                      .method("GetStatus", &C::GetStatus)
                                      .build();
    return info;
}

AudioCD::AudioCD() : alias_(timeOfDayAlias("B")) {}

// Only an open or playing device is closed. Errors are swallowed because a destructor must not
// throw.
AudioCD::~AudioCD() {
    if (state_ < kOpen) return;
    try {
        CloseCD();
    } catch (const Error&) {
        // Released objects report nothing; the device goes with the alias either way.
    }
}

// The reply text is discarded; only the error number matters here.
uint32_t AudioCD::send(const std::string& text) {
    mci::ErrorNumber error = 0;
    mci::sendWithReplyBuffer(text, error);
    return error;
}

void AudioCD::command(const std::string& text) {
    if (uint32_t error = send(text)) raiseMciError(error);
}

// The error number is ignored on purpose, so a failing query returns whatever text is in the
// buffer.
std::string AudioCD::query(const std::string& item) {
    if (state_ == kClosed) return "";
    mci::ErrorNumber error = 0;  // a failing query answers the buffer as the device left it
    return mci::sendWithReplyBuffer("status " + alias_ + " " + item, error);
}

// A reply such as "7" gives 7.
int16_t AudioCD::queryNumber(const std::string& item) {
    if (state_ == kClosed) return 0;
    return convert::toInteger(text::leadingNumber(query(item)));
}

uint32_t AudioCD::sendTimeFormat(int16_t format) { return send("set " + alias_ + timeFormatWords(format)); }

// Does nothing when already open or when the alias is empty. For example, drive "D:" and alias
// "B42" send "open D: type cdaudio alias B42". If the later time-format command fails, the state
// is already open when the error is raised.
void AudioCD::OpenCD(std::string drive) {
    if (state_ >= kOpen || alias_.empty()) return;
    command("open " + drive + " type cdaudio alias " + alias_);
    state_ = kOpen;
    // Formats chosen before opening other than milliseconds are not sent here: the device
    // keeps its own until TimeFormat is written again.
    if (timeFormat_ == kMilliseconds)
        if (uint32_t error = sendTimeFormat(kMilliseconds)) raiseMciError(error);
}

// A failing close raises before the state changes, so the object still counts as open.
void AudioCD::CloseCD() {
    if (state_ == kClosed) return;
    command("close " + alias_);
    state_ = kClosed;
}

// Only a successful play moves the state to kPlaying. Pause, the seeks and DoorOpen move it back
// to kOpen.
void AudioCD::Play() {
    if (state_ == kClosed) return;
    command("play " + alias_);
    state_ = kPlaying;
}

void AudioCD::Pause() {
    if (state_ == kClosed) return;
    command("pause " + alias_);
    state_ = kOpen;
}

void AudioCD::GoStart() {
    if (state_ == kClosed) return;
    command("seek " + alias_ + " to start");
    state_ = kOpen;
}

void AudioCD::GoEnd() {
    if (state_ == kClosed) return;
    command("seek " + alias_ + " to end");
    state_ = kOpen;
}

void AudioCD::DoorOpen() {
    if (state_ == kClosed) return;
    command("set " + alias_ + " door open");
    state_ = kOpen;
}

// Closing the door leaves the recorded state as it was.
void AudioCD::DoorClose() {
    if (state_ == kClosed) return;
    command("set " + alias_ + " door closed");
}

std::string AudioCD::position() { return query("position"); }

// The value is sent as is and is read in the device's current time format.
void AudioCD::setPosition(std::string value) {
    if (state_ == kClosed) return;
    command("seek " + alias_ + " to " + value);
    state_ = kOpen;
}

int16_t AudioCD::CurrentTrack() { return queryNumber("current track"); }

// Switches to tmsf and seeks to "<track>:00:00:00", so track 3 gives "3:00:00:00". The old format
// is restored before the seek's error is raised. If switching the format raises, the seek is never
// sent.
void AudioCD::setCurrentTrack(int16_t track) {
    if (state_ == kClosed) return;
    const int16_t remembered = timeFormat_;
    setTimeFormat(kTmsf);
    const uint32_t seekError = send("seek " + alias_ + " to " + std::to_string(track) + ":00:00:00");
    setTimeFormat(remembered);
    if (seekError) raiseMciError(seekError);
    state_ = kOpen;
}

// Formats outside 0..2, or equal to the current one, are ignored without error. While closed, the
// format is only remembered.
void AudioCD::setTimeFormat(int16_t format) {
    if (format == timeFormat_ || format < kMilliseconds || format > kTmsf) return;
    timeFormat_ = format;
    if (state_ == kClosed) return;
    if (uint32_t error = sendTimeFormat(format)) raiseMciError(error);
}

bool AudioCD::CDPresent() {
    if (state_ == kClosed) return false;
    return Variant(query("media present")).toBool();
}

// The alias can be changed only while closed, because an open device stays known under the alias
// it was opened with.
void AudioCD::setDeviceAlias(std::string alias) {
    if (state_ == kClosed) alias_ = std::move(alias);
}

}  // namespace zorbel::playback
