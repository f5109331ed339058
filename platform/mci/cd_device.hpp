#pragma once
// The "cdaudio" device type: a CD drive of the process (platform/cd) as a media control device.
// The element of "open" names the drive ("D:"); without one the first drive opens. Positions
// are disc addresses in CD frames (75 ticks a second), so msf and tmsf are exact.

#include <memory>
#include <string>

#include "platform/mci/device.hpp"

namespace zorbel::cd {
class CdDrive;
}

namespace zorbel::mci {

std::unique_ptr<Device> openCdDevice(const std::string& element, ErrorNumber& error);
// The device over one drive, for a device type of the caller's own (tests).
std::unique_ptr<Device> makeCdDevice(std::shared_ptr<cd::CdDrive> drive);

}  // namespace zorbel::mci
