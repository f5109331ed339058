// "status": the device's position, length, mode, tracks and settings as reply texts.

#include <algorithm>
#include <iterator>
#include <utility>

#include "frame/text.hpp"
#include "platform/mci/command_words.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/open_devices.hpp"

namespace zorbel::mci {

namespace {

std::string modeText(Mode mode) {
    switch (mode) {
        case Mode::Stopped: return "stopped";
        case Mode::Playing: return "playing";
        case Mode::Paused: return "paused";
        case Mode::Open: return "open";
        case Mode::Seeking: return "seeking";
        case Mode::NotReady: break;
    }
    return "not ready";
}

std::string yesNo(bool value) { return value ? "true" : "false"; }

// "track n" at words[index], index + 1: the track number, inside the media's tracks.
ErrorNumber trackWord(const Device& device, const Command& command, size_t index, int& track) {
    if (!command.is(index, "track")) return command.size() > index ? kErrUnrecognizedKeyword : kErrMissingParameter;
    if (index + 1 >= command.size()) return kErrMissingParameter;
    if (command.size() > index + 2) return kErrUnrecognizedKeyword;
    int64_t number = 0;
    if (!parseCount(command.words[index + 1], 0x7FFFFFFF, number)) return kErrBadInteger;
    if (number < 1 || number > device.trackCount()) return kErrOutOfRange;
    track = static_cast<int>(number);
    return kOk;
}

// Items that need no disc or file in the device.
bool answerSettings(const OpenDevice& open, const std::string& item, std::string& reply) {
    const Device& device = *open.device;
    if (item == "mode") reply = modeText(device.mode());
    else if (item == "media present") reply = yesNo(device.mediaPresent());
    else if (item == "ready") reply = yesNo(device.ready());
    else if (item == "time format") reply = timeFormatName(open.timeFormat);
    else return false;
    return true;
}

bool isMediaItem(const std::string& item) {
    static const std::string_view kMediaItems[] = {"position", "length", "type", "start position", "current track",
                                                   "number of tracks"};
    return std::find(std::begin(kMediaItems), std::end(kMediaItems), item) != std::end(kMediaItems);
}

// The reply to a media item; `track` is 0 when the command named none.
std::string mediaReply(const OpenDevice& open, const std::string& item, int track) {
    const Device& device = *open.device;
    const TimeFormat format = open.timeFormat;
    if (item == "position") {
        return formatPosition(format, device, track ? device.trackStart(track) : device.position());
    }
    if (item == "length") return formatLength(format, device, track ? device.trackLength(track) : device.length());
    if (item == "type") return device.trackIsAudio(track) ? "audio" : "other";
    if (item == "start position") return formatPosition(format, device, device.startPosition());
    if (item == "current track") return std::to_string(device.currentTrack());
    return std::to_string(device.trackCount());  // number of tracks
}

// Items about the media; `rest` is the index of the first word after the item.
ErrorNumber answerMedia(const OpenDevice& open, const Command& command, const std::string& item, size_t rest,
                        std::string& reply) {
    if (!isMediaItem(item)) return kErrUnrecognizedKeyword;
    const bool takesTrack = item == "position" || item == "length" || item == "type";
    const bool withTrack = command.size() > rest || item == "type";
    if (withTrack && !takesTrack) return kErrUnrecognizedKeyword;
    if (!open.device->mediaPresent()) return kErrDeviceNotReady;
    int track = 0;
    if (withTrack) {
        if (ErrorNumber error = trackWord(*open.device, command, rest, track)) return error;
    }
    reply = mediaReply(open, item, track);
    return kOk;
}

// The item's words: one word, or one of the items of two and three words, lower-cased.
std::string itemOf(const Command& command, size_t& rest) {
    struct LongItem {
        std::string_view name;
        std::vector<std::string_view> words;
    };
    static const LongItem kLongItems[] = {
        {"start position", {"start", "position"}}, {"current track", {"current", "track"}},
        {"number of tracks", {"number", "of", "tracks"}}, {"media present", {"media", "present"}},
        {"time format", {"time", "format"}},
        // "status <device> cdaudio type track n", as CD players send it: the type of a track.
        {"type", {"cdaudio", "type"}}};
    for (const LongItem& item : kLongItems) {
        bool matches = true;
        for (size_t i = 0; i < item.words.size(); ++i) matches = matches && command.is(2 + i, item.words[i]);
        if (matches) {
            rest = 2 + item.words.size();
            return std::string(item.name);
        }
    }
    rest = 3;
    return text::toLower(command.words[2]);
}

}  // namespace

ErrorNumber runStatus(Interpreter::State& state, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    if (command.is(1, "all")) return kErrCannotUseAll;
    const OpenDevice* open = state.find(command.words[1]);
    if (!open) return kErrInvalidDeviceName;
    if (command.size() < 3) return kErrMissingParameter;
    // "track length n", as CD players send it, is "length track n".
    if (command.is(2, "track") && command.is(3, "length")) std::swap(command.words[2], command.words[3]);
    size_t rest = 0;
    const std::string item = itemOf(command, rest);
    if (answerSettings(*open, item, command.reply)) {
        return command.size() > rest ? kErrUnrecognizedKeyword : kOk;
    }
    return answerMedia(*open, command, item, rest, command.reply);
}

}  // namespace zorbel::mci
