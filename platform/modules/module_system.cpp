/*
 * Runs one module system per thread as a small state machine: startup, then init, then background
 * play and open channels must each have succeeded before modules can be loaded and played. Loaded
 * modules and running plays sit in two maps keyed by handles drawn from one counter, so a module
 * handle and a play handle never share a value. Each play owns an audio stream whose callback
 * renders the module through the mixer's Synth line gain. Closing channels or the whole system
 * stops every stream before dropping its play.
 */
#include "platform/modules/module_system.hpp"

#include <algorithm>
#include <vector>

#include "platform/audio/engine.hpp"
#include "platform/audio/stream.hpp"
#include "platform/mixer/software_mixer.hpp"
#include "platform/modules/loaded_module.hpp"
#include "platform/os/atomic_replace.hpp"
#include "platform/os/whole_file.hpp"

namespace zorbel::modules {

namespace {

// Five 4-byte values. The file is read with this limit and must be exactly this long.
constexpr size_t kConfigBytes = 20;
constexpr int kMaxChannels = 256;
constexpr int32_t kFullVolume = 64;

// A configuration whose rate falls outside 8000..192000 Hz is refused, and config_ is left as it
// was.
bool plausibleRate(uint32_t rate) { return rate >= 8000 && rate <= 192000; }

}  // namespace

ModuleSystem& ModuleSystem::forThisThread() {
    // thread_local gives each thread its own system, so handles obtained on one thread mean
    // nothing on another.
    thread_local ModuleSystem system;
    return system;
}

bool ModuleSystem::startup() {
    started_ = true;
    return true;
}

bool ModuleSystem::init() {
    if (!started_) return false;
    initialised_ = true;
    return true;
}

bool ModuleSystem::startBackgroundPlay(int pollRate) {
    // The poll rate is only checked for being positive; it is not stored.
    if (!initialised_ || pollRate <= 0) return false;
    background_ = true;
    return true;
}

bool ModuleSystem::openChannels(int channels) {
    // Accepts 1 to 256 channels; playModule compares each module's channel count against this
    // number.
    if (!initialised_ || channels <= 0 || channels > kMaxChannels) return false;
    channels_ = channels;
    return true;
}

bool ModuleSystem::closeChannels() {
    if (channels_ == 0) return false;
    for (auto& [handle, play] : plays_) play.stream->stop();
    plays_.clear();
    channels_ = 0;
    return true;
}

bool ModuleSystem::stopBackgroundPlay() {
    if (!background_) return false;
    background_ = false;
    return true;
}

bool ModuleSystem::close() {
    if (!started_) return false;
    for (auto& [handle, play] : plays_) play.stream->stop();
    plays_.clear();
    modules_.clear();
    channels_ = 0;
    // Every stage flag is cleared, so use must begin again with startup. nextHandle_ keeps
    // counting, so handles from before the close are not handed out again.
    background_ = initialised_ = started_ = false;
    return true;
}

bool ModuleSystem::loadConfig(const std::string& path) {
    const os::WholeFile file = os::readWholeFile(path, kConfigBytes);
    if (!file.read() || file.bytes.size() != kConfigBytes) return false;
    ModuleConfig loaded;
    for (size_t i = 0; i < loaded.values.size(); ++i) {
        uint32_t v = 0;
        // Little-endian: bytes 00 7D 00 00 give 0x7D00, which is 32000.
        for (size_t b = 0; b < 4; ++b) v |= static_cast<uint32_t>(file.bytes[4 * i + b]) << (8 * b);
        loaded.values[i] = v;
    }
    if (!plausibleRate(loaded.mixingRate())) return false;
    config_ = loaded;
    return true;
}

bool ModuleSystem::saveConfig(const std::string& path) {
    std::string bytes;
    for (uint32_t v : config_.values)
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>(v >> (8 * b)));
    // replaceFile reports failure by throwing; any exception here turns into a false return.
    try {
        os::replaceFile(path, bytes);
        return true;
    } catch (...) {
        return false;
    }
}

bool ModuleSystem::config() { return started_; }

std::shared_ptr<LoadedModule> ModuleSystem::moduleOf(ModuleHandle handle) const {
    auto it = modules_.find(handle);
    return it == modules_.end() ? nullptr : it->second;
}

ModuleSystem::Play* ModuleSystem::playOf(PlayHandle handle) {
    auto it = plays_.find(handle);
    return it == plays_.end() ? nullptr : &it->second;
}

void ModuleSystem::stopPlaysOf(ModuleHandle module) {
    // erase returns the next iterator, so the loop stays valid while removing entries.
    for (auto it = plays_.begin(); it != plays_.end();) {
        if (it->second.module == module) {
            it->second.stream->stop();
            it = plays_.erase(it);
        } else {
            ++it;
        }
    }
}

ModuleHandle ModuleSystem::loadModule(const std::string& path) {
    if (!initialised_) return 0;
    std::shared_ptr<LoadedModule> loaded = LoadedModule::load(path);
    if (!loaded) return 0;
    const ModuleHandle handle = nextHandle_++;
    modules_[handle] = std::move(loaded);
    return handle;
}

bool ModuleSystem::freeModule(ModuleHandle module) {
    if (!moduleOf(module)) return false;
    stopPlaysOf(module);
    modules_.erase(module);
    return true;
}

PlayHandle ModuleSystem::playModule(ModuleHandle module, bool loop) {
    std::shared_ptr<LoadedModule> loaded = moduleOf(module);
    if (!loaded || !background_ || channels_ == 0) return 0;
    // A module needing more channels than were opened is refused: an 8-channel module after
    // openChannels(4) gives 0.
    if (loaded->info().numChannels > static_cast<uint32_t>(channels_)) return 0;
    // One module plays once at a time: playing it again starts it over.
    stopPlaysOf(module);
    loaded->rewind(loop);
    const int rate = static_cast<int>(config_.mixingRate());
    // Modules play on the software mixer's "Synth" line: its volume and mute scale them.
    auto lineGain = mixerapi::sourceLineGain(mixerapi::SourceLine::Synth);
    // The ramp starts at the line's gain at play time. Each rendered block is then applied with
    // the gain read at that moment, so mixer changes reach a play that is already running.
    auto ramp = std::make_shared<audio::GainRamp>(lineGain->get());
    auto stream = audio::Engine::instance().createStream(
        {rate, 2}, [loaded, rate, lineGain, ramp](int16_t* samples, size_t frames) {
            const size_t rendered = loaded->render(rate, samples, frames);
            ramp->apply(samples, rendered, 2, lineGain->get());
            return rendered;
        });
    // On failure no handle is issued, but earlier plays of this module have already been stopped.
    if (!stream) return 0;
    stream->play();
    const PlayHandle handle = nextHandle_++;
    plays_[handle] = Play{module, std::move(loaded), std::move(stream)};
    return handle;
}

bool ModuleSystem::stopModule(PlayHandle play) {
    auto it = plays_.find(play);
    if (it == plays_.end()) return false;
    it->second.stream->stop();
    plays_.erase(it);
    return true;
}

bool ModuleSystem::getPlayStatus(PlayHandle play, PlayStatus& status) {
    Play* p = playOf(play);
    if (!p) return false;
    status = p->loaded->status();
    return true;
}

bool ModuleSystem::stillPlaying(PlayHandle play) {
    Play* p = playOf(play);
    return p && p->stream->playing();
}

bool ModuleSystem::setPosition(PlayHandle play, int32_t order) {
    Play* p = playOf(play);
    // The order must lie inside the order list: with a songLength of 10, only 0 to 9 are accepted.
    if (!p || order < 0 || static_cast<uint32_t>(order) >= p->loaded->info().songLength) return false;
    p->loaded->setOrder(order);
    return true;
}

bool ModuleSystem::setMusicVolume(PlayHandle play, int32_t volume) {
    Play* p = playOf(play);
    if (!p) return false;
    // 80 clamps to 64 for a gain of 1.0, 32 gives 0.5, and -5 gives silence. This per-stream gain
    // is separate from the Synth line gain applied in the callback.
    const int32_t clamped = std::clamp(volume, int32_t{0}, kFullVolume);
    p->stream->setGain(static_cast<float>(clamped) / kFullVolume);
    return true;
}

bool ModuleSystem::getModuleInfo(ModuleHandle module, ModuleInfo& info) {
    std::shared_ptr<LoadedModule> loaded = moduleOf(module);
    if (!loaded) return false;
    info = loaded->info();
    return true;
}

bool ModuleSystem::getInstrumentInfo(ModuleHandle module, uint32_t number, InstrumentInfo& info) {
    std::shared_ptr<LoadedModule> loaded = moduleOf(module);
    return loaded && loaded->instrumentInfo(number, info);
}

}  // namespace zorbel::modules
