#pragma once
// The "mpegvideo" device: any file the media framework plays, through the player control of
// platform/media (its sound on the "Wave" line), positions in milliseconds. The player control
// reports the end of a play through the message queue of the thread that opened the device,
// so "notify" and "wait" see the end once that thread pumps; the mode follows the control.

#include <memory>
#include <string>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

// 275 for a missing file, 296 for one the framework cannot play.
std::unique_ptr<Device> openMediaDevice(const std::string& path, ErrorNumber& error);

}  // namespace zorbel::mci
