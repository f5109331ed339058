/*
 * Opens the engine's output and drives it. The constructor tries a sound device when one is
 * configured; otherwise, or when that fails, it opens a loopback device that renders stereo float
 * at 44100 Hz to a WAV file or to nothing. It then starts a thread that, every 10 ms, ticks every
 * live EngineObject and, when rendering, pulls 441 frames, converts them to 16-bit, applies the
 * master gain ramp and writes them to the WAV file. renderTicks runs the same tick on the caller's
 * thread, and the core's mutex keeps the two in order. The destructor stops the thread, releases
 * every object's OpenAL resources, closes the context and device, and completes the WAV file.
 */
#include "platform/audio/engine_runner.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio/quiet_probe.hpp"

namespace zorbel::audio {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::milliseconds(10);
constexpr auto kMaxLag = std::chrono::milliseconds(200);
constexpr int kRenderRate = 44100;
constexpr int kRenderChannels = 2;

void noticeNoDevice() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::fputs("zorbel: no sound device could be opened; playing without sound output\n", stderr);
    });
}

// The mixer renders in float, so that a 16-bit source heard at full volume comes out bit for bit
// (its own 16-bit output would dither); rounding to nearest and clipping happen here.
int16_t toSample(float value) {
    // lrintf rounds in the current rounding mode, nearest by default. A value of 1.0 gives 32768,
    // which the clamp turns into 32767, and -1.0 gives -32768.
    const long sample = std::lrintf(value * 32768.0f);
    return static_cast<int16_t>(std::clamp(sample, -32768L, 32767L));
}

}  // namespace

EngineRunner::EngineRunner(const OutputConfig& config, std::shared_ptr<EngineCore> core)
    : core_(std::move(core)), masterRamp_(core_->masterGain.get()) {
    bool opened = false;
    {
        const QuietProbe quiet;  // the one notice below says what went wrong
        loopback_ = loopbackFunctions();
        if (config.kind == OutputKind::Device) opened = openDevice();
    }
    if (config.kind == OutputKind::Device && !opened) noticeNoDevice();
    if (!opened) {
        // A failed device falls back to no output, never to a WAV file; a WAV configuration keeps
        // its path.
        OutputConfig fallback = config.kind == OutputKind::Wav ? config : OutputConfig{OutputKind::None, {}};
        opened = openLoopback(fallback);
    }
    if (!opened) return;  // no OpenAL at all: the engine stays closed and every voice silent
    alcMakeContextCurrent(context_.get());
    core_->efx = efxFunctions(device_.get());
    core_->open = true;
    // Started last, once the context is current and open is set, so the first tick sees a usable
    // engine.
    thread_ = std::thread([this] { run(); });
}

bool EngineRunner::openDevice() {
    device_.reset(alcOpenDevice(nullptr));
    if (!device_) return false;
    context_.reset(alcCreateContext(device_.get(), nullptr));
    if (!context_) {
        device_.reset();
        return false;
    }
    ALCint rate = 0;
    alcGetIntegerv(device_.get(), ALC_FREQUENCY, 1, &rate);
    // Falls back to 44100 when the device reports no rate.
    core_->mixingRate = rate > 0 ? rate : kRenderRate;
    core_->output = OutputKind::Device;
    return true;
}

bool EngineRunner::openLoopback(const OutputConfig& config) {
    if (!loopback_) return false;
    device_.reset(loopback_.openDevice(nullptr));
    if (!device_) return false;
    // Stereo float at kRenderRate; the list ends with a 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, kRenderRate, 0};
    context_.reset(alcCreateContext(device_.get(), attributes));
    if (!context_) {
        device_.reset();
        return false;
    }
    if (config.kind == OutputKind::Wav) {
        wav_.emplace(config.wavPath, kRenderRate, kRenderChannels);
        // An unwritable file still renders; writes are skipped because wav_->ok() is false.
        if (!wav_->ok()) std::fprintf(stderr, "zorbel: cannot write the sound output file %s\n", config.wavPath.c_str());
    }
    core_->mixingRate = kRenderRate;
    core_->output = config.kind;
    rendering_ = true;
    return true;
}

EngineRunner::~EngineRunner() {
    // Only a started thread is stopped. Setting stopping_ under stopMutex_ lets the waiting
    // predicate in run() see it.
    if (thread_.joinable()) {
        {
            std::lock_guard lock(stopMutex_);
            stopping_ = true;
        }
        stopSignal_.notify_all();
        thread_.join();
    }
    std::vector<std::shared_ptr<EngineObject>> live;
    {
        std::lock_guard lock(core_->mutex);
        for (auto& weak : core_->objects)
            if (auto object = weak.lock()) live.push_back(std::move(object));
        // Objects release their OpenAL resources while the context still exists; the context and
        // device close afterwards.
        for (auto& object : live) object->releaseAl();
        core_->objects.clear();
        core_->open = false;
        context_.reset();
        device_.reset();
    }
    live.clear();  // outside the lock: a last reference may end an object, which locks it
    if (wav_) wav_->close();
}

void EngineRunner::tickObjects() {
    std::vector<std::shared_ptr<EngineObject>> live;
    std::vector<float> rendered;
    std::vector<int16_t> mix;
    {
        std::lock_guard lock(core_->mutex);
        auto& objects = core_->objects;
        // Expired entries are swapped with the last entry and removed, so the order of objects is
        // not kept.
        for (size_t i = 0; i < objects.size();) {
            if (auto object = objects[i].lock()) {
                live.push_back(std::move(object));
                ++i;
            } else {
                objects[i] = std::move(objects.back());
                objects.pop_back();
            }
        }
        for (auto& object : live) object->tick();
        if (rendering_) {
            // 441 frames is 10 ms at 44100 Hz, one kTick of sound.
            const size_t frames = kRenderRate / 100;
            rendered.resize(frames * kRenderChannels);
            loopback_.renderSamples(device_.get(), rendered.data(), static_cast<ALCsizei>(frames));
            mix.resize(rendered.size());
            for (size_t i = 0; i < rendered.size(); ++i) mix[i] = toSample(rendered[i]);
            masterRamp_.apply(mix.data(), frames, kRenderChannels, core_->masterGain.get());
            // In order with the rendering, which offline rendering may also run.
            if (wav_ && wav_->ok()) wav_->write(mix.data(), frames);
        }
    }
    live.clear();
}

bool EngineRunner::renderTicks(double seconds) {
    // False on a sound device, which does its own rendering, or once the engine is closed.
    if (!rendering_ || !core_->open) return false;
    // The whole ticks are truncated: 0.025 s gives 2 ticks, so 20 ms are rendered.
    const auto ticks = static_cast<long>(seconds * 1000 / kTick.count());
    for (long i = 0; i < ticks; ++i) tickObjects();
    return true;
}

void EngineRunner::run() {
    auto next = Clock::now();
    std::unique_lock lock(stopMutex_);
    // stopMutex_ is released during the tick so the destructor can set stopping_ without waiting
    // for it. wait_until returns early once stopping_ is set.
    while (!stopping_) {
        lock.unlock();
        tickObjects();
        lock.lock();
        next += kTick;
        const auto now = Clock::now();
        // After a 300 ms stall the schedule restarts from now rather than running the missed ticks
        // back to back.
        if (now - next > kMaxLag) next = now;  // after a stall, keep real time instead of catching up
        stopSignal_.wait_until(lock, next, [this] { return stopping_; });
    }
}

}  // namespace zorbel::audio
