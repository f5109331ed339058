/*
 * Describes MIDIFile to the dispatch layer and turns its methods into media control command
 * strings sent under alias_, while state_ records whether the file is open or playing. Every
 * command goes through send, which reports success only when the error number is 0. Status
 * readings go through query and give 0 while closed. Play opens the file first when needed, and
 * the destructor closes a file left open or playing.
 */
#include "playback/midi_file.hpp"

#include <chrono>
#include <filesystem>
#include <random>

#include "frame/class_builder.hpp"
#include "frame/text.hpp"
#include "platform/mci/reply_buffer.hpp"
#include "playback/mci_devices.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::playback {

const ClassInfo& MIDIFile::typeInfo() {
    using C = MIDIFile;
    static const ClassInfo info = ClassBuilder<C>("MIDIFile", &zorbelIdentity("MIDIFile"))
                                      .property("File", &C::File, &C::setFile)
                                      .property("DeviceAlias", &C::DeviceAlias, &C::setDeviceAlias)
                                      .method("OpenFile", &C::OpenFile)
                                      .method("Play", &C::Play)
                                      .method("Pause", &C::Pause)
                                      .method("CloseFile", &C::CloseFile)
                                      .property("position", &C::position)
                                      .property("Length", &C::Length)
                                      .method("GetStatus", &C::GetStatus)
                                      .build();
    return info;
}

std::string timeOfDayAlias(const char* prefix) {
    // The classic timer counts in 1/64 s since midnight.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The milliseconds since the epoch are reduced to one day and scaled to 1/64 s: 12:00:00.000
    // is 43,200,000 ms, which gives 43,200,000 * 64 / 1000 = 2,764,800 ticks.
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86'400'000 * 64 / 1000;
    // The seed is the tick plus 1, so at midnight (tick 0) it is 1; the same tick always gives the
    // same seed and so the same number.
    std::minstd_rand generator(static_cast<uint32_t>(ticks) + 1);
    std::uniform_int_distribution<int> draw(0, 999);
    return prefix + std::to_string(draw(generator));
}

MIDIFile::MIDIFile() : alias_(timeOfDayAlias("A")) {}

MIDIFile::~MIDIFile() {
    if (state_ >= kOpen) CloseFile();
}

void MIDIFile::setFile(std::string name) {
    // The name can change only while closed, so an open file keeps its name until CloseFile.
    if (state_ != kClosed) return;
    // The name is looked up as a C string: it ends at its first NUL.
    const std::string trimmed = text::trim(name.substr(0, name.find('\0')));
    std::error_code error;
    // The error_code form keeps a failed check from throwing; an empty or missing name leaves
    // file_ as it was.
    if (trimmed.empty() || !std::filesystem::is_regular_file(trimmed, error)) return;
    file_ = trimmed;
}

void MIDIFile::setDeviceAlias(std::string alias) {
    if (state_ == kClosed) alias_ = std::move(alias);
}

bool MIDIFile::send(const std::string& command) {
    mci::ErrorNumber error = 0;
    mci::sendWithReplyBuffer(command, error);
    return error == 0;
}

int32_t MIDIFile::query(const std::string& item) {
    if (state_ == kClosed) return 0;
    mci::ErrorNumber error = 0;  // a failing query reads as the blank buffer: 0
    return replyNumber(mci::sendWithReplyBuffer("status " + alias_ + " " + item, error));
}

void MIDIFile::OpenFile() {
    if (state_ != kClosed || file_.empty() || alias_.empty()) return;
    // The name is quoted so that a name with spaces reaches the device whole; on failure the state
    // stays closed.
    if (send("open \"" + file_ + "\" type sequencer alias " + alias_)) state_ = kOpen;
}

void MIDIFile::Play() {
    if (state_ == kClosed) OpenFile();
    if (state_ == kClosed) return;
    if (send("play " + alias_)) state_ = kPlaying;
}

void MIDIFile::Pause() {
    if (state_ != kClosed && send("stop " + alias_)) state_ = kOpen;
}

void MIDIFile::CloseFile() {
    if (state_ == kClosed) return;
    if (send("close " + alias_)) state_ = kClosed;
    // file_ is emptied whether or not the close succeeds, so a later open needs File set again.
    file_.clear();
}

int32_t MIDIFile::position() { return query("position"); }

int32_t MIDIFile::Length() { return query("length"); }

}  // namespace zorbel::playback
