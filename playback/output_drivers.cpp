/*
 * Implements the extension test for each driver name and the ordered search over the host's driver
 * list. Fixed lists are matched exactly against the lower-cased extension. The mci and
 * outside-player tests read the registry and the player's ini file on every call, so each claim
 * reflects the machine at that moment.
 */
#include "playback/output_drivers.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "frame/text.hpp"
#include "platform/system/host_info.hpp"
#include "platform/system/ini_file.hpp"
#include "platform/system/paths.hpp"
#include "platform/system/registry_values.hpp"
#include "platform/system/text_ops.hpp"

namespace zorbel::playback {
namespace {

// The player control's file types, in the order they are tested.
constexpr std::array<std::string_view, 30> kPlayerControlTypes = {
    "asf", "asx", "wm",   "wmx",  "wmp", "wma",  "wax", "wmv",  "wvx", "avi", "wav", "mpeg", "mpg",  "mpe", "mp3",
    "m3u", "mp2", "mpv2", "mp2v", "mpa", "mp1v", "mid", "midi", "rmi", "ivf", "aif", "aiff", "aifc", "au",  "snd"};
constexpr std::array<std::string_view, 4> kModuleTypes = {"mod", "xm", "s3m", "it"};
constexpr std::array<std::string_view, 5> kWinampDefaultTypes = {"mp2", "mp3", "wav", "mid", "m3u"};

constexpr const char* kMciExtensionsKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\MCI Extensions";
constexpr const char* kWinampOpenCommandKey = "Applications\\Winamp.exe\\shell\\open\\command";

template <size_t N>
bool listed(const std::array<std::string_view, N>& list, const std::string& extension) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

bool mciClaims(const std::string& extension) {
    // Outside the NT platform family, mci claims nothing.
    if (system::platformFamily() != system::kPlatformFamilyNT) return false;
    // The extension is used as the value name under the key, and any non-empty value counts as a
    // claim.
    return !system::readRegistryValue(system::kHiveLocalMachine, kMciExtensionsKey, extension, "").empty();
}

bool winampClaims(const std::string& extension) {
    const std::string folder = text::trim(winampFolder());
    if (folder.empty()) return listed(kWinampDefaultTypes, extension);
    // The list is lower-cased and split on colons, so mp3:wav:mid gives mp3, wav and mid.
    const std::string extList = text::toLower(system::readIniValue(folder + "/winamp.ini", "Winamp", "extlist", ""));
    const std::vector<std::string> parts = system::splitText(extList, ":", "\"");
    return std::find(parts.begin(), parts.end(), extension) != parts.end();
}

}  // namespace

std::string normalisedDriver(const std::string& driver) { return text::toLower(text::trim(driver)); }

bool driverClaims(const std::string& driver, const std::string& extension) {
    const std::string name = normalisedDriver(driver);
    const std::string type = text::toLower(text::trim(extension));
    if (name == "mp2") return listed(kPlayerControlTypes, type);
    if (name == "midas") return listed(kModuleTypes, type);
    // An empty extension is refused before any registry lookup.
    if (name == "mci") return !type.empty() && mciClaims(type);
    if (name == "winamp2") return winampClaims(type);
    return false;
}

std::string driverForFile(const KeyedCollection& drivers, const std::string& fileName) {
    const std::string extension = text::toLower(text::trim(system::fileExtension(fileName)));
    // Positions run from 1 to count, so the first entry that claims the extension wins.
    for (size_t position = 1; position <= drivers.count(); ++position) {
        const Variant& entry = drivers.at(position);
        if (entry.type() != VarType::String) continue;
        // The entry is returned as stored, with its case and blanks, not in normalised form.
        if (driverClaims(entry.toString(), extension)) return entry.toString();
    }
    return "";
}

Engine engineOfDriver(const std::string& driver) {
    const std::string name = normalisedDriver(driver);
    if (name == "midas") return Engine::ModulePlayer;
    if (name == "winamp2") return Engine::RemotePlayer;
    // Every other name, including mp2, mci and names that claim nothing, maps to the player
    // control.
    return Engine::PlayerControl;
}

std::string winampFolder() {
    const std::string machine = system::readRegistryValue(system::kHiveLocalMachine, kWinampOpenCommandKey, "", "");
    // The per-machine command is read first and passed as the default for the classes-root lookup.
    const std::string command = system::readRegistryValue(system::kHiveClassesRoot, kWinampOpenCommandKey, "", machine);
    if (command.empty()) return "";
    // The program part of the command has its quotes removed, and its folder is returned.
    const std::string program = system::stripQuotes(system::commandProgramPart(command));
    return system::withoutTrailingSeparator(system::folderPart(program));
}

}  // namespace zorbel::playback
