#pragma once
// Small building blocks of the buffer effects: a delay line read at fractional delays, a
// low-frequency oscillator, a biquad filter section and a one-pole low-pass.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zorbel::audio::dsp {

class DelayLine {
public:
    explicit DelayLine(size_t capacity) : samples_(capacity + 2, 0.0f) {}
    void push(float sample) {
        samples_[write_] = sample;
        write_ = write_ + 1 == samples_.size() ? 0 : write_ + 1;
    }
    // The sample pushed `delay` samples ago (1 = the latest), linearly interpolated.
    float read(float delay) const {
        const float clamped = std::fmin(std::fmax(delay, 1.0f), static_cast<float>(samples_.size() - 2));
        const auto whole = static_cast<size_t>(clamped);
        const float fraction = clamped - static_cast<float>(whole);
        return at(whole) * (1 - fraction) + at(whole + 1) * fraction;
    }
    // The sample pushed `delay` samples ago, for a whole delay from 1 to the capacity.
    float at(size_t delay) const {
        return samples_[write_ >= delay ? write_ - delay : write_ + samples_.size() - delay];
    }
    // The `count` samples pushed from `delay` samples ago on, oldest first; for a whole delay of
    // at least `count`, so that none of them is still to be pushed.
    void readBlock(size_t delay, size_t count, float* out) const {
        const size_t from = write_ >= delay ? write_ - delay : write_ + samples_.size() - delay;
        const size_t first = std::min(count, samples_.size() - from);
        std::copy_n(samples_.data() + from, first, out);
        std::copy_n(samples_.data(), count - first, out + first);
    }
    // Pushes `count` samples, oldest first.
    void pushBlock(const float* in, size_t count) {
        const size_t first = std::min(count, samples_.size() - write_);
        std::copy_n(in, first, samples_.data() + write_);
        std::copy_n(in + first, count - first, samples_.data());
        write_ = (write_ + count) % samples_.size();
    }

private:
    std::vector<float> samples_;
    size_t write_ = 0;
};

// A triangle or sine wave between -1 and 1 at a rate, started at a phase (0..1 of a cycle).
class Oscillator {
public:
    Oscillator(float rateHz, int sampleRate, bool sine, float phase)
        : step_(rateHz / static_cast<float>(sampleRate)), phase_(phase - std::floor(phase)), sine_(sine) {}
    float next() {
        const float value = sine_ ? std::sin(2.0f * static_cast<float>(M_PI) * phase_)
                                  : (phase_ < 0.5f ? 4 * phase_ - 1 : 3 - 4 * phase_);
        phase_ += step_;
        if (phase_ >= 1) phase_ -= 1;
        return value;
    }

private:
    float step_;
    float phase_;
    bool sine_;
};

// One biquad section (direct form I) per channel of a stereo pair.
class Biquad {
public:
    void set(double b0, double b1, double b2, double a0, double a1, double a2) {
        b0_ = static_cast<float>(b0 / a0), b1_ = static_cast<float>(b1 / a0), b2_ = static_cast<float>(b2 / a0);
        a1_ = static_cast<float>(a1 / a0), a2_ = static_cast<float>(a2 / a0);
    }
    // A peaking band of `gainDb` around `center` Hz, `octaves` wide.
    void peaking(double center, double octaves, double gainDb, int rate);
    // A band-pass of unity peak gain around `center` Hz, `width` Hz wide.
    void bandPass(double center, double width, int rate);
    float process(float x, int channel) {
        State& s = state_[channel];
        const float y = b0_ * x + b1_ * s.x1 + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
        s.x2 = s.x1, s.x1 = x, s.y2 = s.y1, s.y1 = y;
        return y;
    }

private:
    struct State {
        float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    };
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    State state_[2];
};

class OnePoleLowPass {
public:
    void set(double cutoff, int rate) { coefficient_ = static_cast<float>(1 - std::exp(-2 * M_PI * cutoff / rate)); }
    void setCoefficient(float coefficient) { coefficient_ = coefficient; }
    float process(float x, int channel) { return state_[channel] += coefficient_ * (x - state_[channel]); }

private:
    float coefficient_ = 1;
    float state_[2] = {0, 0};
};

inline float decibelsToGain(float db) { return std::pow(10.0f, db / 20.0f); }

}  // namespace zorbel::audio::dsp
