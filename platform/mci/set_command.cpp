// "set" (time format, door, audio) and "capability".

#include "frame/text.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/open_devices.hpp"

namespace zorbel::mci {

namespace {

// Devices counting in CD frames know msf and tmsf; every device knows milliseconds.
ErrorNumber setTimeFormat(OpenDevice& open, const std::string& word) {
    // The default is only a placeholder; a failed parse returns before it is used.
    TimeFormat format = TimeFormat::Milliseconds;
    if (!parseTimeFormatName(word, format)) return kErrBadTimeFormat;
    // Only devices counting 75 ticks a second accept msf or tmsf. On a 1000-tick device, "msf"
    // gives kErrBadTimeFormat and the old format stays.
    if (format != TimeFormat::Milliseconds && open.device->ticksPerSecond() != 75) return kErrBadTimeFormat;
    open.timeFormat = format;
    return kOk;
}

// One item of "set" starting at words[i]; moves i past it.
ErrorNumber setItem(OpenDevice& open, const Command& command, size_t& i) {
    if (command.is(i, "time") && command.is(i + 1, "format")) {
        if (i + 2 >= command.size()) return kErrMissingParameter;
        const std::string& word = command.words[i + 2];
        // i moves past all three words before the format is checked, but a bad format still ends
        // runSet at once.
        i += 3;
        return setTimeFormat(open, word);
    }
    if (command.is(i, "door")) {
        const bool opens = command.is(i + 1, "open");
        // Tells a missing word from a wrong one: "door" at the end is a missing parameter, "door
        // ajar" is an unrecognized keyword.
        if (!opens && !command.is(i + 1, "closed")) return i + 1 < command.size() ? kErrUnrecognizedKeyword : kErrMissingParameter;
        i += 2;
        return open.device->setDoor(opens);
    }
    if (command.is(i, "audio")) {
        size_t at = i + 1;
        // A channel word is skipped and not passed on; setAudio gets only on or off, so "audio
        // left off" makes the same call as "audio off".
        if (command.is(at, "all") || command.is(at, "left") || command.is(at, "right")) ++at;
        const bool on = command.is(at, "on");
        if (!on && !command.is(at, "off")) return at < command.size() ? kErrUnrecognizedKeyword : kErrMissingParameter;
        i = at + 1;
        return open.device->setAudio(on);
    }
    return kErrUnrecognizedKeyword;
}

// Answers "true" or "false" from the device's flags, or the type's name for "device type". An
// empty reply is how runCapability learns the item was unknown.
std::string capabilityOf(const OpenDevice& open, const std::string& item) {
    const Capabilities caps = open.device->capabilities();
    const auto yes = [](bool value) { return std::string(value ? "true" : "false"); };
    if (item == "can eject") return yes(caps.canEject);
    if (item == "can play") return yes(caps.canPlay);
    if (item == "can record") return yes(caps.canRecord);
    if (item == "can save") return yes(caps.canSave);
    if (item == "has audio") return yes(caps.hasAudio);
    if (item == "has video") return yes(caps.hasVideo);
    if (item == "uses files") return yes(caps.usesFiles);
    if (item == "compound device") return yes(caps.compoundDevice);
    if (item == "device type") return open.type->name;
    return "";
}

}  // namespace

ErrorNumber runSet(Interpreter::State& state, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    if (command.is(1, "all")) return kErrCannotUseAll;
    OpenDevice* open = state.find(command.words[1]);
    if (!open) return kErrInvalidDeviceName;
    if (command.size() < 3) return kErrMissingParameter;
    // Items are applied left to right and setItem moves i past each one. The first failing item
    // stops the loop, but earlier items have already taken effect: "set cd time format msf door
    // ajar" sets msf and then fails.
    for (size_t i = 2; i < command.size();) {
        if (ErrorNumber error = setItem(*open, command, i)) return error;
    }
    return kOk;
}

ErrorNumber runCapability(Interpreter::State& state, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    if (command.is(1, "all")) return kErrCannotUseAll;
    const OpenDevice* open = state.find(command.words[1]);
    if (!open) return kErrInvalidDeviceName;
    // Exactly four words are accepted, as in "capability cd can play".
    if (command.size() < 4) return kErrMissingParameter;
    if (command.size() > 4) return kErrUnrecognizedKeyword;
    // The two item words are lower-cased and joined by one space, so "CAN Play" matches "can
    // play".
    command.reply = capabilityOf(*open, text::toLower(command.words[2] + " " + command.words[3]));
    return command.reply.empty() ? kErrUnrecognizedKeyword : kOk;
}

}  // namespace zorbel::mci
