// Compressor (a level follower that turns down what lies above the threshold, with look-ahead),
// distortion (low-pass, a soft-clipping curve set by the edge, a band-pass and the gain) and the
// parametric equaliser (one peaking band, its bandwidth in semitones).

#include <algorithm>
#include <cmath>

#include "platform/audio/dsp_blocks.hpp"
#include "platform/audio/effect_kinds.hpp"

namespace zorbel::audio {

namespace {

float timeConstant(float ms, int rate) {
    return 1 - std::exp(-1000.0f / (std::fmax(ms, 0.01f) * static_cast<float>(rate)));
}

class Compressor final : public BufferEffect {
public:
    // Ratio 4 gives a slope of 0.75, so a level 12 dB over the threshold is cut by 9 dB; ratio 1
    // gives slope 0 and no cut. The look-ahead is truncated to whole samples (5 ms at 48000 Hz is
    // 240), and each delay line is sized one past it.
    Compressor(const CompressorParams& p, int rate)
        : gain_(dsp::decibelsToGain(p.gain)), threshold_(p.threshold), slope_(1 - 1 / p.ratio),
          attack_(timeConstant(p.attack, rate)), release_(timeConstant(p.release, rate)),
          lookAhead_(static_cast<float>(static_cast<size_t>(p.predelay * static_cast<float>(rate) / 1000))),
          lines_{dsp::DelayLine(static_cast<size_t>(lookAhead_) + 1), dsp::DelayLine(static_cast<size_t>(lookAhead_) + 1)} {}

    void process(float* frames, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            float& left = frames[2 * i];
            float& right = frames[2 * i + 1];
            const float peak = std::max(std::fabs(left), std::fabs(right));
            // The envelope moves a fraction of the gap towards the peak: the attack fraction while
            // rising, the release fraction while falling.
            envelope_ += (peak > envelope_ ? attack_ : release_) * (peak - envelope_);
            // The 1e-6 floor (-120 dB) keeps log10 away from zero during silence.
            const float levelDb = 20 * std::log10(std::max(envelope_, 1e-6f));
            const float reduction = levelDb > threshold_ ? (levelDb - threshold_) * slope_ : 0.0f;
            const float gain = gain_ * dsp::decibelsToGain(-reduction);
            lines_[0].push(left), lines_[1].push(right);
            // With no look-ahead the current sample takes the gain directly; otherwise the delayed
            // sample does.
            left = (lookAhead_ > 0 ? lines_[0].read(lookAhead_) : left) * gain;
            right = (lookAhead_ > 0 ? lines_[1].read(lookAhead_) : right) * gain;
        }
    }

private:
    float gain_, threshold_, slope_, attack_, release_, lookAhead_;
    float envelope_ = 0;
    dsp::DelayLine lines_[2];
};

class Distortion final : public BufferEffect {
public:
    Distortion(const DistortionParams& p, int rate) : gain_(dsp::decibelsToGain(p.gain)) {
        // Edge is a percentage capped at 0.99 so drive stays finite: edge 50 gives 0.5 and drive
        // 2, the cap gives drive 198. The curve keeps +1 and -1 at +1 and -1, and drive 0 is a
        // straight line.
        const float edge = std::min(p.edge / 100, 0.99f);
        drive_ = 2 * edge / (1 - edge);
        lowPass_.set(std::min<double>(p.preLowpassCutoff, 0.45 * rate), rate);
        band_.bandPass(std::min<double>(p.postEqCenterFrequency, 0.45 * rate), p.postEqBandwidth, rate);
    }
    void process(float* frames, size_t count) override {
        // Bit 0 of i is the channel, so each filter keeps separate state for left and right.
        for (size_t i = 0; i < 2 * count; ++i) {
            const int c = static_cast<int>(i & 1);
            const float x = lowPass_.process(frames[i], c);
            const float shaped = (1 + drive_) * x / (1 + drive_ * std::fabs(x));
            frames[i] = band_.process(shaped, c) * gain_;
        }
    }

private:
    float gain_;
    float drive_ = 0;
    dsp::OnePoleLowPass lowPass_;
    dsp::Biquad band_;
};

class ParamEq final : public BufferEffect {
public:
    ParamEq(const ParamEqParams& p, int rate) {
        // A band of 0 dB is the identity: it passes the sound untouched.
        bypass_ = p.gain == 0;
        // Semitones over 12 give octaves: 12 semitones is a one-octave band. Centres are held to
        // 0.45 of the rate, below half the rate.
        band_.peaking(std::min<double>(p.center, 0.45 * rate), p.bandwidth / 12.0, p.gain, rate);
    }
    void process(float* frames, size_t count) override {
        if (bypass_) return;
        for (size_t i = 0; i < 2 * count; ++i) frames[i] = band_.process(frames[i], static_cast<int>(i & 1));
    }

private:
    bool bypass_ = false;
    dsp::Biquad band_;
};

}  // namespace

std::unique_ptr<BufferEffect> makeCompressor(const CompressorParams& p, int rate) {
    return std::make_unique<Compressor>(p, rate);
}

std::unique_ptr<BufferEffect> makeDistortion(const DistortionParams& p, int rate) {
    return std::make_unique<Distortion>(p, rate);
}

std::unique_ptr<BufferEffect> makeParamEq(const ParamEqParams& p, int rate) { return std::make_unique<ParamEq>(p, rate); }

}  // namespace zorbel::audio
