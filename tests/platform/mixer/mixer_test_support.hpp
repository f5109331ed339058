/*
 * Gives tests a layout file named by the environment variable for the lifetime of a LayoutFile,
 * plus thin wrappers that fill in the size fields, counts and buffer pointers of mixer requests,
 * so each test states only the identifiers and counts that matter. readValues and writeValues both
 * build their request with detailsRequest. lineInfo chooses between the by-source and
 * by-destination query according to whether a source index was given.
 */
#pragma once
// Helpers for the mixer service tests: a layout file of the test's own named by
// ZORBEL_MIXER_LAYOUT (a new file name each time, as the service notices names, not contents),
// and short forms of the service's requests.

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mixer/mixer_api.hpp"
#include "tests/support/temp_root.hpp"

namespace zorbel::mixerapi::testing {

class LayoutFile {
public:
    explicit LayoutFile(const std::string& json) {
        // The counter is shared by every LayoutFile in the process, so the first gives
        // layout1.json and the second layout2.json. Each instance also has its own temporary
        // folder.
        static int counter = 0;
        path_ = (folder_ / ("layout" + std::to_string(++counter) + ".json")).string();
        zorbel::testing::writeFile(path_, json);
        setenv("ZORBEL_MIXER_LAYOUT", path_.c_str(), 1);
    }
    // Only the variable is cleared here; the file goes away with folder_. The unset is
    // unconditional, so a nested LayoutFile's destructor clears the variable for an outer one as
    // well.
    ~LayoutFile() { unsetenv("ZORBEL_MIXER_LAYOUT"); }
    const std::string& path() const { return path_; }

private:
    zorbel::testing::TempFolder folder_;
    std::string path_;
};

inline HMIXER openMixer(uint32_t device) {
    HMIXER h = 0;
    // Returns 0 on any failure, so callers test the handle instead of a result code.
    return mixerOpen(&h, device, 0, 0, 0) == MMSYSERR_NOERROR ? h : 0;
}

inline MMRESULT lineInfo(HMIXER h, MIXERLINEA& line, uint32_t destination, int source = -1) {
    line = MIXERLINEA{};
    line.cbStruct = sizeof line;
    line.dwDestination = destination;
    if (source >= 0) line.dwSource = static_cast<uint32_t>(source);
    return mixerGetLineInfoA(h, &line, source >= 0 ? MIXER_GETLINEINFOF_SOURCE : MIXER_GETLINEINFOF_DESTINATION);
}

inline MMRESULT lineControls(HMIXER h, uint32_t lineId, std::vector<MIXERCONTROLA>& controls, uint32_t count) {
    controls.assign(count, MIXERCONTROLA{});
    MIXERLINECONTROLSA request;
    request.cbStruct = sizeof request;
    request.dwLineID = lineId;
    request.cControls = count;
    request.cbmxctrl = sizeof(MIXERCONTROLA);
    request.pamxctrl = controls.data();
    return mixerGetLineControlsA(h, &request, MIXER_GETLINECONTROLSF_ALL);
}

inline MIXERCONTROLDETAILS detailsRequest(uint32_t controlId, uint32_t channels, uint32_t items, void* buffer,
                                          uint32_t detailSize = 4) {
    MIXERCONTROLDETAILS request;
    request.cbStruct = sizeof request;
    request.dwControlID = controlId;
    request.cChannels = channels;
    request.cMultipleItems = items;
    request.cbDetails = detailSize;
    request.paDetails = buffer;
    return request;
}

// The values of a control (channels × max(items, 1)); empty when the service refuses.
inline std::vector<int32_t> readValues(HMIXER h, uint32_t controlId, uint32_t channels, uint32_t items = 0) {
    // Each slot is filled with -7 so a value the service did not write stands out. With items 0
    // there is still one value per channel, so 2 channels give 2 values.
    std::vector<int32_t> values(channels * (items ? items : 1), -7);
    MIXERCONTROLDETAILS request = detailsRequest(controlId, channels, items, values.data());
    if (mixerGetControlDetailsA(h, &request, MIXER_GETCONTROLDETAILSF_VALUE) != MMSYSERR_NOERROR) return {};
    return values;
}

inline MMRESULT writeValues(HMIXER h, uint32_t controlId, std::vector<int32_t> values, uint32_t channels,
                            uint32_t items = 0) {
    MIXERCONTROLDETAILS request = detailsRequest(controlId, channels, items, values.data());
    return mixerSetControlDetails(h, &request, MIXER_SETCONTROLDETAILSF_VALUE);
}

}  // namespace zorbel::mixerapi::testing
