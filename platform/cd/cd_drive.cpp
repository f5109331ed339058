/*
 * Builds the process's table of CdDrive objects, either from a setting string or from the device
 * paths the machine reports, and keeps each drive's door and disc state. A drive reads its disc
 * lazily: disc() opens it at most once between door openings and caches both the disc and any
 * error, and openDoor() clears that cache. Name lookups normalise case, surrounding blanks and a
 * missing colon.
 */
#include "platform/cd/cd_drive.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/cd/device_disc.hpp"
#include "platform/cd/disc_image.hpp"

namespace zorbel::cd {
namespace {

std::string upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    // Only the outer blanks go; blanks inside the text are kept.
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// "d" and "d:" both name drive "D:".
std::string driveName(std::string_view name) {
    std::string result = upper(trimmed(name));
    // An empty name stays empty, so drivesFromSetting rejects it by its length.
    if (!result.empty() && result.back() != ':') result += ':';
    return result;
}

bool isCueSheet(const std::string& path) {
    // The suffix is compared in upper case, so "disc.Cue" is a cue sheet too.
    return path.size() >= 4 && upper(std::string_view(path).substr(path.size() - 4)) == ".CUE";
}

std::vector<std::shared_ptr<CdDrive>> machineDrives() {
    std::vector<std::shared_ptr<CdDrive>> drives;
    char letter = 'D';
    for (const std::string& path : machineDrivePaths()) {
        // Letters D to Z allow at most 23 drives; any further paths are skipped.
        if (letter > 'Z') break;
        drives.push_back(std::make_shared<CdDrive>(std::string(1, letter++) + ":", CdDrive::Kind::Device, path));
    }
    return drives;
}

}  // namespace

CdDrive::CdDrive(std::string name, Kind kind, std::string path)
    : name_(std::move(name)), kind_(kind), path_(std::move(path)) {}

std::shared_ptr<Disc> CdDrive::disc() {
    // Returns null without touching the cache, so the door-open message stays in discError_.
    if (doorOpen_) return nullptr;
    if (discRead_) return disc_;
    // Marked before opening, so a failed read is not retried until the door has been opened and
    // closed.
    discRead_ = true;
    if (kind_ == Kind::Empty) {
        discError_ = name_ + " holds no disc";
    } else if (kind_ == Kind::Image) {
        DiscImage::Opening opening = DiscImage::open(path_);
        disc_ = std::move(opening.disc);
        discError_ = std::move(opening.error);
    } else {
        DeviceDisc::Opening opening = DeviceDisc::open(path_);
        disc_ = std::move(opening.disc);
        discError_ = std::move(opening.error);
    }
    return disc_;
}

bool CdDrive::openDoor() {
    // Only a device drive moves a real tray; a refusal leaves every state unchanged.
    if (kind_ == Kind::Device && !ejectTray(path_)) return false;
    doorOpen_ = true;
    discRead_ = false;
    disc_.reset();
    discError_ = name_ + " has its door open";
    return true;
}

bool CdDrive::closeDoor() {
    if (kind_ == Kind::Device && !closeTray(path_)) return false;
    // Clears only the door-open message; closing an already closed door keeps any read error.
    if (doorOpen_) discError_.clear();
    doorOpen_ = false;
    return true;
}

std::vector<std::shared_ptr<CdDrive>> drivesFromSetting(std::string_view setting) {
    std::vector<std::shared_ptr<CdDrive>> drives;
    size_t at = 0;
    // The <= visits the text after the last ';': "D:=a.cue;" yields "D:=a.cue" and an empty entry,
    // which is skipped for having no '='.
    while (at <= setting.size()) {
        size_t end = setting.find(';', at);
        if (end == std::string_view::npos) end = setting.size();
        const std::string_view entry = setting.substr(at, end - at);
        at = end + 1;
        const size_t equals = entry.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string name = driveName(entry.substr(0, equals));
        const std::string path = trimmed(entry.substr(equals + 1));
        // Catches names that are empty or only ":"; "D" has already become "D:" and passes.
        if (name.size() < 2) continue;
        // The first entry for a name wins; later duplicates are dropped.
        if (std::any_of(drives.begin(), drives.end(), [&](const auto& d) { return d->name() == name; })) continue;
        const CdDrive::Kind kind = path.empty()       ? CdDrive::Kind::Empty
                                   : isCueSheet(path) ? CdDrive::Kind::Image
                                                      : CdDrive::Kind::Device;
        drives.push_back(std::make_shared<CdDrive>(name, kind, path));
    }
    std::sort(drives.begin(), drives.end(), [](const auto& a, const auto& b) { return a->name() < b->name(); });
    return drives;
}

const std::vector<std::shared_ptr<CdDrive>>& cdDrives() {
    // Built once on the first call; later changes to the variable have no effect. A variable set
    // but empty gives no drives rather than the machine's.
    static const std::vector<std::shared_ptr<CdDrive>> drives = [] {
        const char* setting = std::getenv("ZORBEL_CD_DRIVES");
        return setting ? drivesFromSetting(setting) : machineDrives();
    }();
    return drives;
}

std::shared_ptr<CdDrive> findCdDrive(std::string_view name) {
    const std::string wanted = driveName(name);
    for (const auto& drive : cdDrives())
        if (drive->name() == wanted) return drive;
    return nullptr;
}

}  // namespace zorbel::cd
