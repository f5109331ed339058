/*
 * Exposes an engine buffer through the classic buffer methods. Each control-specific method first
 * checks, through require, that the matching flag was set when the buffer was made. Arguments are
 * then range-checked, and failures raise the classic numeric errors from ds_results before the
 * engine sees them.
 */
#include "playback/direct_sound_buffer.hpp"

#include "frame/class_builder.hpp"
#include "playback/ds_results.hpp"

namespace zorbel::playback {

namespace {

// The classic buffer errors carry no text of their own; the host reads their numbers.
[[noreturn]] void fail(int32_t number, const char* text) { throw Error(number, text); }

}  // namespace

// Registered with no class identity, unlike AudioCD. setEffects is not listed, so scripts cannot
// reach it.
const ClassInfo& DirectSoundSecondaryBuffer8::typeInfo() {
    using C = DirectSoundSecondaryBuffer8;
    static const ClassInfo info = ClassBuilder<C>("DirectSoundSecondaryBuffer8", nullptr)
                                      .method("Play", &C::Play, {"flags"})
                                      .method("Stop", &C::Stop)
                                      .method("GetStatus", &C::GetStatus)
                                      .method("SetVolume", &C::SetVolume, {"volume"})
                                      .method("GetVolume", &C::GetVolume)
                                      .method("SetPan", &C::SetPan, {"pan"})
                                      .method("GetPan", &C::GetPan)
                                      .method("SetFrequency", &C::SetFrequency, {"frequency"})
                                      .method("GetFrequency", &C::GetFrequency)
                                      .method("SetCurrentPosition", &C::SetCurrentPosition, {"newPosition"})
                                      .method("GetCurrentPosition", &C::GetCurrentPosition, {"playCursor", "writeCursor"})
                                      .method("GetCaps", &C::GetCaps)
                                      .build();
    return info;
}

// A bit test against the creation flags; a missing bit raises kControlUnavailable.
void DirectSoundSecondaryBuffer8::require(int32_t flag) const {
    if (!(flags_ & flag)) fail(ds::kControlUnavailable, "The buffer was not made with this control");
}

// Only the looping bit of flags is used; all other bits are ignored.
void DirectSoundSecondaryBuffer8::Play(int32_t flags) { buffer_->play((flags & ds::kPlayLooping) != 0); }

// Returns 0 when stopped. Otherwise it sets the playing bit, plus the looping bit for a looping
// buffer.
int32_t DirectSoundSecondaryBuffer8::GetStatus() {
    if (!buffer_->playing()) return 0;
    return ds::kStatusPlaying | (buffer_->looping() ? ds::kStatusLooping : 0);
}

void DirectSoundSecondaryBuffer8::SetVolume(int32_t volume) {
    require(ds::kCtrlVolume);
    // Both ends are inclusive: kSilentVolume and 0 are accepted.
    if (volume < audio::kSilentVolume || volume > 0) fail(ds::kInvalidParam, "Volume outside -10000..0");
    buffer_->setVolume(volume);
}

int32_t DirectSoundSecondaryBuffer8::GetVolume() {
    require(ds::kCtrlVolume);
    return buffer_->volume();
}

void DirectSoundSecondaryBuffer8::SetPan(int32_t pan) {
    require(ds::kCtrlPan);
    // Both pan limits are accepted.
    if (pan < audio::kPanLeft || pan > audio::kPanRight) fail(ds::kInvalidParam, "Pan outside -10000..10000");
    buffer_->setPan(pan);
}

int32_t DirectSoundSecondaryBuffer8::GetPan() {
    require(ds::kCtrlPan);
    return buffer_->pan();
}

void DirectSoundSecondaryBuffer8::SetFrequency(int32_t frequency) {
    require(ds::kCtrlFrequency);
    // 0 is allowed alongside the range and is passed on to the engine unchanged. Any other value
    // outside the limits raises kInvalidParam.
    if (frequency != 0 && (frequency < ds::kMinFrequency || frequency > ds::kMaxFrequency))
        fail(ds::kInvalidParam, "Frequency outside 100..100000 Hz");
    buffer_->setFrequency(static_cast<uint32_t>(frequency));
}

int32_t DirectSoundSecondaryBuffer8::GetFrequency() {
    require(ds::kCtrlFrequency);
    return static_cast<int32_t>(buffer_->frequency());
}

void DirectSoundSecondaryBuffer8::SetCurrentPosition(int32_t position) {
    // Only negative positions are rejected here, before the cast to unsigned.
    if (position < 0) fail(ds::kInvalidParam, "Negative position");
    buffer_->setPosition(static_cast<uint32_t>(position));
}

// The engine renders a little ahead: the play cursor is where rendering stands, and so is the
// write cursor.
void DirectSoundSecondaryBuffer8::GetCurrentPosition(int32_t& playCursor, int32_t& writeCursor) {
    // Both outputs get the same value, narrowed to int32.
    playCursor = writeCursor = static_cast<int32_t>(buffer_->position());
}

void DirectSoundSecondaryBuffer8::setEffects(audio::EffectChain chain) {
    // Also requires the effects control flag.
    require(ds::kCtrlEffects);
    buffer_->setEffects(std::move(chain));
}

}  // namespace zorbel::playback
