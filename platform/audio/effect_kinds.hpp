/*
 * Declares one maker per classic effect kind. Each maker builds a BufferEffect from that effect's
 * parameter record and a sample rate and hands ownership to the caller. makeEcho and
 * makeWavesReverb are defined in echo_reverb_effects.cpp.
 */
#pragma once
// The makers of each kind of buffer effect, for makeBufferEffect (buffer_effect.cpp).

#include <memory>

#include "platform/audio/buffer_effect.hpp"

namespace zorbel::audio {

std::unique_ptr<BufferEffect> makeChorus(const ChorusParams& p, int rate);
std::unique_ptr<BufferEffect> makeFlanger(const FlangerParams& p, int rate);
std::unique_ptr<BufferEffect> makeGargle(const GargleParams& p, int rate);
std::unique_ptr<BufferEffect> makeEcho(const EchoParams& p, int rate);
std::unique_ptr<BufferEffect> makeWavesReverb(const WavesReverbParams& p, int rate);
std::unique_ptr<BufferEffect> makeCompressor(const CompressorParams& p, int rate);
std::unique_ptr<BufferEffect> makeDistortion(const DistortionParams& p, int rate);
std::unique_ptr<BufferEffect> makeParamEq(const ParamEqParams& p, int rate);

}  // namespace zorbel::audio
