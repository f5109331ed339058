#pragma once
// WAV files written in code for the media control tests: 16-bit PCM of given samples, and
// loud noise whose every sample differs from 0, so that a lost or changed sample shows.

#include <cstdint>
#include <string>
#include <vector>

namespace zorbel::mci::testing {

std::string wavBytes(const std::vector<int16_t>& samples, int channels, int rate = 44100);
std::vector<int16_t> noise(size_t frames, int channels);

}  // namespace zorbel::mci::testing
