#pragma once
// The time formats of the media control interface and their texts: milliseconds as a plain
// decimal number, msf as "mm:ss:ff" and tmsf as "tt:mm:ss:ff" (75 frames a second, fields of
// two digits at least, zero-padded). A tmsf position names a track and the time from its start;
// lengths in tmsf are answered in msf. Positions given in a command may leave out trailing
// fields ("3" is minute 3 in msf, track 3 in tmsf).

#include <string>
#include <string_view>

#include "platform/mci/device.hpp"

namespace zorbel::mci {

enum class TimeFormat { Milliseconds, Msf, Tmsf };

std::string timeFormatName(TimeFormat format);
// "milliseconds"/"ms", "msf", "tmsf": false for any other word.
bool parseTimeFormatName(std::string_view word, TimeFormat& format);

std::string formatPosition(TimeFormat format, const Device& device, Ticks position);
std::string formatLength(TimeFormat format, const Device& device, Ticks length);
// 270 for a text that is no position of the format, 282 for a field or track out of range.
// A time between two ticks gives the earlier tick and sets `between`.
ErrorNumber parsePosition(TimeFormat format, const Device& device, std::string_view text, Ticks& position,
                          bool* between = nullptr);

}  // namespace zorbel::mci
