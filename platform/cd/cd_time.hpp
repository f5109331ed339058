#pragma once
// Disc positions and lengths as the texts a CD audio device exchanges, in its three time
// formats: milliseconds as a plain decimal number, msf "mm:ss:ff" and tmsf "tt:mm:ss:ff"
// (track, then minutes, seconds and frames from that track's start), two digits a field.
// Lengths in tmsf are written as msf, as they belong to no track.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/cd/toc.hpp"

namespace zorbel::cd {

enum class TimeFormat { Milliseconds, Msf, Tmsf };

// Frames to whole milliseconds (rounded down) and back (rounded down to a frame).
uint64_t framesToMs(uint64_t frames);
uint64_t msToFrames(uint64_t ms);

std::string formatMsf(uint32_t frames);
// An address as a position text; tmsf counts from the start of the track it lies in.
std::string formatPosition(uint32_t address, TimeFormat format, const Toc& toc);
std::string formatLength(uint32_t frames, TimeFormat format);

// A position text back to an address: milliseconds and msf count from the disc's address 0,
// tmsf from the named track's start (missing trailing fields are 0, so "3" is track 3's start).
// nullopt for a text that is not of the format, a field out of range (seconds 60 and more,
// frames 75 and more) or a track the disc does not have.
std::optional<uint32_t> parsePosition(std::string_view text, TimeFormat format, const Toc& toc);

}  // namespace zorbel::cd
