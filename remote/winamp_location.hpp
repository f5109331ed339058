#pragma once
// Where the outside player is registered: the open command of its file type in the classes
// root of the registry, cut down to the program's path.

#include <string>

#include "platform/registry/registry.hpp"

namespace zorbel::remote {

inline constexpr const char* kWinampOpenCommandKey = "Winamp.File\\shell\\open\\command";

// A text value (text, expandable text or multi-text) as the classic registry read hands it
// out: the stored characters without the final terminator. "" for a missing key or value,
// another type, or any failure.
std::string readRegistryText(registry::Hive hive, const std::string& key, const std::string& name);

// The registered program path up to and including "winamp.exe" (found without letter case, a
// leading quote removed); "0" when fewer than 2 characters are registered; "" when the
// command does not name winamp.exe.
std::string winampPath();

}  // namespace zorbel::remote
