// "play", "pause", "resume", "stop" and "seek", on one device or on "all".

#include <optional>

#include "frame/text.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/open_devices.hpp"

namespace zorbel::mci {

namespace {

// The tick just past the media: its start plus its length.
Ticks endOf(const Device& device) { return device.startPosition() + device.length(); }

// A position word of the command in the device's time format, inside the media.
ErrorNumber positionWord(const OpenDevice& open, const Command& command, size_t index, Ticks& position) {
    if (index >= command.size()) return kErrMissingParameter;
    const Device& device = *open.device;
    bool between = false;
    if (ErrorNumber error = parsePosition(open.timeFormat, device, command.words[index], position, &between)) {
        return error;
    }
    const Ticks end = endOf(device);
    // The end itself is allowed only when the text lands exactly on it; a time a fraction of a
    // tick past the end rounds down to the end but is still rejected.
    if (position < device.startPosition() || position > end || (position == end && between)) return kErrOutOfRange;
    return kOk;
}

ErrorNumber play(OpenDevice& open, Command& command) {
    std::optional<Ticks> from;
    std::optional<Ticks> to;
    Device& device = *open.device;
    if (!device.mediaPresent()) return kErrDeviceNotReady;
    // Words after the device come in pairs ("from x", "to y") in either order, each pair at most
    // once. A trailing keyword without its value fails in positionWord as a missing parameter.
    for (size_t i = 2; i < command.size(); i += 2) {
        std::optional<Ticks>* target = command.is(i, "from") ? &from : command.is(i, "to") ? &to : nullptr;
        if (!target) return kErrUnrecognizedKeyword;
        if (target->has_value()) return kErrDuplicateFlags;
        Ticks position = 0;
        if (ErrorNumber error = positionWord(open, command, i + 1, position)) return error;
        *target = position;
    }
    // Without "from" the play starts at the current position, so "to" may not lie before it. For
    // example, "play cd to 0" at position 5000 is out of range.
    const Ticks start = from.value_or(device.position());
    if (to && *to < start) return kErrOutOfRange;
    if (ErrorNumber error = device.play(from, to)) return error;
    // The notification is armed only after the device accepted the play.
    if (command.notify) open.notify->arm(command.callback);
    command.waitForPlayOf = open.id;
    return kOk;
}

ErrorNumber seek(OpenDevice& open, const Command& command) {
    // "seek cd" alone is a missing parameter; any other word in place of "to" is unrecognized.
    if (!command.is(2, "to")) return command.size() > 2 ? kErrUnrecognizedKeyword : kErrMissingParameter;
    if (command.size() > 4) return kErrUnrecognizedKeyword;
    Device& device = *open.device;
    if (!device.mediaPresent()) return kErrDeviceNotReady;
    Ticks position = 0;
    // "start" and "end" skip the time-format parsing entirely.
    if (command.is(3, "start")) {
        position = device.startPosition();
    } else if (command.is(3, "end")) {
        position = endOf(device);
    } else if (ErrorNumber error = positionWord(open, command, 3, position)) {
        return error;
    }
    // A pending notification is aborted before the seek is tried, even if the seek then fails.
    open.notify->finish(kNotifyAborted);
    return device.seek(position);
}

// play and seek read their own arguments; the other verbs take none. resume leaves a pending
// notification alone, while stop aborts it, and so does every other verb reaching here, which is
// handled as pause.
ErrorNumber runOn(OpenDevice& open, const std::string& verb, Command& command) {
    if (verb == "play") return play(open, command);
    if (verb == "seek") return seek(open, command);
    if (command.size() > 2) return kErrUnrecognizedKeyword;
    Device& device = *open.device;
    if (verb == "resume") return device.resume();
    open.notify->finish(kNotifyAborted);
    return verb == "stop" ? device.stop() : device.pause();
}

}  // namespace

ErrorNumber runTransport(Interpreter::State& state, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    const std::string verb = text::toLower(command.words[0]);
    if (!command.is(1, "all")) {
        OpenDevice* open = state.find(command.words[1]);
        return open ? runOn(*open, verb, command) : kErrInvalidDeviceName;
    }
    // With "all", every open device gets the command even after one fails; the first error is the
    // one returned.
    ErrorNumber first = kOk;
    for (auto& open : state.devices) {
        const ErrorNumber error = runOn(*open, verb, command);
        if (first == kOk) first = error;
    }
    // Each play on "all" sets this to its own device, so it is cleared and names none.
    command.waitForPlayOf = 0;
    return first;
}

}  // namespace zorbel::mci
