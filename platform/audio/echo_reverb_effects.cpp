// Echo (a delay line per side fed back into itself, optionally crossing sides at every repeat)
// and the music reverb (parallel feedback combs with damping, then all-pass diffusers).

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/audio/dsp_blocks.hpp"
#include "platform/audio/effect_kinds.hpp"

namespace zorbel::audio {

namespace {

// Truncates to whole frames: 500 ms at 44100 Hz gives 22050, and 0.5 ms gives 22 (22.05 cut down).
size_t framesOf(float ms, int rate) { return static_cast<size_t>(ms * static_cast<float>(rate) / 1000); }

// Stereo echo with one delay line per side; each line is fed its input plus the feedback-scaled
// delayed sound, taken from the same side or, when crossed, from the other side.
class Echo final : public BufferEffect {
public:
    // Percent parameters become 0..1 factors. Each delay is at least one frame, so the block
    // length in process() is never zero, and each line holds one frame more than its delay.
    Echo(const EchoParams& p, int rate)
        : wet_(p.wetDryMix / 100), feedback_(p.feedback / 100), crossed_(p.panDelay == 1),
          delays_{std::max<size_t>(framesOf(p.leftDelay, rate), 1), std::max<size_t>(framesOf(p.rightDelay, rate), 1)},
          lines_{dsp::DelayLine(framesOf(p.leftDelay, rate) + 1), dsp::DelayLine(framesOf(p.rightDelay, rate) + 1)} {}

    // The crossed choice is made per block and picks a compiled variant of run(), so the
    // per-sample loop has no branch on it.
    void process(float* frames, size_t count) override {
        // Delays longer than the block read only sound pushed before it: a block at a time.
        const size_t block = std::min<size_t>(std::min(delays_[0], delays_[1]), kBlock);
        for (size_t done = 0; done < count;) {
            // Only the last block can be shorter than `block`; count 0 runs no block at all.
            const size_t n = std::min(block, count - done);
            if (crossed_) {
                run<true>(frames + 2 * done, n);
            } else {
                run<false>(frames + 2 * done, n);
            }
            done += n;
        }
    }
    // The longest delay plus one frame: with both delays at 500 ms and 44100 Hz this is 22051.
    size_t silentGapFrames() const override { return std::max(delays_[0], delays_[1]) + 1; }

private:
    static constexpr size_t kBlock = 256;

    // Reads the whole block of delayed sound first, then mixes, then pushes. This is correct only
    // because process() keeps count within the shorter delay, so no read reaches a sample pushed
    // in this same block.
    template <bool kCrossed>
    void run(float* frames, size_t count) {
        // Stack buffers of kBlock samples each; process() never passes a count above kBlock.
        float left[kBlock], right[kBlock], intoLeft[kBlock], intoRight[kBlock];
        lines_[0].readBlock(delays_[0], count, left);
        lines_[1].readBlock(delays_[1], count, right);
        const float dry = 1 - wet_;
        for (size_t i = 0; i < count; ++i) {
            float* frame = frames + 2 * i;
            // The line inputs are computed from the dry frame before the lines below overwrite it.
            // In crossed mode each repeat lands on the other side.
            intoLeft[i] = frame[0] + feedback_ * (kCrossed ? right[i] : left[i]);
            intoRight[i] = frame[1] + feedback_ * (kCrossed ? left[i] : right[i]);
            // The output is the dry input scaled by 1 - wet plus the delayed sound scaled by wet;
            // the feedback reaches the output only through the lines.
            frame[0] = frame[0] * dry + left[i] * wet_;
            frame[1] = frame[1] * dry + right[i] * wet_;
        }
        lines_[0].pushBlock(intoLeft, count);
        lines_[1].pushBlock(intoRight, count);
    }

    float wet_, feedback_;
    bool crossed_;
    size_t delays_[2];
    dsp::DelayLine lines_[2];
};

// A feedback comb whose loop gain gives the reverb time, with a low-pass in the loop so that
// high frequencies die away `highFreqRtRatio` times as fast.
class DampedComb {
public:
    // The loop gain gives a 60 dB fall over reverbMs: after reverbMs/seconds passes the product is
    // 10^-3. For example, 29.7 ms at 44100 Hz gives 1309 frames, about 0.0297 s, and with 1000 ms
    // the gain is 10^-0.089, about 0.815.
    DampedComb(size_t length, float reverbMs, float hfRatio, int rate) : line_(length) {
        const float seconds = static_cast<float>(length) / static_cast<float>(rate);
        gain_ = std::pow(10.0f, -3.0f * seconds / (reverbMs / 1000));
        // The ratio is floored at 0.05 before it sets the low-pass.
        damping_.setCoefficient(std::fmax(hfRatio, 0.05f));
        length_ = static_cast<float>(length);
    }
    float process(float x) {
        // Reads the sample pushed `length` frames ago, before pushing this frame's input, so the
        // loop delay is the full comb length.
        const float out = line_.read(length_);
        line_.push(x + gain_ * damping_.process(out, 0));
        return out;
    }

private:
    dsp::DelayLine line_;
    dsp::OnePoleLowPass damping_;
    float gain_ = 0;
    float length_ = 1;
};

class AllPass {
public:
    explicit AllPass(size_t length) : line_(length), length_(static_cast<float>(length)) {}
    // Computes v = x + 0.6·d into the line and returns d - 0.6·v, with d the sample from one
    // length ago.
    float process(float x) {
        const float delayed = line_.read(length_);
        const float v = x + 0.6f * delayed;
        line_.push(v);
        return delayed - 0.6f * v;
    }

private:
    dsp::DelayLine line_;
    float length_;
};

class WavesReverb final : public BufferEffect {
public:
    // Both gains come from decibels. The silent gap is a fixed 60 ms (2646 frames at 44100 Hz),
    // whatever the reverb time.
    WavesReverb(const WavesReverbParams& p, int rate)
        : inGain_(dsp::decibelsToGain(p.inGain)), mix_(dsp::decibelsToGain(p.reverbMix)), gap_(framesOf(60, rate)) {
        // Four parallel combs per side; on the right side every length, diffuser ones included, is
        // 0.53 ms longer.
        static constexpr std::array<float, 4> kCombMs = {29.7f, 37.1f, 41.1f, 43.7f};
        for (int c = 0; c < 2; ++c) {
            const float spread = c == 0 ? 0.0f : 0.53f;  // the right side's lengths differ a little
            for (float ms : kCombMs)
                combs_[c].emplace_back(framesOf(ms + spread, rate), p.reverbTime, p.highFreqRtRatio, rate);
            diffusers_[c].emplace_back(framesOf(5.0f + spread, rate));
            diffusers_[c].emplace_back(framesOf(1.7f + spread, rate));
        }
    }
    // Each side runs on its own. The input scaled by inGain feeds all four combs, the combs are
    // averaged, the result goes through both all-pass stages in series, and the output is that
    // input plus the reverb scaled by mix.
    void process(float* frames, size_t count) override {
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < 2; ++c) {
                float& sample = frames[2 * i + c];
                const float in = sample * inGain_;
                float sum = 0;
                for (DampedComb& comb : combs_[c]) sum += comb.process(in);
                // Dividing by the comb count keeps four similar comb outputs near the level of
                // one.
                float out = sum / static_cast<float>(combs_[c].size());
                for (AllPass& diffuser : diffusers_[c]) out = diffuser.process(out);
                sample = in + mix_ * out;
            }
    }
    size_t silentGapFrames() const override { return gap_; }

private:
    float inGain_, mix_;
    size_t gap_;
    std::vector<DampedComb> combs_[2];
    std::vector<AllPass> diffusers_[2];
};

}  // namespace

// Builds an echo from its parameter record and the sample rate used for the delays.
std::unique_ptr<BufferEffect> makeEcho(const EchoParams& p, int rate) { return std::make_unique<Echo>(p, rate); }

std::unique_ptr<BufferEffect> makeWavesReverb(const WavesReverbParams& p, int rate) {
    return std::make_unique<WavesReverb>(p, rate);
}

}  // namespace zorbel::audio
