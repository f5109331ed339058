/*
 * Turns an effect setup into a new effect object. makeBufferEffect visits the variant of parameter
 * records and calls the maker for whichever kind it holds, passing the sample rate along.
 */
#include "platform/audio/buffer_effect.hpp"

#include "platform/audio/effect_kinds.hpp"

namespace zorbel::audio {

namespace {

// Merges the lambdas' call operators into one overload set, so std::visit picks the lambda whose
// parameter matches the alternative held.
template <class... Makers>
struct Overloaded : Makers... {
    using Makers::operator()...;
};
// A deduction guide, so Overloaded{...} takes its base types from the lambdas.
template <class... Makers>
Overloaded(Makers...) -> Overloaded<Makers...>;

}  // namespace

std::unique_ptr<BufferEffect> makeBufferEffect(const EffectSetup& setup, int sampleRate) {
    // std::visit needs every lambda to return the same type, and a parameter kind with no lambda
    // fails to compile.
    return std::visit(Overloaded{
                          [&](const ChorusParams& p) { return makeChorus(p, sampleRate); },
                          [&](const FlangerParams& p) { return makeFlanger(p, sampleRate); },
                          [&](const GargleParams& p) { return makeGargle(p, sampleRate); },
                          [&](const EchoParams& p) { return makeEcho(p, sampleRate); },
                          [&](const WavesReverbParams& p) { return makeWavesReverb(p, sampleRate); },
                          [&](const CompressorParams& p) { return makeCompressor(p, sampleRate); },
                          [&](const DistortionParams& p) { return makeDistortion(p, sampleRate); },
                          [&](const ParamEqParams& p) { return makeParamEq(p, sampleRate); },
                      },
                      setup.params);
}

}  // namespace zorbel::audio
