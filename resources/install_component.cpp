#include "resources/install_component.hpp"

#include <optional>
#include <span>
#include <string>

#include "frame/error.hpp"
#include "platform/system/file_ops.hpp"
#include "platform/system/move_file.hpp"
#include "platform/system/needs_replacing.hpp"
#include "platform/system/paths.hpp"
#include "platform/system/run_command.hpp"
#include "platform/system/special_folders.hpp"
#include "platform/system/temp_files.hpp"
#include "platform/system/write_file.hpp"
#include "resources/custom.hpp"

namespace zorbel::resources {

namespace {

constexpr const char* kTemporaryPrefix = "Vantrelz";
// Components are libraries for other programs of the user to load: readable by all.
constexpr mode_t kComponentMode = 0644;

// A new temporary file holding the bytes; nullopt when it cannot be made or written in full.
// A partial copy never goes on to replace an installed component.
std::optional<std::string> writeTemporaryCopy(std::span<const uint8_t> bytes) {
    std::string temporary;
    try {
        temporary = system::temporaryFileName(kTemporaryPrefix);
    } catch (const Error&) {
        return std::nullopt;  // the temporary folder takes no new file
    }
    if (system::writeWholeFile(temporary, bytes, kComponentMode) == system::WriteResult::Written) return temporary;
    system::removeFile(temporary);
    return std::nullopt;
}

struct Placement {
    bool written = false;
    bool kept = false;
};

Placement placeCopy(const std::string& temporary, const std::string& target) {
    Placement placement;
    bool installed = system::fileExists(target);
    if (installed && !system::needsReplacing(temporary, target)) {
        placement.kept = true;
        system::deleteFile(temporary);
        return placement;
    }
    placement.written = system::moveFile(temporary, target, installed);
    if (!placement.written) system::deleteFileWithReport(temporary);
    return placement;
}

void registerLibrary(const std::string& target) {
    try {
        system::runCommand("regsvr32 /s " + system::pathForCommandLine(target));
    } catch (const Error&) {
        // A registration that fails is not detected here: creating the class afterwards fails.
    }
}

}  // namespace

bool installComponent(std::string_view resourceName, std::string_view targetFileName, bool registerComponent) {
    std::string target = system::withTrailingSeparator(system::systemFolder()) + std::string(targetFileName);
    std::span<const uint8_t> bytes = customResourceBytes(resourceName);
    std::optional<std::string> temporary = writeTemporaryCopy(bytes);
    if (!temporary) return false;
    Placement placement = placeCopy(*temporary, target);
    if (registerComponent && placement.written) registerLibrary(target);
    return placement.kept || placement.written;
}

}  // namespace zorbel::resources
