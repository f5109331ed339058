#pragma once
// The classic buffer effects, applied by the engine's own processing to one sound buffer's
// stream: stereo float frames (-1..1) at the mixing rate, in place, block after block. Each
// effect keeps its own state (delay lines, envelopes, oscillators), so every buffer gets its
// own instances. The parameters, their units, ranges and defaults are those of the classic
// effect records (effect_params.hpp); effects/README.md documents the processing.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/effect_params.hpp"

namespace zorbel::audio {

class BufferEffect {
public:
    virtual ~BufferEffect() = default;
    // Processes `frames` interleaved stereo frames in place.
    virtual void process(float* frames, size_t count) = 0;
    // How long the effect may stay silent and still sound later (its longest delay), in frames:
    // after the buffer's own sound ends, the tail plays until it was silent this long.
    virtual size_t silentGapFrames() const { return 0; }
};

// A new effect of the kind with these parameters, at this sample rate. The parameters must
// have passed validate().
std::unique_ptr<BufferEffect> makeBufferEffect(const EffectSetup& setup, int sampleRate);

// Effects applied one after the other, in list order.
using EffectChain = std::vector<std::unique_ptr<BufferEffect>>;

}  // namespace zorbel::audio
