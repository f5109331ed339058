// "info" (the product text of a device or a device type) and "sysinfo" (the device types and
// the open devices, counted and by number).

#include "frame/text.hpp"
#include "platform/mci/command_words.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/open_devices.hpp"

namespace zorbel::mci {

namespace {

// The names "sysinfo" counts: the device types, or the open devices (of one type or all).
std::vector<std::string> namesFor(const Interpreter::State& state, const std::vector<DeviceType>& types,
                                  const DeviceType* type, bool openOnly) {
    std::vector<std::string> names;
    // With "open", counts open devices, either all of them or those of the named type, in
    // state.devices order.
    if (openOnly) {
        for (const auto& open : state.devices) {
            if (!type || open->type == type) names.push_back(open->name);
        }
    } else if (type) {
        names.push_back(type->name);
    } else {
        for (const auto& each : types) names.push_back(each.name);
    }
    return names;
}

}  // namespace

// The name is looked up first among the open devices and then as a device type, so an open
// device's alias wins over a type with the same name. Only "product" is answered, and nothing may
// follow it.
ErrorNumber runInfo(Interpreter::State& state, const std::vector<DeviceType>& types, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    if (command.is(1, "all")) return kErrCannotUseAll;
    const OpenDevice* open = state.find(command.words[1]);
    const DeviceType* type = open ? open->type : findType(types, command.words[1]);
    if (!type) return kErrInvalidDeviceName;
    if (command.size() < 3) return kErrMissingParameter;
    if (!command.is(2, "product")) return kErrUnrecognizedKeyword;
    if (command.size() > 3) return kErrUnrecognizedKeyword;
    command.reply = type->product;
    return kOk;
}

ErrorNumber runSysinfo(Interpreter::State& state, const std::vector<DeviceType>& types, Command& command) {
    if (command.size() < 2) return kErrMissingDeviceName;
    // "all" leaves type null, which namesFor reads as every type or every open device.
    const DeviceType* type = command.is(1, "all") ? nullptr : findType(types, command.words[1]);
    if (!type && !command.is(1, "all")) return kErrInvalidDeviceName;
    if (command.size() < 3) return kErrMissingParameter;
    size_t next = 3;
    int64_t number = 0;
    const bool byNumber = command.is(2, "name");
    // "name n" asks for the n-th name, counted from 1. For example, "sysinfo all name 2 open"
    // replies with the second open device.
    if (byNumber) {
        if (command.size() < 4) return kErrMissingParameter;
        if (!parseCount(command.words[3], 0x7FFFFFFF, number)) return kErrBadInteger;
        next = 4;
    } else if (!command.is(2, "quantity")) {
        return kErrUnrecognizedKeyword;
    }
    const bool openOnly = command.is(next, "open");
    // Only the word "open" may follow the quantity or number, and nothing may follow it.
    if (command.size() > next + (openOnly ? 1 : 0)) return kErrUnrecognizedKeyword;
    const std::vector<std::string> names = namesFor(state, types, type, openOnly);
    if (!byNumber) {
        command.reply = std::to_string(names.size());
        return kOk;
    }
    // n = 0 and any n past the count are out of range; on an empty list every n is.
    if (number < 1 || static_cast<size_t>(number) > names.size()) return kErrOutOfRange;
    command.reply = names[static_cast<size_t>(number) - 1];
    return kOk;
}

}  // namespace zorbel::mci
