#pragma once
// The mixer layout file (ZORBEL_MIXER_LAYOUT): {"mixers": [MIXER, ...]}, each mixer with its
// destinations, source lines, controls and values. See README.md for the format.

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/mixer/mixer_device.hpp"

namespace zorbel::mixerapi {

// The mixers a layout text describes, or why it does not follow the format:
// "line:column: mixers[0].destinations[1].lineID: reason".
std::variant<std::vector<MixerModel>, std::string> readLayout(std::string_view text);

// The mixers of a layout file. A file that cannot be read or is malformed gives none and one
// line on standard error naming the file, the place and the reason.
std::vector<std::shared_ptr<MixerDevice>> loadLayoutFile(const std::string& path);

}  // namespace zorbel::mixerapi
