#include "platform/mci/interpreter.hpp"

#include <chrono>
#include <thread>

#include "frame/text.hpp"
#include "platform/mci/builtin_types.hpp"
#include "platform/mci/command_words.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/open_devices.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/send.hpp"

namespace zorbel::mci {

namespace {

// Takes "wait" and "notify" out of the words after the command's name and device.
void takeFlags(Command& command) {
    std::vector<std::string> kept;
    for (size_t i = 0; i < command.words.size(); ++i) {
        if (i >= 2 && text::equalsNoCase(command.words[i], "wait")) {
            command.wait = true;
        } else if (i >= 2 && text::equalsNoCase(command.words[i], "notify")) {
            command.notify = true;
        } else {
            kept.push_back(std::move(command.words[i]));
        }
    }
    command.words = std::move(kept);
}

ErrorNumber dispatch(Interpreter::State& state, const std::vector<DeviceType>& types, Command& command) {
    const std::string verb = text::toLower(command.words[0]);
    if (verb == "open") return runOpen(state, types, command);
    if (verb == "close") return runClose(state, command);
    if (verb == "play" || verb == "pause" || verb == "resume" || verb == "stop" || verb == "seek") {
        return runTransport(state, command);
    }
    if (verb == "set") return runSet(state, command);
    if (verb == "status") return runStatus(state, command);
    if (verb == "capability") return runCapability(state, command);
    if (verb == "info") return runInfo(state, types, command);
    if (verb == "sysinfo") return runSysinfo(state, types, command);
    return kErrUnrecognizedCommand;
}

// The id a notification names: the device of the command, 0 when it names none.
uint32_t deviceIdOf(Interpreter::State& state, const Command& command) {
    if (command.deviceId != 0) return command.deviceId;
    if (command.size() < 2) return 0;
    const OpenDevice* open = state.find(command.words[1]);
    return open ? open->id : 0;
}

// Until the device's play has ended and its last sound has been heard. The calling thread's
// queue is pumped meanwhile: a device may learn of its end through it (the player control).
void waitForPlay(Interpreter::State& state, uint32_t deviceId) {
    const auto stillPlaying = [&state, deviceId] {
        std::lock_guard lock(state.mutex);
        const OpenDevice* open = state.findId(deviceId);
        return open && open->device->mode() == Mode::Playing;
    };
    while (stillPlaying()) window::runUntil([] { return false; }, std::chrono::milliseconds(10));
    std::this_thread::sleep_for(kQueuedSoundTime);
}

}  // namespace

Interpreter& Interpreter::instance() {
    static Interpreter interpreter(builtInDeviceTypes());
    return interpreter;
}

Interpreter::Interpreter(std::vector<DeviceType> types) : types_(std::move(types)), state_(std::make_unique<State>()) {}

Interpreter::~Interpreter() {
    std::lock_guard lock(state_->mutex);
    while (!state_->devices.empty()) state_->close(state_->devices.back().get());
}

ErrorNumber Interpreter::send(std::string_view commandText, std::string& reply, window::WindowHandle callback) {
    reply.clear();
    // Callers hand over C strings: a command ends at its first NUL.
    commandText = commandText.substr(0, commandText.find('\0'));
    Command command;
    command.callback = callback;
    if (ErrorNumber error = splitWords(commandText, command.words)) return error;
    takeFlags(command);
    uint32_t waitFor = 0;
    {
        std::lock_guard lock(state_->mutex);
        if (ErrorNumber error = dispatch(*state_, types_, command)) return error;
        reply = command.reply;
        waitFor = command.wait ? command.waitForPlayOf : 0;
        // A play with notify reports when it ends; any other command at once.
        if (command.notify && command.waitForPlayOf == 0 && callback != window::kNoWindow) {
            window::postMessage(callback, kNotifyMessage, kNotifySuccessful, deviceIdOf(*state_, command));
        }
    }
    if (waitFor != 0) waitForPlay(*state_, waitFor);
    return kOk;
}

ErrorNumber sendString(std::string_view command, std::string& reply, window::WindowHandle callback) {
    return Interpreter::instance().send(command, reply, callback);
}

}  // namespace zorbel::mci
