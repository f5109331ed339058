/*
 * Presents the disc in a drive opened through the CD library as a Disc. open makes the object and
 * reads its table of contents once. readSectors uses that table to choose which sectors to ask the
 * drive for and which to zero-fill, and it holds readMutex_ for the whole request. The tray and
 * drive-list functions take a device path and need no open disc.
 */
#include "platform/cd/device_disc.hpp"

#include <algorithm>
#include <vector>

namespace zorbel::cd {
namespace {

// Raw reads go this many sectors at a time at most.
constexpr uint32_t kReadBlock = 26;

}  // namespace

// The constructor is private, so open is the only way to get a DeviceDisc, and a disc whose table
// of contents cannot be read is never handed out.
DeviceDisc::Opening DeviceDisc::open(const std::string& devicePath) {
    CdioHandle cdio(cdio_open(devicePath.c_str(), DRIVER_DEVICE));
    if (!cdio) return {nullptr, devicePath + ": no CD drive"};
    std::shared_ptr<DeviceDisc> disc(new DeviceDisc(std::move(cdio)));
    if (!disc->readToc()) return {nullptr, devicePath + ": no readable disc"};
    return {std::move(disc), ""};
}

bool DeviceDisc::readToc() {
    const track_t first = cdio_get_first_track_num(cdio_.get());
    const track_t count = cdio_get_num_tracks(cdio_.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
    // Track numbers past 99 are refused: a first track of 2 with 99 tracks would end at 100.
    if (first + count - 1 > kMaxTracks) return false;
    for (track_t number = first; number < first + count; ++number) {
        const lba_t start = cdio_get_track_lba(cdio_.get(), number);
        if (start == CDIO_INVALID_LBA) return false;
        const bool audio = cdio_get_track_format(cdio_.get(), number) == TRACK_FORMAT_AUDIO;
        // The length stays 0 until computeLengths runs, once the lead-out is known.
        toc_.tracks.push_back({number, audio, static_cast<uint32_t>(start), 0});
    }
    const lba_t leadOut = cdio_get_track_lba(cdio_.get(), CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LBA || static_cast<uint32_t>(leadOut) < toc_.tracks.back().start) return false;
    toc_.leadOut = static_cast<uint32_t>(leadOut);
    computeLengths(toc_);
    return true;
}

bool DeviceDisc::readSectors(uint32_t address, uint32_t count, int16_t* samples) {
    // The sum is taken in 64 bits, so a huge count cannot wrap round and pass the check.
    if (uint64_t{address} + count > toc_.leadOut) return false;
    std::lock_guard lock(readMutex_);
    while (count > 0) {
        const size_t sectorSamples = kSampleFramesPerSector * 2;
        const TocTrack* track = toc_.trackAt(address);
        if (address < toc_.start() || (track && !track->audio)) {
            std::fill_n(samples, sectorSamples, int16_t{0});
            ++address, --count, samples += sectorSamples;
            continue;
        }
        const uint32_t trackEnd = track ? track->start + track->length : toc_.leadOut;
        // A run stops at its track's end, so a data track after it is never read from the drive.
        // For example, 50 sectors wanted from address 1000 in a track that ends at 1010 reads 10
        // sectors, then goes on at 1010.
        const uint32_t run = std::min({count, kReadBlock, trackEnd - address});
        // The drive counts sectors from the start of the program area, so address 150 is sector 0.
        const lsn_t lsn = static_cast<lsn_t>(address) - static_cast<lsn_t>(kLeadInFrames);
        if (cdio_read_audio_sectors(cdio_.get(), samples, lsn, run) != DRIVER_OP_SUCCESS) return false;
        address += run, count -= run, samples += size_t{run} * sectorSamples;
    }
    return true;
}

bool ejectTray(const std::string& devicePath) { return cdio_eject_media_drive(devicePath.c_str()) == DRIVER_OP_SUCCESS; }

bool closeTray(const std::string& devicePath) {
    driver_id_t driver = DRIVER_DEVICE;
    return cdio_close_tray(devicePath.c_str(), &driver) == DRIVER_OP_SUCCESS;
}

std::vector<std::string> machineDrivePaths() {
    std::vector<std::string> paths;
    DeviceList list(cdio_get_devices(DRIVER_DEVICE));
    if (!list) return paths;
    // The library's list ends with a null entry; DeviceList frees it when this returns.
    for (char** entry = list.get(); *entry; ++entry) paths.emplace_back(*entry);
    return paths;
}

}  // namespace zorbel::cd
