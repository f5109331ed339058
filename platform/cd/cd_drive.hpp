#pragma once
// The CD drives of the process. ZORBEL_CD_DRIVES="D:=<path>;E:=<path>;F:=", read at the
// first call of cdDrives(), maps drive names to cue sheets of cue/bin images (a path ending in
// ".cue") or device nodes; an empty path is a drive without a disc. Without the variable the
// drives are the machine's as the CD library finds them, named D:, E:, ... in order.
//
// The drives live as long as the process and are used from one thread at a time (the host's);
// the disc a drive hands out may be read from any thread. An image drive keeps its door state
// in the process: an open door takes the disc out until the door is closed again. A device
// drive opens and closes its real tray.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cd/disc.hpp"

namespace zorbel::cd {

class CdDrive {
public:
    enum class Kind { Image, Device, Empty };

    CdDrive(std::string name, Kind kind, std::string path);

    const std::string& name() const { return name_; }  // "D:"
    Kind kind() const { return kind_; }
    const std::string& path() const { return path_; }

    bool doorOpen() const { return doorOpen_; }
    // The disc in the drive, read when first asked for after the door closed; null with the
    // door open, without a disc, or when the disc cannot be read (discError() says why).
    std::shared_ptr<Disc> disc();
    const std::string& discError() const { return discError_; }

    // False when a real drive refuses to move its tray. An image drive always complies.
    bool openDoor();
    bool closeDoor();

private:
    std::string name_;
    Kind kind_;
    std::string path_;
    bool doorOpen_ = false;
    bool discRead_ = false;
    std::shared_ptr<Disc> disc_;
    std::string discError_;
};

// The drives in name order.
const std::vector<std::shared_ptr<CdDrive>>& cdDrives();
// A drive by name, "D:" or "d:" or "D"; null for a name no drive has.
std::shared_ptr<CdDrive> findCdDrive(std::string_view name);

// The drive table a ZORBEL_CD_DRIVES value describes; entries without "=" or without a name
// are passed over.
std::vector<std::shared_ptr<CdDrive>> drivesFromSetting(std::string_view setting);

}  // namespace zorbel::cd
