// Mixed sound buffers: 64 buffers of 10 s each, sounding at once, each with an echo, rendered
// offline through the audio engine (the engine's own echo processing on each buffer's stream),
// against a plain OpenAL Soft program that renders the same 64 sounds through a loopback device,
// each source sending to an effect slot with the extension's echo. Both on one core, to no
// output, the best of five runs each; reports the CPU seconds, the speed as a multiple of real
// time and the ratio. Build it as Release (-O3): the sample loops are written to vectorise.
//   sound_buffer_bench [buffers] [seconds]     (default: 64 10)

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <sched.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/engine.hpp"
#include "platform/audio/secondary_buffer.hpp"

namespace {

constexpr int kRate = 44100;

// The CPU time of the whole process (the engine's own thread included), so that other programs
// on a shared machine do not count.
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::shared_ptr<zorbel::audio::SoundData> toneOf(int index, double length) {
    auto sound = std::make_shared<zorbel::audio::SoundData>();
    sound->sampleRate = kRate;
    sound->channels = 2;
    const auto frames = static_cast<size_t>(length * kRate);
    sound->samples.resize(2 * frames);
    const double freq = 220.0 + 10.0 * index;
    for (size_t i = 0; i < frames; ++i)
        sound->samples[2 * i] = sound->samples[2 * i + 1] =
            static_cast<int16_t>(300 * std::sin(2 * M_PI * freq * static_cast<double>(i) / kRate));
    return sound;
}

double throughEngine(int count, double length) {
    using namespace zorbel::audio;
    std::vector<std::unique_ptr<SecondaryBuffer>> buffers;
    for (int i = 0; i < count; ++i) {
        auto buffer = SecondaryBuffer::create(toneOf(i, length), nullptr);
        EffectChain chain;
        chain.push_back(makeBufferEffect(defaultSetup(ClassicEffect::Echo), Engine::instance().mixingRate()));
        buffer->setEffects(std::move(chain));
        buffers.push_back(std::move(buffer));
    }
    for (auto& buffer : buffers) buffer->play(false);
    const double start = cpuSeconds();
    Engine::instance().renderAhead(length);
    const double elapsed = cpuSeconds() - start;
    for (auto& buffer : buffers) buffer->stop();
    return elapsed;
}

template <class T>
T entry(ALCdevice* device, const char* name) {
    return reinterpret_cast<T>(device ? alcGetProcAddress(device, name) : alGetProcAddress(name));
}

double plainOpenAl(int count, double length) {
    auto openLoopback = entry<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    ALCdevice* device = openLoopback(nullptr);
    auto render = entry<LPALCRENDERSAMPLESSOFT>(device, "alcRenderSamplesSOFT");
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kRate, ALC_MAX_AUXILIARY_SENDS, 1, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    // On this thread only: the engine's context stays the process's current one.
    auto setThreadContext = entry<PFNALCSETTHREADCONTEXTPROC>(nullptr, "alcSetThreadContext");
    setThreadContext(context);
    auto genEffects = entry<LPALGENEFFECTS>(nullptr, "alGenEffects");
    auto effecti = entry<LPALEFFECTI>(nullptr, "alEffecti");
    auto genSlots = entry<LPALGENAUXILIARYEFFECTSLOTS>(nullptr, "alGenAuxiliaryEffectSlots");
    auto sloti = entry<LPALAUXILIARYEFFECTSLOTI>(nullptr, "alAuxiliaryEffectSloti");

    std::vector<ALuint> sources(static_cast<size_t>(count)), buffers(static_cast<size_t>(count)),
        effects(static_cast<size_t>(count)), slots(static_cast<size_t>(count));
    alGenSources(count, sources.data());
    alGenBuffers(count, buffers.data());
    genEffects(count, effects.data());
    genSlots(count, slots.data());
    for (int i = 0; i < count; ++i) {
        auto tone = toneOf(i, length);
        alBufferData(buffers[i], AL_FORMAT_STEREO16, tone->samples.data(),
                     static_cast<ALsizei>(tone->samples.size() * 2), kRate);
        effecti(effects[i], AL_EFFECT_TYPE, AL_EFFECT_ECHO);
        sloti(slots[i], AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effects[i]));
        alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[i]));
        alSource3i(sources[i], AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(slots[i]), 0, AL_FILTER_NULL);
    }
    const bool effectsWork = alGetError() == AL_NO_ERROR;
    alSourcePlayv(count, sources.data());
    std::vector<float> block(2 * 441);
    const auto ticks = static_cast<long>(length * 100);
    const double start = cpuSeconds();
    for (long t = 0; t < ticks; ++t) render(device, block.data(), 441);
    const double elapsed = cpuSeconds() - start;
    if (!effectsWork) std::fprintf(stderr, "the plain program could not set up every echo\n");
    setThreadContext(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 64;
    const double length = argc > 2 ? std::atof(argv[2]) : 10.0;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof one, &one);  // this thread and the engine thread it starts
    setenv("ZORBEL_AUDIO_OUTPUT", "none", 1);

    // The machine may be shared: each side runs five times, in turns, and keeps its best.
    double plain = 1e9, engine = 1e9;
    for (int run = 0; run < 5; ++run) {
        plain = std::min(plain, plainOpenAl(count, length));
        engine = std::min(engine, throughEngine(count, length));
    }
    std::printf("%d buffers x %.0f s with an echo\n", count, length);
    std::printf("%-22s %10s %14s\n", "", "CPU s", "x real time");
    std::printf("%-22s %10.3f %14.1f\n", "engine (SoundBuffer)", engine, length / engine);
    std::printf("%-22s %10.3f %14.1f\n", "plain OpenAL Soft EFX", plain, length / plain);
    std::printf("ratio engine / plain: %.2f\n", engine / plain);
    zorbel::audio::Engine::instance().shutdown();
}
