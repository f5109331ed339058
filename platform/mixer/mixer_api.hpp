#pragma once
// The mixer service: the eight mixer functions with the platform's records, constants and
// result codes. Device 0 is the library's own software mixer; the devices after it are the
// mixers of a layout file named by ZORBEL_MIXER_LAYOUT, or else the machine's ALSA mixers.
// See README.md beside this file for what each function answers.
//
// The functions may be called from any thread; every call answers from one consistent state.

#include <cstddef>
#include <cstdint>

namespace zorbel::mixerapi {

using MMRESULT = uint32_t;
using HMIXER = uint32_t;  // a 32-bit handle value, never 0 when valid

// Result codes.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MIXERR_INVALLINE = 1024;
inline constexpr MMRESULT MIXERR_INVALCONTROL = 1025;

// Field widths of the records' texts, in bytes with the terminating NUL.
inline constexpr size_t MAXPNAMELEN = 32;
inline constexpr size_t MIXER_SHORT_NAME_CHARS = 16;
inline constexpr size_t MIXER_LONG_NAME_CHARS = 64;

// mixerGetLineInfoA queries.
inline constexpr uint32_t MIXER_GETLINEINFOF_DESTINATION = 0;
inline constexpr uint32_t MIXER_GETLINEINFOF_SOURCE = 1;
inline constexpr uint32_t MIXER_GETLINEINFOF_LINEID = 2;
inline constexpr uint32_t MIXER_GETLINEINFOF_COMPONENTTYPE = 3;
// mixerGetLineControlsA queries.
inline constexpr uint32_t MIXER_GETLINECONTROLSF_ALL = 0;
inline constexpr uint32_t MIXER_GETLINECONTROLSF_ONEBYID = 1;
inline constexpr uint32_t MIXER_GETLINECONTROLSF_ONEBYTYPE = 2;
// mixerGetControlDetailsA / mixerSetControlDetails queries.
inline constexpr uint32_t MIXER_GETCONTROLDETAILSF_VALUE = 0;
inline constexpr uint32_t MIXER_GETCONTROLDETAILSF_LISTTEXT = 1;
inline constexpr uint32_t MIXER_SETCONTROLDETAILSF_VALUE = 0;
// The low bits of a flags argument choose the query; the high bits name the kind of object
// passed as the first argument, which here is always a handle from mixerOpen.
inline constexpr uint32_t MIXER_QUERYMASK = 0x0000000Fu;

// Line flags and component types.
inline constexpr uint32_t MIXERLINE_LINEF_ACTIVE = 0x00000001u;
inline constexpr uint32_t MIXERLINE_LINEF_DISCONNECTED = 0x00008000u;
inline constexpr uint32_t MIXERLINE_LINEF_SOURCE = 0x80000000u;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x1001;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_SYNTHESIZER = 0x1004;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_TELEPHONE = 0x1006;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_PCSPEAKER = 0x1007;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x1009;
inline constexpr uint32_t MIXERLINE_COMPONENTTYPE_SRC_ANALOG = 0x100A;

// Control flags and the control types the service itself makes.
inline constexpr uint32_t MIXERCONTROL_CONTROLF_UNIFORM = 0x00000001u;
inline constexpr uint32_t MIXERCONTROL_CONTROLF_MULTIPLE = 0x00000002u;
inline constexpr uint32_t MIXERCONTROL_CONTROLF_DISABLED = 0x80000000u;
inline constexpr uint32_t MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002u;
inline constexpr uint32_t MIXERCONTROL_CONTROLTYPE_ONOFF = 0x20010001u;
inline constexpr uint32_t MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001u;
inline constexpr uint32_t MIXERCONTROL_CONTROLTYPE_MUX = 0x70010001u;
inline constexpr uint32_t MIXERCONTROL_CONTROLTYPE_SINGLESELECT = 0x70010000u;

// The mixer capabilities record (ANSI form, 48 bytes).
struct MIXERCAPSA {
    uint16_t wMid = 0;
    uint16_t wPid = 0;
    uint32_t vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    uint32_t fdwSupport = 0;
    uint32_t cDestinations = 0;
};

// The mixer line record (ANSI form, 168 bytes).
struct MIXERLINEA {
    uint32_t cbStruct = 0;
    uint32_t dwDestination = 0;
    uint32_t dwSource = 0;
    uint32_t dwLineID = 0;
    uint32_t fdwLine = 0;
    uint32_t dwUser = 0;
    uint32_t dwComponentType = 0;
    uint32_t cChannels = 0;
    uint32_t cConnections = 0;
    uint32_t cControls = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
    struct {
        uint32_t dwType = 0;
        uint32_t dwDeviceID = 0;
        uint16_t wMid = 0;
        uint16_t wPid = 0;
        uint32_t vDriverVersion = 0;
        char szPname[MAXPNAMELEN] = {};
    } Target;
};

// The mixer control record (ANSI form, 148 bytes). Bounds dwords 0 and 1 are the minimum and
// maximum; Metrics dword 0 is the number of steps.
struct MIXERCONTROLA {
    uint32_t cbStruct = 0;
    uint32_t dwControlID = 0;
    uint32_t dwControlType = 0;
    uint32_t fdwControl = 0;
    uint32_t cMultipleItems = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
    uint32_t Bounds[6] = {};
    uint32_t Metrics[6] = {};
};

// The request of mixerGetLineControlsA.
struct MIXERLINECONTROLSA {
    uint32_t cbStruct = 0;
    uint32_t dwLineID = 0;
    uint32_t dwControl = 0;  // the control identifier (ONEBYID) or type (ONEBYTYPE)
    uint32_t cControls = 0;
    uint32_t cbmxctrl = 0;
    MIXERCONTROLA* pamxctrl = nullptr;
};

// The request of mixerGetControlDetailsA and mixerSetControlDetails.
struct MIXERCONTROLDETAILS {
    uint32_t cbStruct = 0;
    uint32_t dwControlID = 0;
    uint32_t cChannels = 0;
    uint32_t cMultipleItems = 0;
    uint32_t cbDetails = 0;
    void* paDetails = nullptr;
};

// One detail of a plain value request (4 bytes) and of a list-text request (72 bytes).
struct MIXERCONTROLDETAILS_SIGNED {
    int32_t lValue = 0;
};
struct MIXERCONTROLDETAILS_LISTTEXTA {
    uint32_t dwParam1 = 0;
    uint32_t dwParam2 = 0;
    char szName[MIXER_LONG_NAME_CHARS] = {};
};

static_assert(sizeof(MIXERCAPSA) == 48);
static_assert(sizeof(MIXERLINEA) == 168);
static_assert(sizeof(MIXERCONTROLA) == 148);
static_assert(sizeof(MIXERCONTROLDETAILS_SIGNED) == 4);
static_assert(sizeof(MIXERCONTROLDETAILS_LISTTEXTA) == 72);

uint32_t mixerGetNumDevs();
MMRESULT mixerGetDevCapsA(uint32_t deviceId, MIXERCAPSA* caps, uint32_t capsSize);
MMRESULT mixerOpen(HMIXER* handle, uint32_t deviceId, uintptr_t callback, uintptr_t instance, uint32_t flags);
MMRESULT mixerClose(HMIXER handle);
MMRESULT mixerGetLineInfoA(HMIXER handle, MIXERLINEA* line, uint32_t flags);
MMRESULT mixerGetLineControlsA(HMIXER handle, MIXERLINECONTROLSA* request, uint32_t flags);
MMRESULT mixerGetControlDetailsA(HMIXER handle, MIXERCONTROLDETAILS* request, uint32_t flags);
MMRESULT mixerSetControlDetails(HMIXER handle, const MIXERCONTROLDETAILS* request, uint32_t flags);

// An open mixer handle that closes itself.
class MixerHandle {
public:
    MixerHandle() = default;
    explicit MixerHandle(uint32_t deviceId) { mixerOpen(&handle_, deviceId, 0, 0, 0); }
    ~MixerHandle() { reset(); }
    MixerHandle(MixerHandle&& other) noexcept : handle_(other.release()) {}
    MixerHandle& operator=(MixerHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.release();
        }
        return *this;
    }
    HMIXER get() const { return handle_; }
    explicit operator bool() const { return handle_ != 0; }
    HMIXER release() {
        HMIXER h = handle_;
        handle_ = 0;
        return h;
    }
    void reset() {
        if (handle_) mixerClose(handle_);
        handle_ = 0;
    }

private:
    HMIXER handle_ = 0;
};

}  // namespace zorbel::mixerapi
