#pragma once
// The error numbers of the player control. A failure of the media framework becomes
// 0xC00D0000 | domain << 8 | code, with the domains core 1, library 2, resource 3, stream 4
// and any other 15, and the framework's code in the low byte (for example a missing file,
// resource error 3, is 0xC00D0303; an empty file, stream error 4, 0xC00D0404). The
// control's own failures use the numbers below. The text is the framework's message, in the
// user's language where the framework has a translation.

#include <cstdint>
#include <string>

// The framework's error record, declared here so that users of the control need none of the
// framework's headers.
typedef struct _GError GError;

namespace zorbel::media {

inline constexpr uint32_t kMediaErrorBase = 0xC00D0000u;
// Opening did not complete within the wait the control allows.
inline constexpr uint32_t kOpenTimedOut = 0xC00DFF01u;
// The framework could not make the playing pipeline (a plug-in is missing).
inline constexpr uint32_t kNoPipeline = 0xC00DFF02u;
// The audio engine could not make a stream for the decoded sound.
inline constexpr uint32_t kNoAudioStream = 0xC00DFF03u;

struct PlayerError {
    int32_t number = 0;  // the 32-bit value as a signed number, as hosts read it
    std::string text;
};

PlayerError playerError(const GError* error);
PlayerError playerError(uint32_t number, std::string text);

}  // namespace zorbel::media
