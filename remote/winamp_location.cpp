/*
 * Finds the outside player's program path. readRegistryText reads a registry text value in the
 * form the classic registry read returns it. winampPath takes the open command registered for the
 * player's file type and cuts it down to the path ending in winamp.exe.
 */
#include "remote/winamp_location.hpp"

#include <algorithm>
#include <cctype>

namespace zorbel::remote {

namespace {

// The bytes the classic registry stores for the value, terminators included.
std::string storedCharacters(const registry::Value& value) {
    // Example: the text "abc" gives "abc\0", and the multi-text {"a", "b"} gives "a\0b\0\0". Any
    // other type gives "", which the caller reads as nothing registered.
    switch (value.type) {
        case registry::ValueType::String:
        case registry::ValueType::ExpandString: return value.text + '\0';
        case registry::ValueType::MultiString: {
            std::string joined;
            for (const auto& part : value.strings) joined += part + '\0';
            return joined + '\0';
        }
        default: return {};
    }
}

size_t findNoCase(const std::string& text, std::string_view needle) {
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                             [&](char a, char b) { return lower(a) == lower(b); });
    return found == text.end() ? std::string::npos : static_cast<size_t>(found - text.begin());
}

}  // namespace

std::string readRegistryText(registry::Hive hive, const std::string& key, const std::string& name) {
    try {
        auto value = registry::readValue(hive, key, name);
        if (!value) return {};
        std::string stored = storedCharacters(*value);
        if (stored.empty()) return {};
        // Only the final terminator goes, so multi-text keeps the terminator of each part:
        // "a\0b\0\0" becomes "a\0b\0".
        stored.pop_back();
        return stored;
    } catch (...) {
        return {};  // a damaged hive or an unreadable root reads as nothing registered
    }
}

std::string winampPath() {
    std::string command = readRegistryText(registry::Hive::ClassesRoot, kWinampOpenCommandKey, "");
    if (command.size() < 2) return "0";
    constexpr std::string_view kProgram = "winamp.exe";
    // Example: for the command "D:\W\winamp.exe" "%1", starting with a quote, the name is found at
    // 6, end is 16 and start is 1, giving D:\W\winamp.exe. Anything after the program name is
    // dropped.
    size_t at = findNoCase(command, kProgram);
    if (at == std::string::npos) return {};
    size_t end = at + kProgram.size();
    size_t start = command.front() == '"' ? 1 : 0;
    return command.substr(start, end - start);
}

}  // namespace zorbel::remote
