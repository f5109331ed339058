#pragma once
// The "cdaudio" device: a CD drive of platform/cd (a drive of the machine or a cue/bin image)
// played through the CD player on the "CD Audio" line. Positions are disc addresses in CD
// frames (75 a second), so msf and tmsf texts are exact; the tracks are the disc's.

#include <memory>
#include <string>

#include "platform/mci/device.hpp"

namespace zorbel::cd {
class CdDrive;
}

namespace zorbel::mci {

// The element names the drive ("D:", "d", ...); empty: the first drive. 263 for a name no
// drive has, 306 when the process has no drive at all.
std::unique_ptr<Device> openCdDevice(const std::string& drive, ErrorNumber& error);
// The device over one drive, for a device type of the caller's own (tests).
std::unique_ptr<Device> makeCdDevice(std::shared_ptr<cd::CdDrive> drive);

}  // namespace zorbel::mci
