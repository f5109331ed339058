/*
 * Chooses the mixers: the ALSA ones when the variable's value is empty, otherwise those of the
 * layout file it names.
 */
#include "platform/mixer/device_list.hpp"

#include "platform/mixer/layout_file.hpp"

namespace zorbel::mixerapi {

std::vector<std::shared_ptr<MixerDevice>> mixersFor(const std::string& layoutVariable) {
    if (layoutVariable.empty()) return alsaMixers();
    return loadLayoutFile(layoutVariable);
}

}  // namespace zorbel::mixerapi
