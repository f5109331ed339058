/*
 * Converts device ticks to and from the texts of the three time formats. msf and tmsf go through
 * 75 frames a second with integer division, so conversions round down. tmsf uses the device's
 * track starts to find the track and the offset inside it. Parsing splits colon-separated fields,
 * checks the range of each, and can report whether the time fell between two ticks.
 */
#include "platform/mci/time_format.hpp"

#include <array>
#include <cstdio>
#include <vector>

#include "frame/text.hpp"
#include "platform/mci/command_words.hpp"
#include "platform/mci/errors.hpp"

namespace zorbel::mci {

namespace {

constexpr int64_t kFramesPerSecond = 75;
constexpr int64_t kMaxMilliseconds = 0x7FFFFFFF;

int64_t ticksToFrames(const Device& device, Ticks ticks) {
    // Rounds down; on a 1000-tick device, 1999 ticks gives 1999*75/1000 = 149 frames.
    return ticks * kFramesPerSecond / device.ticksPerSecond();
}

Ticks framesToTicks(const Device& device, int64_t frames) {
    // Rounds down; on a 1000-tick device, 149 frames gives 149000/75 = 1986 ticks.
    return frames * device.ticksPerSecond() / kFramesPerSecond;
}

std::string msfText(int64_t frames) {
    // A negative count prints as 00:00:00.
    if (frames < 0) frames = 0;
    // For example, 4520 frames gives minute 1, second 4520/75 % 60 = 0, and frame 4520 % 75 = 20,
    // printed as "01:00:20". Minutes above 99 print with more digits.
    const int64_t minutes = frames / (60 * kFramesPerSecond);
    const int64_t seconds = frames / kFramesPerSecond % 60;
    const int64_t rest = frames % kFramesPerSecond;
    char text[64];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(minutes),
                  static_cast<long long>(seconds), static_cast<long long>(rest));
    return text;
}

// Picks the highest-numbered track whose start is at or before the position. If none qualifies, it
// falls back to track 1.
int trackAt(const Device& device, Ticks position) {
    int track = 1;
    for (int t = 2; t <= device.trackCount(); ++t) {
        if (device.trackStart(t) <= position) track = t;
    }
    return track;
}

// Splits "a:b:c" into at most `maxFields` numbers of 0 .. 9999.
ErrorNumber splitFields(std::string_view text, size_t maxFields, std::vector<int64_t>& fields) {
    fields.clear();
    size_t start = 0;
    while (true) {
        const size_t colon = text.find(':', start);
        const std::string_view field = text.substr(start, colon == std::string_view::npos ? text.npos : colon - start);
        int64_t value = 0;
        if (!parseCount(field, 9999, value)) return kErrBadInteger;
        fields.push_back(value);
        // Too many fields is kErrBadInteger, not out of range; "1:2:3:4" in msf is rejected here.
        if (fields.size() > maxFields) return kErrBadInteger;
        if (colon == std::string_view::npos) return kOk;
        start = colon + 1;
    }
}

// Minutes, seconds and frames (each optional from the right) as frames.
ErrorNumber msfFrames(const std::vector<int64_t>& fields, size_t first, int64_t& frames) {
    // Fields are read from the left as minutes (up to 99), seconds (up to 59) and frames (up to
    // 74). "3" is 3*4500 = 13500 frames; "3:10" is 13500 + 750 = 14250.
    const std::array<int64_t, 3> limits{99, 59, kFramesPerSecond - 1};
    const std::array<int64_t, 3> scale{60 * kFramesPerSecond, kFramesPerSecond, 1};
    frames = 0;
    for (size_t i = first; i < fields.size(); ++i) {
        const size_t field = i - first;
        if (fields[i] > limits[field]) return kErrOutOfRange;
        frames += fields[i] * scale[field];
    }
    return kOk;
}

}  // namespace

std::string timeFormatName(TimeFormat format) {
    switch (format) {
        case TimeFormat::Msf: return "msf";
        case TimeFormat::Tmsf: return "tmsf";
        case TimeFormat::Milliseconds: break;
    }
    return "milliseconds";
}

bool parseTimeFormatName(std::string_view word, TimeFormat& format) {
    // Case does not matter, and "ms" is accepted for milliseconds.
    if (text::equalsNoCase(word, "milliseconds") || text::equalsNoCase(word, "ms")) {
        format = TimeFormat::Milliseconds;
    } else if (text::equalsNoCase(word, "msf")) {
        format = TimeFormat::Msf;
    } else if (text::equalsNoCase(word, "tmsf")) {
        format = TimeFormat::Tmsf;
    } else {
        return false;
    }
    return true;
}

std::string formatPosition(TimeFormat format, const Device& device, Ticks position) {
    switch (format) {
        case TimeFormat::Msf: return msfText(ticksToFrames(device, position));
        case TimeFormat::Tmsf: {
            const int track = trackAt(device, position);
            char prefix[16];
            std::snprintf(prefix, sizeof prefix, "%02d:", track);
            // The time is the offset from the track's own start. On a 75-tick device with track 2
            // starting at 375, position 450 prints as "02:00:01:00".
            return prefix + msfText(ticksToFrames(device, position - device.trackStart(track)));
        }
        case TimeFormat::Milliseconds: break;
    }
    // For example, 450 ticks on a 75-tick device prints as 6000.
    return std::to_string(position * 1000 / device.ticksPerSecond());
}

std::string formatLength(TimeFormat format, const Device& device, Ticks length) {
    // Every non-millisecond length, tmsf included, is printed as msf.
    if (format == TimeFormat::Milliseconds) return std::to_string(length * 1000 / device.ticksPerSecond());
    return msfText(ticksToFrames(device, length));
}

ErrorNumber parsePosition(TimeFormat format, const Device& device, std::string_view text, Ticks& position,
                          bool* between) {
    if (between) *between = false;
    if (format == TimeFormat::Milliseconds) {
        int64_t ms = 0;
        if (!parseCount(text, kMaxMilliseconds, ms)) return kErrBadInteger;
        // On a 75-tick device, 1000 ms gives 75 ticks exactly. 10 ms gives 750/1000 = 0 ticks and
        // sets `between`.
        position = ms * device.ticksPerSecond() / 1000;
        if (between) *between = ms * device.ticksPerSecond() % 1000 != 0;
        return kOk;
    }
    std::vector<int64_t> fields;
    const bool tracks = format == TimeFormat::Tmsf;
    if (ErrorNumber error = splitFields(text, tracks ? 4 : 3, fields)) return error;
    int64_t frames = 0;
    // In tmsf the first field is the track, so time fields start at index 1. "3" alone gives 0
    // frames: the start of track 3.
    if (ErrorNumber error = msfFrames(fields, tracks ? 1 : 0, frames)) return error;
    Ticks base = 0;
    if (tracks) {
        if (fields[0] < 1 || fields[0] > device.trackCount()) return kErrOutOfRange;
        base = device.trackStart(static_cast<int>(fields[0]));
    }
    position = base + framesToTicks(device, frames);
    // On a 75-tick device, every frame falls on a tick, so this is never true there.
    if (between) *between = frames * device.ticksPerSecond() % kFramesPerSecond != 0;
    return kOk;
}

}  // namespace zorbel::mci
