#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "apps/zorbel-make-demo/demo_songs.hpp"
#include "platform/audio/wav_writer.hpp"

namespace zorbel::demo {

namespace {

constexpr int kRate = 44100;

// A struck bell: a fundamental and two inharmonic partials, each dying away at its own pace;
// the right channel is a little brighter than the left.
double chime(double t, double brightness) {
    const double f = 660.0;
    return 0.55 * std::sin(2 * M_PI * f * t) * std::exp(-2.0 * t) +
           brightness * std::sin(2 * M_PI * f * 2.76 * t) * std::exp(-4.0 * t) +
           0.12 * std::sin(2 * M_PI * f * 5.40 * t) * std::exp(-7.0 * t);
}

int16_t toSample(double value) { return static_cast<int16_t>(std::lrint(std::clamp(value, -1.0, 1.0) * 20000)); }

}  // namespace

void writeChimeWav(const std::string& path, double seconds) {
    const auto frames = static_cast<size_t>(seconds * kRate);
    std::vector<int16_t> samples(2 * frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        samples[2 * i] = toSample(chime(t, 0.25));
        samples[2 * i + 1] = toSample(chime(t, 0.35));
    }
    audio::WavWriter writer(path, kRate, 2);
    if (!writer.ok() || !writer.write(samples.data(), frames)) throw std::runtime_error("cannot write " + path);
    writer.close();
}

}  // namespace zorbel::demo
