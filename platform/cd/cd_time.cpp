/*
 * Converts between disc addresses counted in frames (kFramesPerSecond a second) and the three text
 * time formats. Formatting splits an address into minutes, seconds and frames; tmsf first finds
 * the track holding the address and formats the offset from that track's start. Parsing splits
 * colon-separated fields, checks each range and rebuilds an address, returning nullopt for any
 * malformed text.
 */
#include "platform/cd/cd_time.hpp"

#include <cstdio>
#include <limits>
#include <vector>

namespace zorbel::cd {
namespace {

// One to four colon-separated fields of up to three digits each.
std::optional<std::vector<uint32_t>> splitFields(std::string_view text) {
    std::vector<uint32_t> fields;
    size_t at = 0;
    while (true) {
        size_t end = text.find(':', at);
        std::string_view part = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        // Empty fields fail, so "1::2" and ":" are rejected, as is a fifth field.
        if (part.empty() || part.size() > 3 || fields.size() == 4) return std::nullopt;
        uint32_t value = 0;
        for (char c : part) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
        fields.push_back(value);
        if (end == std::string_view::npos) return fields;
        at = end + 1;
    }
}

std::optional<uint32_t> msfFrames(uint32_t minutes, uint32_t seconds, uint32_t frames) {
    // Minutes are limited only by their three digits, so at most 999.
    if (seconds >= 60 || frames >= kFramesPerSecond) return std::nullopt;
    return (minutes * 60 + seconds) * kFramesPerSecond + frames;
}

std::optional<uint32_t> parseMilliseconds(std::string_view text) {
    // Ten digits cap the value below 10^10, so multiplying by the frame rate cannot overflow 64
    // bits.
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t ms = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        ms = ms * 10 + static_cast<uint64_t>(c - '0');
    }
    const uint64_t frames = msToFrames(ms);
    // Times past the range of a 32-bit address are rejected rather than truncated.
    if (frames > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(frames);
}

}  // namespace

// Both directions round down, so a round trip can lose a frame.
uint64_t framesToMs(uint64_t frames) { return frames * 1000 / kFramesPerSecond; }
uint64_t msToFrames(uint64_t ms) { return ms * kFramesPerSecond / 1000; }

std::string formatMsf(uint32_t frames) {
    char text[32];
    // Minutes over 99 print with more than two digits; 60 * kFramesPerSecond frames print as
    // "01:00:00".
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", frames / kFramesPerSecond / 60, frames / kFramesPerSecond % 60,
                  frames % kFramesPerSecond);
    return text;
}

std::string formatPosition(uint32_t address, TimeFormat format, const Toc& toc) {
    if (format == TimeFormat::Milliseconds) return std::to_string(framesToMs(address));
    if (format == TimeFormat::Msf) return formatMsf(address);
    const TocTrack* track = toc.trackAt(address);
    // An address in no track prints as "00:00:00:00".
    if (!track) return "00:" + formatMsf(0);
    // An address before its track's start is clamped to offset zero.
    const uint32_t offset = address > track->start ? address - track->start : 0;
    char number[8];
    std::snprintf(number, sizeof number, "%02d:", track->number);
    return number + formatMsf(offset);
}

std::string formatLength(uint32_t frames, TimeFormat format) {
    return format == TimeFormat::Milliseconds ? std::to_string(framesToMs(frames)) : formatMsf(frames);
}

std::optional<uint32_t> parsePosition(std::string_view text, TimeFormat format, const Toc& toc) {
    if (format == TimeFormat::Milliseconds) return parseMilliseconds(text);
    auto fields = splitFields(text);
    if (!fields || (format == TimeFormat::Msf && fields->size() > 3)) return std::nullopt;
    // Missing trailing fields become 0: tmsf "3:01" is track 3 at one minute.
    fields->resize(4, 0);
    const std::vector<uint32_t>& f = *fields;
    if (format == TimeFormat::Msf) return msfFrames(f[0], f[1], f[2]);
    const TocTrack* track = toc.track(static_cast<int>(f[0]));
    auto offset = msfFrames(f[1], f[2], f[3]);
    if (!track || !offset) return std::nullopt;
    // The offset is added to the track's start without a check that it stays inside the track.
    return track->start + *offset;
}

}  // namespace zorbel::cd
