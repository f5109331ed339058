/*
 * Reads one control of a mixer line and gets or sets its values. Index, LineID and hMixer are set
 * from outside, and setLineCounts supplies the line's control and channel counts. Refresh then
 * fetches every control of the line and keeps the one at Index in record_. The value methods work
 * only once that record is filled, and they size their buffer from the control's flags and the
 * line's channel count.
 */
#include "mixer/mixer_control.hpp"

#include <vector>

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"
#include "mixer/mixer_enums.hpp"
#include "mixer/record_text.hpp"

namespace zorbel::mixer {

namespace {

// A control with more value channels than this is answered as if the platform refused it,
// instead of making a buffer of that size.
constexpr uint32_t kMaxValueChannels = 1u << 16;

}  // namespace

const ClassInfo& MixerControl::typeInfo() {
    using C = MixerControl;
    static const ClassInfo info = ClassBuilder<C>("MixerControl", &zorbelIdentity("MixerControl"))
                                      .stored("Index", &C::Index)
                                      .stored("LineID", &C::LineID)
                                      .stored("hMixer", &C::hMixer)
                                      .method("Refresh", &C::Refresh)
                                      .property("ControlID", &C::ControlID)
                                      .property("ControlType", &C::ControlType)
                                      .property("ControlClass", &C::ControlClass)
                                      .property("ControlFlags", &C::ControlFlags)
                                      .property("MultipleItemsCount", &C::MultipleItemsCount)
                                      .property("ShortName", &C::ShortName)
                                      .property("Name", &C::Name)
                                      .method("GetChannelValue", &C::GetChannelValue, {"Channel"})
                                      .method("SetChannelValue", &C::SetChannelValue, {"Channel", "NewValue"})
                                      .build();
    return info;
}

void MixerControl::Refresh() {
    // A control whose setLineCounts was never called has a count of 0 and so never queries the
    // service.
    if (hMixer == 0 || lineControls_ == 0) return;
    // MIXER_GETLINECONTROLSF_ALL returns every control of the line at once, so the buffer must
    // hold lineControls_ records, of which only one is kept.
    std::vector<mixerapi::MIXERCONTROLA> records(lineControls_);
    mixerapi::MIXERLINECONTROLSA request;
    request.cbStruct = sizeof request;
    request.dwLineID = static_cast<uint32_t>(LineID);
    request.cControls = lineControls_;
    request.cbmxctrl = sizeof(mixerapi::MIXERCONTROLA);
    request.pamxctrl = records.data();
    if (mixerapi::mixerGetLineControlsA(static_cast<mixerapi::HMIXER>(hMixer), &request,
                                        mixerapi::MIXER_GETLINECONTROLSF_ALL) != mixerapi::MMSYSERR_NOERROR)
        return;
    // An Index past the line's controls leaves the record as it was.
    if (Index >= 0 && static_cast<uint32_t>(Index) < lineControls_) record_ = records[static_cast<size_t>(Index)];
}

int32_t MixerControl::ControlClass() const { return controlClassOf(ControlType()); }

std::string MixerControl::ShortName() const { return fieldText(record_.szShortName); }
std::string MixerControl::Name() const { return fieldText(record_.szName); }

uint32_t MixerControl::valueCount() const {
    // For example, on a 2-channel line a uniform mute has 1 value and a non-uniform volume has 2.
    if (ControlClass() == mccCustom) return 0;
    return (record_.fdwControl & mixerapi::MIXERCONTROL_CONTROLF_UNIFORM) ? 1 : lineChannels_;
}

int32_t MixerControl::GetChannelValue(int32_t Channel) {
    const uint32_t n = valueCount();
    // An unfilled control, a custom control, an oversized count and a failed query all answer 0,
    // the same as a real value of 0.
    if (!filled() || n == 0 || n > kMaxValueChannels) return 0;
    std::vector<int32_t> values(n);
    mixerapi::MIXERCONTROLDETAILS request{sizeof(mixerapi::MIXERCONTROLDETAILS), record_.dwControlID, n, 0,
                                          sizeof(int32_t), values.data()};
    if (mixerapi::mixerGetControlDetailsA(static_cast<mixerapi::HMIXER>(hMixer), &request,
                                          mixerapi::MIXER_GETCONTROLDETAILSF_VALUE) != mixerapi::MMSYSERR_NOERROR)
        return 0;
    // A uniform control answers its single value whatever Channel is.
    if (n == 1) return values[0];
    // Channel is 1-based: on a 2-channel line, Channel 1 reads values[0], Channel 2 reads
    // values[1], and 0 or 3 return 0.
    if (Channel < 1 || static_cast<uint32_t>(Channel) > n) return 0;
    return values[static_cast<size_t>(Channel - 1)];
}

// Channel does not select a channel: every channel of the control takes the value.
bool MixerControl::SetChannelValue(int32_t, int32_t NewValue) {
    const uint32_t n = valueCount();
    if (!filled() || n == 0 || n > kMaxValueChannels) return false;
    // Every entry holds NewValue, so a stereo volume set to 40000 has both channels at 40000.
    std::vector<int32_t> values(n, NewValue);
    mixerapi::MIXERCONTROLDETAILS request{sizeof(mixerapi::MIXERCONTROLDETAILS), record_.dwControlID, n, 0,
                                          sizeof(int32_t), values.data()};
    return mixerapi::mixerSetControlDetails(static_cast<mixerapi::HMIXER>(hMixer), &request,
                                            mixerapi::MIXER_SETCONTROLDETAILSF_VALUE) == mixerapi::MMSYSERR_NOERROR;
}

}  // namespace zorbel::mixer
