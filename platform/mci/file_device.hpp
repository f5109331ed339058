#pragma once
// What the devices that play one file (the sequencer, waveaudio and mpegvideo devices) share:
// they answer "capability ... uses files" with true, and most are made first and then opened.

#include <memory>
#include <string>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

class FileDevice : public Device {
public:
    Capabilities capabilities() const override {
        Capabilities caps;
        caps.usesFiles = true;
        return caps;
    }
};

// Makes a D and opens the file with D::open(path), which answers an error number (0 when it
// opened); nullptr with that error when the file does not open.
template <class D>
std::unique_ptr<Device> openFileDevice(const std::string& path, ErrorNumber& error) {
    auto device = std::make_unique<D>();
    error = device->open(path);
    if (error) return nullptr;
    return device;
}

}  // namespace zorbel::mci
