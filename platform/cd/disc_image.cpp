/*
 * Opens a cue/bin image as a Disc. open checks the cue sheet, opens and sizes the bin, then maps
 * the tracks onto disc addresses as Segments, each either bin sectors or silence, and builds the
 * table of contents from the same loop. readSectors zero-fills the lead-in, finds each address's
 * segment and reads up to that segment's end with readRun, which either zeroes the run or preads
 * it from the bin. Because pread takes its own offset, reads share no file position.
 */
#include "platform/cd/disc_image.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/cd/cue_sheet.hpp"
#include "platform/os/whole_file.hpp"

namespace zorbel::cd {
namespace {

// Disc addresses stay far below 2^32 even with 99 tracks of the longest pregap.
constexpr uint64_t kMaxBinSectors = uint64_t{1} << 30;

std::string describe(const std::filesystem::path& file, const std::string& why) { return file.string() + ": " + why; }

}  // namespace

DiscImage::Opening DiscImage::open(const std::filesystem::path& cueSheet) {
    os::WholeFile cue = os::readWholeFile(cueSheet, kMaxCueSheetBytes);
    if (cue.status == os::WholeFile::Status::Missing) return {nullptr, describe(cueSheet, "no such cue sheet")};
    if (cue.status == os::WholeFile::Status::TooLarge) return {nullptr, describe(cueSheet, "cue sheet too large")};
    if (!cue.read()) return {nullptr, describe(cueSheet, "cannot read the cue sheet")};
    CueReading reading = readCueSheet(cue.text());
    if (!reading.sheet) return {nullptr, describe(cueSheet, reading.error)};
    const CueSheet& sheet = *reading.sheet;

    // When binFile is absolute, joining it with / replaces the folder.
    const std::filesystem::path binPath = cueSheet.parent_path() / sheet.binFile;
    std::shared_ptr<DiscImage> disc(new DiscImage);
    disc->bin_.reset(::open(binPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!disc->bin_) return {nullptr, describe(binPath, std::string("cannot open the bin file: ") + std::strerror(errno))};
    struct stat info {};
    if (::fstat(disc->bin_.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return {nullptr, describe(binPath, "the bin file is not a regular file")};
    const uint64_t binBytes = static_cast<uint64_t>(info.st_size);
    // For example, a bin of 235200 bytes is 100 sectors, and one more byte makes it refused.
    if (binBytes % kBytesPerSector != 0)
        return {nullptr, describe(binPath, "the bin file is not a whole number of 2352-byte sectors")};
    const uint64_t binSectors = binBytes / kBytesPerSector;
    if (binSectors > kMaxBinSectors) return {nullptr, describe(binPath, "the bin file is too large for a disc")};
    const uint32_t sectors = static_cast<uint32_t>(binSectors);

    // Example: a 3000-sector bin with track 1 at sector 0 and track 2 at sector 1000 with a
    // 150-frame pregap. Track 1 starts at 150 and covers 1000 sectors. The pregap is silence at
    // 1150, shift becomes 300, track 2 starts at 1300 from bin sector 1000, and the lead-out is
    // 3300.
    uint32_t shift = kLeadInFrames;  // lead-in plus the pregaps so far
    for (size_t i = 0; i < sheet.tracks.size(); ++i) {
        const CueTrack& track = sheet.tracks[i];
        if (track.lastIndex >= sectors)
            return {nullptr, describe(binPath, "track " + std::to_string(track.number) + " runs past the end of the bin")};
        // Bin sectors before the first track's first index sit between the lead-in and the track;
        // they are silent when the track is data.
        if (i == 0 && track.firstSector() > 0)
            disc->segments_.push_back({shift, track.firstSector(), !track.audio, 0});
        if (track.pregap > 0) disc->segments_.push_back({shift + track.firstSector(), track.pregap, true, 0});
        shift += track.pregap;
        const uint32_t end = i + 1 < sheet.tracks.size() ? sheet.tracks[i + 1].firstSector() : sectors;
        disc->segments_.push_back({shift + track.firstSector(), end - track.firstSector(), !track.audio, track.firstSector()});
        // The table's start is INDEX 01 moved by the pregaps so far, so a track's INDEX 00 part
        // counts in the previous track's length.
        disc->toc_.tracks.push_back({track.number, track.audio, shift + track.index1, 0});
    }
    disc->toc_.leadOut = shift + sectors;
    computeLengths(disc->toc_);
    return {std::move(disc), ""};
}

// upper_bound finds the first segment starting past the address, and the one before it is the
// candidate. When an empty segment shares its start with the next one, both are passed and the
// later one is taken. Null when the address lies past that segment's end.
const DiscImage::Segment* DiscImage::segmentAt(uint32_t address) const {
    auto after = std::upper_bound(segments_.begin(), segments_.end(), address,
                                  [](uint32_t a, const Segment& s) { return a < s.address; });
    if (after == segments_.begin()) return nullptr;
    const Segment& segment = *(after - 1);
    return address - segment.address < segment.count ? &segment : nullptr;
}

bool DiscImage::readRun(const Segment& segment, uint32_t address, uint32_t count, int16_t* samples) {
    const size_t bytes = size_t{count} * kBytesPerSector;
    if (segment.silent) {
        std::memset(samples, 0, bytes);
        return true;
    }
    // For example, a segment at address 1300 from bin sector 1000, read from 1310, starts at byte
    // 1010 × 2352.
    const off_t offset = static_cast<off_t>(uint64_t{segment.binSector + (address - segment.address)} * kBytesPerSector);
    auto* into = reinterpret_cast<char*>(samples);
    size_t done = 0;
    while (done < bytes) {
        // pread may return fewer bytes than asked; the loop carries on from where it stopped and
        // retries a call cut short by a signal.
        const ssize_t got = ::pread(bin_.get(), into + done, bytes - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // the bin shrank since it was opened
        done += static_cast<size_t>(got);
    }
    return true;
}

bool DiscImage::readSectors(uint32_t address, uint32_t count, int16_t* samples) {
    if (uint64_t{address} + count > toc_.leadOut) return false;
    while (count > 0) {
        const size_t sectorSamples = kSampleFramesPerSector * 2;
        if (address < kLeadInFrames) {
            std::fill_n(samples, sectorSamples, int16_t{0});
            ++address, --count, samples += sectorSamples;
            continue;
        }
        const Segment* segment = segmentAt(address);
        if (!segment) return false;
        // The run stops at the segment's end, so each readRun call serves exactly one segment.
        const uint32_t run = std::min(count, segment->count - (address - segment->address));
        if (!readRun(*segment, address, run, samples)) return false;
        address += run, count -= run, samples += size_t{run} * sectorSamples;
    }
    return true;
}

}  // namespace zorbel::cd
