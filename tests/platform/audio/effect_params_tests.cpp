// The classic effect names and parameter texts, and what the effects do to a block of sound.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio/buffer_effect.hpp"
#include "platform/audio/effect_params.hpp"

namespace zorbel::audio {
namespace {

TEST(EffectParamsTest, NamesAreComparedLowerCasedAndTrimmed) {
    // A known prefix naming an effect that is not supported gives no effect, and so does the empty
    // text.
    EXPECT_EQ(classicEffectNamed("  guid_dsfx_standard_ECHO "), ClassicEffect::Echo);
    EXPECT_EQ(classicEffectNamed("GUID_DSFX_WAVES_REVERB"), ClassicEffect::WavesReverb);
    EXPECT_FALSE(classicEffectNamed("GUID_DSFX_STANDARD_I3DL2REVERB"));
    EXPECT_FALSE(classicEffectNamed(""));
}

TEST(EffectParamsTest, TextsFillTheRecordsInOrderOrFail) {
    struct Case {
        ClassicEffect kind;
        const char* text;
        bool accepted;
    };
    // Empty text, blank text and empty fields are accepted. A single unacceptable field, as in
    // ";;0" or "x", refuses the whole text, and so does a field too large for a double or a quoted
    // field.
    const Case cases[] = {
        {ClassicEffect::Echo, "", true},           {ClassicEffect::Echo, "10;20;30;40;1", true},
        {ClassicEffect::Echo, ";;;;", true},       {ClassicEffect::Echo, "0,5", true},
        {ClassicEffect::Echo, ";;0", false},       {ClassicEffect::Echo, "1;2;3;4;0;", false},
        {ClassicEffect::Echo, ";;;;0.5", false},   {ClassicEffect::Echo, "x", false},
        {ClassicEffect::Echo, "1e400", false},     {ClassicEffect::Chorus, "\"1;2\"", false},
        {ClassicEffect::Chorus, "0;0;-99;0;0;0;0", true}, {ClassicEffect::Chorus, ";;;;;;5", false},
        {ClassicEffect::Gargle, "", true},         {ClassicEffect::Gargle, " ", true},
        {ClassicEffect::Gargle, "20", false},      {ClassicEffect::ParamEq, "1", false},
    };
    for (const Case& c : cases) EXPECT_EQ(setupFromText(c.kind, c.text).has_value(), c.accepted) << c.text;
    // "10;;30" sets the first and third fields; the empty second field leaves feedback at its
    // default.
    const auto echo = setupFromText(ClassicEffect::Echo, "10;;30");
    const auto& p = std::get<EchoParams>(echo->params);
    EXPECT_EQ(p.wetDryMix, 10);
    EXPECT_EQ(p.feedback, 50);  // kept
    EXPECT_EQ(p.leftDelay, 30);
    // A quoted field keeps its semicolon and loses its quotes, and a trailing semicolon adds an
    // empty last field.
    EXPECT_EQ(splitParameterText("a;\"b;c\";"), (std::vector<std::string>{"a", "b;c", ""}));
}

TEST(EffectParamsTest, EveryDefaultIsValidAndEveryEffectSurvivesLoudAndSilentBlocks) {
    // Walks every ClassicEffect from 0 up to WavesReverb, which relies on the enum values running
    // without gaps.
    for (int k = 0; k <= static_cast<int>(ClassicEffect::WavesReverb); ++k) {
        const EffectSetup setup = defaultSetup(static_cast<ClassicEffect>(k));
        EXPECT_TRUE(validate(setup)) << k;
        auto effect = makeBufferEffect(setup, 44100);
        std::vector<float> block(2 * 4410);
        // A harsh stereo block of full-scale samples, +1 on every seventh and -1 elsewhere,
        // filling 8820 floats for 4410 frames.
        for (size_t i = 0; i < block.size(); ++i) block[i] = i % 7 == 0 ? 1.0f : -1.0f;
        effect->process(block.data(), 4410);
        std::vector<float> silence;
        for (int n = 0; n < 100; ++n) {  // 10 s: the tail after the loud block dies away
            silence.assign(2 * 4410, 0.0f);
            effect->process(silence.data(), 4410);
        }
        for (float v : block) EXPECT_TRUE(std::isfinite(v)) << k;
        // After 100 silent blocks, 10 s at 44100 Hz, every sample must be below 0.01, so no effect
        // keeps ringing or grows without bound.
        for (float v : silence) EXPECT_LT(std::fabs(v), 0.01f) << k;
    }
}

}  // namespace
}  // namespace zorbel::audio
