// Chorus and flanger (a delay line whose delay an oscillator sweeps, mixed with the dry sound)
// and gargle (the level swept by an oscillator).

#include <cmath>

#include "platform/audio/dsp_blocks.hpp"
#include "platform/audio/effect_kinds.hpp"

namespace zorbel::audio {

namespace {

// The right channel's oscillator runs this far (of a cycle) ahead of the left's: phase 0 is
// -180°, 1 -90°, 2 0°, 3 90°, 4 180°.
float phaseOffset(int phase) { return static_cast<float>(phase - 2) / 4.0f; }

struct SweepSettings {
    float wetDryMix, depth, feedback, frequency, delayMs;
    int waveform, phase;
};

// The delay sweeps between delay·(1 - depth) and delay·(1 + depth); the delayed sound is fed
// back into the line by the feedback share, and mixed with the dry sound by the wet share.
class SweptDelay final : public BufferEffect {
public:
    SweptDelay(const SweepSettings& s, int rate)
        : wet_(s.wetDryMix / 100), feedback_(s.feedback / 100), depth_(s.depth / 100),
          delay_(s.delayMs * static_cast<float>(rate) / 1000),
          lines_{dsp::DelayLine(capacity(s, rate)), dsp::DelayLine(capacity(s, rate))},
          oscillators_{dsp::Oscillator(s.frequency, rate, s.waveform == 1, 0),
                       dsp::Oscillator(s.frequency, rate, s.waveform == 1, phaseOffset(s.phase))} {}

    void process(float* frames, size_t count) override {
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 2; ++c) {
                float& sample = frames[2 * i + c];
                const float delay = delay_ * (1 + depth_ * oscillators_[c].next());
                const float delayed = lines_[c].read(delay);
                lines_[c].push(sample + feedback_ * delayed);
                sample = sample * (1 - wet_) + delayed * wet_;
            }
    }
    size_t silentGapFrames() const override { return static_cast<size_t>(2 * delay_) + 1; }

private:
    static size_t capacity(const SweepSettings& s, int rate) {
        return static_cast<size_t>(2 * s.delayMs * static_cast<float>(rate) / 1000) + 4;
    }
    float wet_, feedback_, depth_, delay_;
    dsp::DelayLine lines_[2];
    dsp::Oscillator oscillators_[2];
};

class Gargle final : public BufferEffect {
public:
    Gargle(const GargleParams& p, int rate) : square_(p.waveShape == 1), oscillator_(static_cast<float>(p.rateHz), rate, false, 0.25f) {}
    void process(float* frames, size_t count) override {
        for (size_t i = 0; i < count; ++i) {
            const float wave = oscillator_.next();  // triangle -1..1
            const float level = square_ ? (wave >= 0 ? 1.0f : 0.0f) : (wave + 1) / 2;
            frames[2 * i] *= level;
            frames[2 * i + 1] *= level;
        }
    }

private:
    bool square_;
    dsp::Oscillator oscillator_;
};

}  // namespace

std::unique_ptr<BufferEffect> makeChorus(const ChorusParams& p, int rate) {
    return std::make_unique<SweptDelay>(
        SweepSettings{p.wetDryMix, p.depth, p.feedback, p.frequency, p.delay, p.waveform, p.phase}, rate);
}

std::unique_ptr<BufferEffect> makeFlanger(const FlangerParams& p, int rate) {
    return std::make_unique<SweptDelay>(
        SweepSettings{p.wetDryMix, p.depth, p.feedback, p.frequency, p.delay, p.waveform, p.phase}, rate);
}

std::unique_ptr<BufferEffect> makeGargle(const GargleParams& p, int rate) { return std::make_unique<Gargle>(p, rate); }

}  // namespace zorbel::audio
