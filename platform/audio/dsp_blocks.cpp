/*
 * Computes biquad coefficients for the peaking and band-pass filters; set then divides them all by
 * a0.
 */
#include "platform/audio/dsp_blocks.hpp"

namespace zorbel::audio::dsp {

// The peaking and band-pass sections of the well-known audio equaliser cookbook.
void Biquad::peaking(double center, double octaves, double gainDb, int rate) {
    // The centre as an angle per sample: 1000 Hz at 48000 Hz gives about 0.131 rad.
    const double w0 = 2 * M_PI * center / rate;
    const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * octaves * w0 / std::sin(w0));
    // The square root of the linear gain: +6 dB gives about 1.41.
    const double a = std::pow(10.0, gainDb / 40);
    set(1 + alpha * a, -2 * std::cos(w0), 1 - alpha * a, 1 + alpha / a, -2 * std::cos(w0), 1 - alpha / a);
}

void Biquad::bandPass(double center, double width, int rate) {
    const double w0 = 2 * M_PI * center / rate;
    const double q = center / width;
    const double alpha = std::sin(w0) / (2 * q);
    set(alpha, 0, -alpha, 1 + alpha, -2 * std::cos(w0), 1 - alpha);
}

}  // namespace zorbel::audio::dsp
