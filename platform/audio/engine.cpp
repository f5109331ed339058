/*
 * Owns the process's engine and opens it lazily. Every factory and query goes through core(),
 * which builds an EngineCore and an EngineRunner under openMutex_ whenever none exists, so any use
 * after shutdown() opens a fresh engine. The master gain lives in the Engine itself, so it
 * outlives a shutdown and is handed to each new core. Locks are taken openMutex_ first, then the
 * core's mutex.
 */
#include "platform/audio/engine.hpp"

#include "platform/audio/effect_slot.hpp"
#include "platform/audio/engine_core.hpp"
#include "platform/audio/engine_runner.hpp"
#include "platform/audio/pcm_buffer.hpp"
#include "platform/audio/stream.hpp"
#include "platform/audio/voice.hpp"

namespace zorbel::audio {

namespace {

// A sound device mixes and plays by itself: it can only take one listener gain.
void applyListenerGain(EngineCore& core, StereoGain gain) {
    // The mean of the two sides: {1, 0.5} gives a listener gain of 0.75. Nothing happens while
    // closed or on WAV or no output.
    if (core.open && core.output == OutputKind::Device) alListenerf(AL_GAIN, (gain.left + gain.right) / 2);
}

}  // namespace

Engine& Engine::instance() {
    // A function-local static, built on first call; its destructor runs shutdown() at normal exit.
    static Engine engine;
    return engine;
}

Engine::~Engine() { shutdown(); }

std::shared_ptr<EngineCore> Engine::core() {
    std::lock_guard lock(openMutex_);
    if (!core_) {
        core_ = std::make_shared<EngineCore>();
        core_->masterGain.set(masterGain_);
        // The runner opens the output and fills the core's output, rate and open fields; only then
        // can the listener gain go to a device.
        runner_ = std::make_unique<EngineRunner>(configuredOutput(), core_);
        std::lock_guard alLock(core_->mutex);
        applyListenerGain(*core_, masterGain_);
    }
    return core_;
}

void Engine::shutdown() {
    std::lock_guard lock(openMutex_);
    // The runner goes first; its destructor stops the thread and releases every object's OpenAL
    // resources.
    runner_.reset();
    core_.reset();
}

bool Engine::renderAhead(double seconds) {
    // core() is called before locking, because it takes openMutex_ itself and a std::mutex cannot
    // be locked twice by one thread.
    core();
    std::lock_guard lock(openMutex_);
    return runner_ && runner_->renderTicks(seconds);
}

OutputKind Engine::output() { return core()->output; }

int Engine::mixingRate() { return core()->mixingRate; }

// Setting the gain does not open the engine: an engine opened later starts with it.
void Engine::setMasterGain(StereoGain gain) {
    std::lock_guard lock(openMutex_);
    // Negative gains are clamped to 0; there is no upper limit.
    masterGain_ = {gain.left < 0 ? 0 : gain.left, gain.right < 0 ? 0 : gain.right};
    if (!core_) return;
    std::lock_guard alLock(core_->mutex);
    core_->masterGain.set(masterGain_);
    applyListenerGain(*core_, masterGain_);
}

StereoGain Engine::masterGain() {
    std::lock_guard lock(openMutex_);
    return masterGain_;
}

bool Engine::effectsAvailable() {
    auto c = core();
    std::lock_guard lock(c->mutex);
    return c->open && static_cast<bool>(c->efx);
}

std::shared_ptr<PcmBuffer> Engine::createBuffer(PcmFormat format, const int16_t* samples, size_t frames) {
    return PcmBuffer::create(core(), format, samples, frames);
}

std::shared_ptr<Voice> Engine::createVoice(std::shared_ptr<PcmBuffer> buffer) {
    if (!buffer) return nullptr;
    return Voice::create(core(), std::move(buffer));
}

std::shared_ptr<Stream> Engine::createStream(PcmFormat format, RenderCallback render) {
    return Stream::create(core(), format, std::move(render));
}

std::shared_ptr<EffectSlot> Engine::createEffectSlot(EffectType type) { return EffectSlot::create(core(), type); }

}  // namespace zorbel::audio
