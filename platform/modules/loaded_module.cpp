/*
 * Wraps one tracker module held by libopenmpt, parsed from bytes read whole into memory: load
 * reads the file, and fromBytes creates the module with the library's logging silenced and its
 * errors ignored, so a caller sees only null on failure. Every public query, rewind, render and
 * seek takes mutex_, so the stream's render callback and the module system's own calls on the same
 * module never interleave. Counts from the library pass through count(), and formats without
 * instruments report their samples in place of instruments.
 */
#include "platform/modules/loaded_module.hpp"

#include <optional>
#include <vector>

#include "platform/os/whole_file.hpp"

namespace zorbel::modules {

namespace {

// Larger files are refused before anything is read: no tracker module comes near this.
constexpr uint64_t kMaxModuleBytes = uint64_t{256} << 20;

// Copies a string the library allocated and frees it with openmpt_free_string; a null result gives
// an empty string, which nameField turns into an all-NUL field.
std::string takeString(const char* text) {
    if (!text) return {};
    std::string out(text);
    openmpt_free_string(text);
    return out;
}

// Negative library results become 0: -1 gives 0, 5 gives 5.
uint32_t count(int32_t n) { return n > 0 ? static_cast<uint32_t>(n) : 0; }

}  // namespace

std::shared_ptr<LoadedModule> LoadedModule::load(const std::string& path) {
    const os::WholeFile file = os::readWholeFile(path, kMaxModuleBytes);
    if (!file.read()) return nullptr;
    return fromBytes(file.bytes.data(), file.bytes.size());
}

std::shared_ptr<LoadedModule> LoadedModule::fromBytes(const void* bytes, size_t size) {
    // A null or empty buffer is refused before the library sees it.
    if (!bytes || size == 0) return nullptr;
    int error = 0;
    // The error code is collected but not passed on; the caller only learns of a failure through
    // the null return.
    openmpt_module* module = openmpt_module_create_from_memory2(bytes, size, openmpt_log_func_silent,
                                                                nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                                nullptr, nullptr);
    if (!module) return nullptr;
    return std::shared_ptr<LoadedModule>(new LoadedModule(module));
}

bool LoadedModule::hasInstruments() const { return openmpt_module_get_num_instruments(module_.get()) > 0; }

// Takes no lock itself; info and instrumentInfo call it with mutex_ already held.
uint32_t LoadedModule::instrumentCount() const {
    openmpt_module* m = module_.get();
    return count(hasInstruments() ? openmpt_module_get_num_instruments(m) : openmpt_module_get_num_samples(m));
}

ModuleInfo LoadedModule::info() {
    std::lock_guard lock(mutex_);
    openmpt_module* m = module_.get();
    ModuleInfo info;
    info.songName = nameField(takeString(openmpt_module_get_metadata(m, "title")));
    info.songLength = count(openmpt_module_get_num_orders(m));
    info.numPatterns = count(openmpt_module_get_num_patterns(m));
    info.numInstruments = instrumentCount();
    info.numChannels = count(openmpt_module_get_num_channels(m));
    return info;
}

bool LoadedModule::instrumentInfo(uint32_t number, InstrumentInfo& out) {
    std::lock_guard lock(mutex_);
    openmpt_module* m = module_.get();
    // Numbers are 1-based: number 1 reads index 0, and 0 or anything above the count fails without
    // touching out.
    if (number < 1 || number > instrumentCount()) return false;
    const auto index = static_cast<int32_t>(number - 1);
    out.name = nameField(takeString(hasInstruments() ? openmpt_module_get_instrument_name(m, index)
                                                     : openmpt_module_get_sample_name(m, index)));
    return true;
}

void LoadedModule::rewind(bool loop) {
    std::lock_guard lock(mutex_);
    // A repeat count of -1 repeats forever and 0 plays once, so a non-looping play eventually
    // renders no more frames.
    openmpt_module_set_repeat_count(module_.get(), loop ? -1 : 0);
    openmpt_module_set_position_seconds(module_.get(), 0.0);
}

size_t LoadedModule::render(int sampleRate, int16_t* stereo, size_t frames) {
    std::lock_guard lock(mutex_);
    // Returns the frames actually rendered; this is fewer than asked, down to 0, once a song that
    // does not loop has ended.
    return openmpt_module_read_interleaved_stereo(module_.get(), sampleRate, frames, stereo);
}

PlayStatus LoadedModule::status() {
    std::lock_guard lock(mutex_);
    PlayStatus s;
    s.position = count(openmpt_module_get_current_order(module_.get()));
    s.pattern = count(openmpt_module_get_current_pattern(module_.get()));
    s.row = count(openmpt_module_get_current_row(module_.get()));
    return s;
}

void LoadedModule::setOrder(int32_t order) {
    std::lock_guard lock(mutex_);
    // Jumps to row 0 of the given order; ModuleSystem::setPosition checks the range first.
    openmpt_module_set_position_order_row(module_.get(), order, 0);
}

}  // namespace zorbel::modules
