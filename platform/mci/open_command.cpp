// "open" and "close": making a device of a type on an element under a name, and releasing it.

#include <filesystem>

#include "frame/text.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/open_devices.hpp"

namespace zorbel::mci {

namespace {

// Empty fields mean the option was not given; readOptions and resolveType fill them in.
struct OpenRequest {
    std::string element;
    std::string typeName;
    std::string alias;
};

// The device type a file opens with when no type is named, by its extension.
std::string typeForExtension(const std::string& element) {
    // The extension keeps its dot and is lowercased, so "Song.MID" gives ".mid" and opens with the
    // sequencer type. A name with no extension gives an empty string.
    const std::string extension = text::toLower(std::filesystem::path(element).extension().string());
    if (extension.empty()) return "";
    if (extension == ".wav") return "waveaudio";
    if (extension == ".mid" || extension == ".midi" || extension == ".rmi") return "sequencer";
    // Every other extension, ".mp3" for example, falls to mpegvideo.
    return "mpegvideo";
}

ErrorNumber readOptions(const Command& command, OpenRequest& request) {
    // Options start at word 2, after "open" and the device word. "shareable" is accepted and
    // ignored.
    for (size_t i = 2; i < command.size(); ++i) {
        if (command.is(i, "shareable")) continue;
        std::string* target = command.is(i, "type") ? &request.typeName
                              : command.is(i, "alias") ? &request.alias
                                                       : nullptr;
        if (!target) return kErrUnrecognizedKeyword;
        // "type" or "alias" as the last word has no value, so the answer is 273.
        if (i + 1 >= command.size()) return kErrMissingParameter;
        // Each option may be given once; a second "alias" answers 295.
        if (!target->empty()) return kErrDuplicateFlags;
        *target = command.words[++i];
        if (target->empty()) return kErrMissingStringArgument;
    }
    return kOk;
}

// Fills in the type from "type!element", a bare type name or the element's extension.
ErrorNumber resolveType(const std::vector<DeviceType>& types, const std::string& first, OpenRequest& request) {
    const size_t bang = first.find('!');
    // A type named with "type" takes priority over "type!element": the first word then stays whole
    // as the element. Without it, "waveaudio!a.wav" gives type waveaudio and element a.wav.
    if (request.typeName.empty() && bang != std::string::npos) {
        request.typeName = first.substr(0, bang);
        request.element = first.substr(bang + 1);
    } else if (!request.typeName.empty() || !findType(types, first)) {
        request.element = first;
    } else {
        request.typeName = first;
    }
    if (request.typeName.empty()) request.typeName = typeForExtension(request.element);
    if (request.typeName.empty()) return kErrExtensionNotFound;
    // A type named explicitly, or found by extension, that is missing from the list answers 263.
    return findType(types, request.typeName) ? kOk : kErrInvalidDeviceName;
}

}  // namespace

ErrorNumber runOpen(Interpreter::State& state, const std::vector<DeviceType>& types, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    OpenRequest request;
    if (ErrorNumber error = readOptions(command, request)) return error;
    if (ErrorNumber error = resolveType(types, command.words[1], request)) return error;
    // type cannot be null here, because resolveType has already checked it.
    const DeviceType* type = findType(types, request.typeName);
    if (type->needsElement && request.element.empty()) return kErrFilenameRequired;

    // "open a.wav alias x" is named x, "open a.wav" is named a.wav, and a bare type is named after
    // its type.
    const std::string name = !request.alias.empty()     ? request.alias
                             : !request.element.empty() ? request.element
                                                        : type->name;
    // "all" is reserved for commands that reach every device.
    if (text::equalsNoCase(name, "all")) return kErrCannotUseAll;
    // find compares names without regard to case, so "A.WAV" clashes with an open "a.wav".
    if (state.find(name)) return request.alias.empty() ? kErrDeviceOpen : kErrDuplicateAlias;

    ErrorNumber error = kOk;
    std::unique_ptr<Device> device = type->open(request.element, error);
    if (!device) return error ? error : kErrCannotLoadDriver;

    auto open = std::make_unique<OpenDevice>();
    // The lowest unused id, from freeId.
    open->id = state.freeId();
    open->name = name;
    open->type = type;
    if (device->capabilities().msfAtOpen) open->timeFormat = TimeFormat::Msf;
    // The callback holds only a weak_ptr, so after close destroys the OpenDevice a late end report
    // does nothing. finish takes its own lock because the device calls it from its own thread.
    open->notify = std::make_shared<PlayNotify>(open->id);
    std::weak_ptr<PlayNotify> notify = open->notify;
    device->setPlayEnded([notify] {
        if (auto target = notify.lock()) target->finish(kNotifySuccessful);
    });
    open->device = std::move(device);
    command.reply = std::to_string(open->id);
    // The notification names this id, because word 1 may be a "type!element" form rather than the
    // device's name.
    command.deviceId = open->id;
    state.devices.push_back(std::move(open));
    return kOk;
}

ErrorNumber runClose(Interpreter::State& state, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    // close takes no options, so any extra word answers 259.
    if (command.size() > 2) return kErrUnrecognizedKeyword;
    if (command.is(1, "all")) {
        while (!state.devices.empty()) state.close(state.devices.back().get());
        return kOk;
    }
    OpenDevice* open = state.find(command.words[1]);
    if (!open) return kErrInvalidDeviceName;
    state.close(open);
    return kOk;
}

}  // namespace zorbel::mci
