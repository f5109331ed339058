#pragma once
// The disc in one of the machine's drives, read through the CD library: its table of contents
// as the drive reports it and audio sectors read as raw CD-DA.

#include <memory>
#include <mutex>
#include <string>

#include "platform/cd/cdio_handles.hpp"
#include "platform/cd/disc.hpp"

namespace zorbel::cd {

class DeviceDisc final : public Disc {
public:
    struct Opening {
        std::shared_ptr<DeviceDisc> disc;
        std::string error;  // no drive at the path, or no readable disc in it
    };
    static Opening open(const std::string& devicePath);

    const Toc& toc() const override { return toc_; }
    bool readSectors(uint32_t address, uint32_t count, int16_t* samples) override;

private:
    explicit DeviceDisc(CdioHandle cdio) : cdio_(std::move(cdio)) {}
    bool readToc();

    std::mutex readMutex_;  // the handle serves one read at a time
    CdioHandle cdio_;
    Toc toc_;
};

// Opens or closes the tray of the drive at `devicePath`; false when the drive refuses.
bool ejectTray(const std::string& devicePath);
bool closeTray(const std::string& devicePath);

// The machine's CD drives as the CD library finds them, in its order.
std::vector<std::string> machineDrivePaths();

}  // namespace zorbel::cd
