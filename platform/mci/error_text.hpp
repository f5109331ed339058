#pragma once
// The German descriptions of the media control error numbers, as ToolsC.GetMCIErrorDesc gives
// them and AudioCD reports its failures.

#include <cstdint>
#include <string>

namespace zorbel::mci {

// The text for an error number; "Unbekannter Fehler Nr. " and errorCode - 256 for numbers
// without one. Raises run-time error 6 (overflow) when errorCode - 256 leaves 16 bits.
std::string mciErrorText(int32_t errorCode);

}  // namespace zorbel::mci
