// The eight mixer functions over the software mixer and the other mixers of device_list.hpp.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>

#include "platform/mixer/device_list.hpp"
#include "platform/mixer/mixer_api.hpp"
#include "platform/mixer/software_mixer.hpp"

namespace zorbel::mixerapi {

namespace {

// Shared state of the service: the software mixer, the other devices, and the open handles, each
// handle owning a share of its device. Every public function takes the lock through enter() before
// touching it.
class Service {
public:
    static Service& instance() {
        static Service service;
        return service;
    }

    // Every function runs under the lock with the device list up to date.
    std::unique_lock<std::mutex> enter() {
        std::unique_lock lock(mutex_);
        // Refreshing inside the lock means a call never sees the device list replaced partway
        // through.
        refreshDevices();
        return lock;
    }

    uint32_t deviceCount() const { return static_cast<uint32_t>(1 + others_.size()); }
    // Device ids count from 0 for the software mixer, so id N above 0 is others_[N - 1]; an id
    // past the end gives null, which the functions answer with MMSYSERR_BADDEVICEID.
    MixerDevice* device(uint32_t id) const {
        if (id == 0) return software_.get();
        return id - 1 < others_.size() ? others_[id - 1].get() : nullptr;
    }
    std::shared_ptr<MixerDevice> sharedDevice(uint32_t id) const {
        if (id == 0) return software_;
        return id - 1 < others_.size() ? others_[id - 1] : nullptr;
    }

    HMIXER open(std::shared_ptr<MixerDevice> device) {
        // Handles are handed out in increasing order starting at 1; closing one does not free its
        // value for the next open.
        const HMIXER handle = nextHandle_++;
        handles_.emplace(handle, std::move(device));
        return handle;
    }
    bool close(HMIXER handle) { return handles_.erase(handle) > 0; }
    MixerDevice* deviceOf(HMIXER handle) const {
        auto it = handles_.find(handle);
        return it == handles_.end() ? nullptr : it->second.get();
    }

private:
    Service() : software_(SoftwareMixer::instance()) {}

    // The layout is read at the first call and whenever the variable's text changed since.
    void refreshDevices() {
        // An unset variable counts as empty text; since layoutText_ starts without a value, the
        // first call always builds the list, even for empty text.
        const char* value = std::getenv(kLayoutVariable);
        std::string text = value ? value : "";
        if (layoutText_ && *layoutText_ == text) return;
        layoutText_ = text;
        // The other devices are replaced and their ids may shift, so every handle to them is
        // dropped and later calls with it get MMSYSERR_INVALHANDLE; handles to the software mixer
        // survive.
        std::erase_if(handles_, [this](const auto& entry) { return entry.second != software_; });
        others_ = mixersFor(text);
    }

    std::mutex mutex_;
    std::shared_ptr<MixerDevice> software_;
    std::vector<std::shared_ptr<MixerDevice>> others_;
    std::optional<std::string> layoutText_;
    std::map<HMIXER, std::shared_ptr<MixerDevice>> handles_;
    HMIXER nextHandle_ = 1;
};

constexpr uint32_t kLineControlRecordSize = sizeof(MIXERCONTROLA);
constexpr uint32_t kValueDetailSize = sizeof(MIXERCONTROLDETAILS_SIGNED);
constexpr uint32_t kListTextDetailSize = sizeof(MIXERCONTROLDETAILS_LISTTEXTA);

// Starts from the stored record and fills what depends on position: source 2 of destination 0 gets
// dwDestination 0, dwSource 2, cConnections 0 and the source flag; a destination gets dwSource 0
// and its source count as cConnections.
MIXERLINEA answerLine(const MixerDevice::LinePlace& place) {
    MIXERLINEA line = place.line->record;
    line.cbStruct = sizeof(MIXERLINEA);
    line.dwDestination = place.destination;
    line.dwSource = place.source.value_or(0);
    line.cControls = static_cast<uint32_t>(place.line->controls.size());
    line.cConnections = place.source ? 0 : static_cast<uint32_t>(place.line->sources.size());
    if (place.source) line.fdwLine |= MIXERLINE_LINEF_SOURCE;
    return line;
}

MIXERCONTROLA answerControl(const ControlModel& control) {
    MIXERCONTROLA record = control.record;
    // The size is set here so every answered control states its record size whatever the model
    // holds.
    record.cbStruct = sizeof(MIXERCONTROLA);
    return record;
}

// The line a destination or source query asks for.
std::optional<MixerDevice::LinePlace> lineAt(const MixerDevice& device, uint32_t destination,
                                             std::optional<uint32_t> source) {
    const auto& destinations = device.model().destinations;
    // Indexes beyond the model give nullopt, which the caller reports as MIXERR_INVALLINE.
    if (destination >= destinations.size()) return std::nullopt;
    const LineModel& line = destinations[destination];
    if (!source) return MixerDevice::LinePlace{&line, destination, std::nullopt};
    if (*source >= line.sources.size()) return std::nullopt;
    return MixerDevice::LinePlace{&line.sources[*source], destination, source};
}

// Checks a details request against its control; the number of entries the buffer holds, or
// nullopt when the request does not fit the control.
std::optional<uint64_t> detailEntries(const ControlModel& control, const MIXERCONTROLDETAILS& request,
                                      uint32_t detailSize) {
    // A request must give exactly the control's item count and either one channel or all of them:
    // for a stereo volume, cChannels 1 gives 1 entry and 2 gives 2, while 3 is refused; a
    // four-item control read with cChannels 1 gives 4.
    const uint64_t channels = control.values.channels();
    if (request.cbDetails != detailSize || request.cMultipleItems != control.record.cMultipleItems) return std::nullopt;
    // A control with no value channels, as on a line with 0 channels, can't be read or set.
    if (channels == 0 || (request.cChannels != 1 && request.cChannels != channels)) return std::nullopt;
    if (!request.paDetails) return std::nullopt;
    return uint64_t{request.cChannels} * control.values.items();
}

}  // namespace

uint32_t mixerGetNumDevs() {
    Service& service = Service::instance();
    auto lock = service.enter();
    return service.deviceCount();
}

MMRESULT mixerGetDevCapsA(uint32_t deviceId, MIXERCAPSA* caps, uint32_t capsSize) {
    Service& service = Service::instance();
    auto lock = service.enter();
    // The device id is checked before the buffer, so a bad id wins over a null pointer.
    const MixerDevice* device = service.device(deviceId);
    if (!device) return MMSYSERR_BADDEVICEID;
    if (!caps || capsSize == 0) return MMSYSERR_INVALPARAM;
    MIXERCAPSA answer = device->model().caps;
    answer.cDestinations = static_cast<uint32_t>(device->model().destinations.size());
    // A buffer smaller than the record gets only its first capsSize bytes; a larger one is filled
    // for 48 bytes and the rest is untouched.
    std::memcpy(caps, &answer, std::min<size_t>(capsSize, sizeof answer));
    return MMSYSERR_NOERROR;
}

// The callback, instance and flags are accepted and ignored; only the device id and handle pointer
// count.
MMRESULT mixerOpen(HMIXER* handle, uint32_t deviceId, uintptr_t, uintptr_t, uint32_t) {
    Service& service = Service::instance();
    auto lock = service.enter();
    std::shared_ptr<MixerDevice> device = service.sharedDevice(deviceId);
    if (!device) return MMSYSERR_BADDEVICEID;
    if (!handle) return MMSYSERR_INVALPARAM;
    *handle = service.open(std::move(device));
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER handle) {
    Service& service = Service::instance();
    auto lock = service.enter();
    return service.close(handle) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetLineInfoA(HMIXER handle, MIXERLINEA* line, uint32_t flags) {
    Service& service = Service::instance();
    auto lock = service.enter();
    const MixerDevice* device = service.deviceOf(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!line) return MMSYSERR_INVALPARAM;
    std::optional<MixerDevice::LinePlace> place;
    // Each query reads its key from the caller's record: dwDestination, dwDestination with
    // dwSource, dwLineID or dwComponentType; on success the whole record is overwritten with the
    // answer.
    switch (flags & MIXER_QUERYMASK) {
        case MIXER_GETLINEINFOF_DESTINATION: place = lineAt(*device, line->dwDestination, std::nullopt); break;
        case MIXER_GETLINEINFOF_SOURCE: place = lineAt(*device, line->dwDestination, line->dwSource); break;
        case MIXER_GETLINEINFOF_LINEID: place = device->lineById(line->dwLineID); break;
        case MIXER_GETLINEINFOF_COMPONENTTYPE: place = device->lineByComponentType(line->dwComponentType); break;
        default: return MMSYSERR_INVALFLAG;
    }
    if (!place) return MIXERR_INVALLINE;
    *line = answerLine(*place);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXER handle, MIXERLINECONTROLSA* request, uint32_t flags) {
    Service& service = Service::instance();
    auto lock = service.enter();
    MixerDevice* device = service.deviceOf(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!request) return MMSYSERR_INVALPARAM;
    const uint32_t query = flags & MIXER_QUERYMASK;
    if (query == MIXER_GETLINECONTROLSF_ALL) {
        auto place = device->lineById(request->dwLineID);
        if (!place) return MIXERR_INVALLINE;
        const auto& controls = place->line->controls;
        // An all-controls query must ask for exactly the line's count; a line without controls
        // accepts a null array.
        if (request->cControls != controls.size() || request->cbmxctrl != kLineControlRecordSize) return MMSYSERR_INVALPARAM;
        if (!controls.empty() && !request->pamxctrl) return MMSYSERR_INVALPARAM;
        for (size_t i = 0; i < controls.size(); ++i) request->pamxctrl[i] = answerControl(controls[i]);
        return MMSYSERR_NOERROR;
    }
    if (query != MIXER_GETLINECONTROLSF_ONEBYID && query != MIXER_GETLINECONTROLSF_ONEBYTYPE) return MMSYSERR_INVALFLAG;
    if (request->cControls != 1 || request->cbmxctrl != kLineControlRecordSize || !request->pamxctrl)
        return MMSYSERR_INVALPARAM;
    if (query == MIXER_GETLINECONTROLSF_ONEBYID) {
        auto found = device->controlById(request->dwControl);
        if (!found) return MIXERR_INVALCONTROL;
        // By-id lookup reports the owning line back through dwLineID.
        request->dwLineID = found->line->record.dwLineID;
        request->pamxctrl[0] = answerControl(*found->control);
        return MMSYSERR_NOERROR;
    }
    auto place = device->lineById(request->dwLineID);
    if (!place) return MIXERR_INVALLINE;
    // By type answers the first control of that type on the line.
    for (const ControlModel& control : place->line->controls) {
        if (control.record.dwControlType == request->dwControl) {
            request->pamxctrl[0] = answerControl(control);
            return MMSYSERR_NOERROR;
        }
    }
    return MIXERR_INVALCONTROL;
}

MMRESULT mixerGetControlDetailsA(HMIXER handle, MIXERCONTROLDETAILS* request, uint32_t flags) {
    Service& service = Service::instance();
    auto lock = service.enter();
    MixerDevice* device = service.deviceOf(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!request) return MMSYSERR_INVALPARAM;
    const uint32_t query = flags & MIXER_QUERYMASK;
    if (query != MIXER_GETCONTROLDETAILSF_VALUE && query != MIXER_GETCONTROLDETAILSF_LISTTEXT) return MMSYSERR_INVALFLAG;
    auto found = device->controlById(request->dwControlID);
    if (!found) return MIXERR_INVALCONTROL;
    ControlModel& control = *found->control;
    const bool listText = query == MIXER_GETCONTROLDETAILSF_LISTTEXT;
    // Value and list-text requests differ only in the detail size they demand.
    auto entries = detailEntries(control, *request, listText ? kListTextDetailSize : kValueDetailSize);
    if (!entries) return MMSYSERR_INVALPARAM;
    const uint64_t items = control.values.items();
    if (listText) {
        auto* out = static_cast<MIXERCONTROLDETAILS_LISTTEXTA*>(request->paDetails);
        for (uint64_t i = 0; i < *entries; ++i) {
            // Texts repeat for each requested channel and missing texts come back zeroed: 2
            // channels over 3 items with 2 texts give text 0, text 1, empty, text 0, text 1,
            // empty.
            const uint64_t item = i % items;
            out[i] = item < control.itemTexts.size() ? control.itemTexts[item] : MIXERCONTROLDETAILS_LISTTEXTA{};
        }
        return MMSYSERR_NOERROR;
    }
    // List texts skip refresh; only values are fetched from where the device keeps them.
    device->refresh(control);
    auto* out = static_cast<int32_t*>(request->paDetails);
    // Entry i is channel i / items, item i % items, matching the layout setEach expects.
    for (uint64_t i = 0; i < *entries; ++i) out[i] = control.values.at(i / items, i % items);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXER handle, const MIXERCONTROLDETAILS* request, uint32_t flags) {
    Service& service = Service::instance();
    auto lock = service.enter();
    MixerDevice* device = service.deviceOf(handle);
    if (!device) return MMSYSERR_INVALHANDLE;
    if (!request) return MMSYSERR_INVALPARAM;
    if ((flags & MIXER_QUERYMASK) != MIXER_SETCONTROLDETAILSF_VALUE) return MMSYSERR_INVALFLAG;
    auto found = device->controlById(request->dwControlID);
    if (!found) return MIXERR_INVALCONTROL;
    ControlModel& control = *found->control;
    auto entries = detailEntries(control, *request, kValueDetailSize);
    if (!entries) return MMSYSERR_INVALPARAM;
    std::span<const int32_t> values(static_cast<const int32_t*>(request->paDetails), *entries);
    try {
        // One channel sets every channel alike; otherwise the buffer holds all channels' values.
        if (request->cChannels == 1) {
            control.values.setEvery(values);
        } else {
            control.values.setEach(values);
        }
    } catch (const std::exception&) {
        return MMSYSERR_NOMEM;  // more values than memory holds: the control keeps its values
    }
    // changed runs only after the model holds the new values, so a device storing them elsewhere
    // gets the updated ones.
    device->changed(control);
    return MMSYSERR_NOERROR;
}

}  // namespace zorbel::mixerapi
