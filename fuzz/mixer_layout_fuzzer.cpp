// Feeds arbitrary text to the mixer layout reader: it must give mixers or a message naming the
// place and the reason, never crash; the mixers it gives must index and answer their values.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/mixer/layout_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zorbel::mixerapi;
    auto layout = readLayout(std::string_view(reinterpret_cast<const char*>(data), size));
    auto* mixers = std::get_if<std::vector<MixerModel>>(&layout);
    if (!mixers) return 0;
    for (MixerModel& model : *mixers) {
        StoredMixer device(std::move(model));
        for (const LineModel& destination : device.model().destinations) {
            for (const ControlModel& control : destination.controls) {
                auto found = device.controlById(control.record.dwControlID);
                if (found) (void)found->control->values.at(0, 0);
            }
            (void)device.lineById(destination.record.dwLineID);
        }
    }
    return 0;
}
