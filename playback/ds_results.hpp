#pragma once
// The classic result codes of the sound buffer objects, the capability flags a buffer is made
// with and the bits of its status, with their published values.

#include <cstdint>

namespace zorbel::playback::ds {

inline constexpr int32_t kInvalidParam = static_cast<int32_t>(0x80070057u);
inline constexpr int32_t kOutOfMemory = static_cast<int32_t>(0x8007000Eu);
inline constexpr int32_t kControlUnavailable = static_cast<int32_t>(0x8878001Eu);
inline constexpr int32_t kBadFormat = static_cast<int32_t>(0x88780064u);
inline constexpr int32_t kNoDriver = static_cast<int32_t>(0x88780078u);

// Capability flags.
inline constexpr int32_t kStatic = 0x2;
inline constexpr int32_t kCtrlFrequency = 0x20;
inline constexpr int32_t kCtrlPan = 0x40;
inline constexpr int32_t kCtrlVolume = 0x80;
inline constexpr int32_t kCtrlEffects = 0x200;
inline constexpr int32_t kStickyFocus = 0x4000;
inline constexpr int32_t kGlobalFocus = 0x8000;

// Status bits and play flags.
inline constexpr int32_t kStatusPlaying = 0x1;
inline constexpr int32_t kStatusLooping = 0x4;
inline constexpr int32_t kPlayLooping = 0x1;

// The classic frequency range; 0 stands for the sound's own rate.
inline constexpr int32_t kMinFrequency = 100;
inline constexpr int32_t kMaxFrequency = 100000;

}  // namespace zorbel::playback::ds
