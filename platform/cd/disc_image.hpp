#pragma once
// A cue/bin image as a disc: the cue sheet is read and checked (cue_sheet.hpp), then the bin
// file must exist, be a whole number of 2352-byte sectors of 44.1 kHz 16-bit stereo
// little-endian samples, and hold every track: a track whose index lies at or past the end of
// the bin is refused. The last track runs to the end of the bin. A track's PREGAP is silence
// inserted before it, so it moves it and every later track on the disc.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/cd/disc.hpp"
#include "platform/os/unique_fd.hpp"

namespace zorbel::cd {

class DiscImage final : public Disc {
public:
    struct Opening {
        std::shared_ptr<DiscImage> disc;
        std::string error;  // why there is no disc, naming the file
    };
    static Opening open(const std::filesystem::path& cueSheet);

    const Toc& toc() const override { return toc_; }
    bool readSectors(uint32_t address, uint32_t count, int16_t* samples) override;

private:
    // A run of disc addresses that is either bin sectors or silence (pregaps, data tracks).
    struct Segment {
        uint32_t address = 0;
        uint32_t count = 0;
        bool silent = false;
        uint32_t binSector = 0;
    };

    DiscImage() = default;
    const Segment* segmentAt(uint32_t address) const;
    bool readRun(const Segment& segment, uint32_t address, uint32_t count, int16_t* samples);

    os::UniqueFd bin_;
    Toc toc_;
    std::vector<Segment> segments_;  // rising addresses from kLeadInFrames to the lead-out
};

}  // namespace zorbel::cd
