// Sound buffers from arbitrary bytes. The first byte chooses: even reads the rest as a sound
// file (any format libsndfile knows) and renders a stretch of it at another rate through an
// echo and a chorus; odd reads the rest as an effect parameter text for every effect and runs
// each accepted effect over a loud block.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/memory_file.hpp"
#include "platform/audio/buffer_effect.hpp"
#include "platform/audio/buffer_render.hpp"
#include "platform/audio/effect_params.hpp"
#include "platform/audio/sound_file.hpp"

namespace {

using namespace zorbel::audio;

void soundFile(const uint8_t* data, size_t size) {
    const zorbel::fuzz::MemoryFile file("sound", data, size);
    if (file.path().empty()) return;
    SoundFileProblem problem;
    auto sound = readSoundFile(file.path(), problem);
    if (!sound) return;
    BufferRenderState state(sound, nullptr, 44100);
    state.step = 1.37;
    state.effects.push_back(makeBufferEffect(defaultSetup(ClassicEffect::Echo), 44100));
    state.effects.push_back(makeBufferEffect(defaultSetup(ClassicEffect::Chorus), 44100));
    state.tailGapFrames = 100;
    std::vector<int16_t> out(2 * 441);
    for (int block = 0; block < 20 && state.render(out.data(), 441) == 441; ++block) {
    }
}

void parameterText(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<float> block(2 * 256, 1.0f);
    for (int k = 0; k <= static_cast<int>(ClassicEffect::WavesReverb); ++k) {
        const auto setup = setupFromText(static_cast<ClassicEffect>(k), text);
        if (setup) makeBufferEffect(*setup, 44100)->process(block.data(), 256);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] % 2 == 0) {
        soundFile(data + 1, size - 1);
    } else {
        parameterText(data + 1, size - 1);
    }
    return 0;
}
