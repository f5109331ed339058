/*
 * PlaySound and AddBuffer turn a file into a mixed buffer through createBuffer, which starts the
 * engine and watch window on first use, reads the file, builds the engine buffer and files it
 * under the lowest free key. AddBuffer buffers wait for BufferStart and BufferStop by number.
 * PlaySound buffers play at once and stay on the watch list until watchTick drops them. Effects
 * queued by AddEffect reach each later buffer whose flags request them.
 */
#include "playback/sound_buffer.hpp"

#include "frame/class_builder.hpp"
#include "frame/collection_object.hpp"
#include "platform/audio/engine.hpp"
#include "platform/audio/output_devices.hpp"
#include "platform/audio/secondary_buffer.hpp"
#include "platform/audio/sound_file.hpp"
#include "platform/mixer/software_mixer.hpp"
#include "platform/system/file_ops.hpp"
#include "playback/buffer_watch.hpp"
#include "playback/direct_sound_buffer.hpp"
#include "playback/ds_results.hpp"
#include "playback/simple_sound.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::playback {

namespace {

// Results of a buffer creation.
constexpr int32_t kNoDevice = -2;
constexpr int32_t kFileFailed = -3;
constexpr int32_t kEffectsFailed = -4;

// Buffer 3's key is "B3"; keys rather than positions name buffers, so a number stays valid when
// others are removed.
std::string keyOf(int32_t number) { return "B" + std::to_string(number); }

// Only a file too large maps to out of memory; every other read problem reports a bad format.
int32_t errorOf(audio::SoundFileProblem problem) {
    return problem == audio::SoundFileProblem::TooLarge ? ds::kOutOfMemory : ds::kBadFormat;
}

}  // namespace

const EnumInfo& soundDriverTypeInfo() {
    static const EnumInfo info{"SoundDriverTypeConstants",
                               {{"sdrvAuto", sdrvAuto},
                                {"sdrvWinMM", sdrvWinMM},
                                {"sdrvMCI", sdrvMCI},
                                {"sdrvACM", sdrvACM},
                                {"sdrvDirectSound", sdrvDirectSound},
                                {"sdrvMediaPlayer", sdrvMediaPlayer}}};
    return info;
}

const EnumInfo& soundChannelInfo() {
    static const EnumInfo info{"SoundChannelConstants", {{"chnMono", chnMono}, {"chnStereo", chnStereo}}};
    return info;
}

const EnumInfo& sampleRateInfo() {
    static const EnumInfo info{"SampleRateConstants",
                               {{"smp8kHz", smp8kHz}, {"smp11kHz", smp11kHz}, {"smp22kHz", smp22kHz}, {"smp44kHz", smp44kHz}}};
    return info;
}

const EnumInfo& soundBitRateInfo() {
    static const EnumInfo info{"SoundBitRate", {{"rate8Bit", rate8Bit}, {"rate16Bit", rate16Bit}}};
    return info;
}

const ClassInfo& SoundBuffer::typeInfo() {
    using C = SoundBuffer;
    using P = Param;
    // The optional parameters' defaults are the sentinels the methods test: volume -1 means no
    // volume control, frequency and pan 0 leave those untouched, and an empty DeviceID lets a set
    // Device property choose the device.
    static const ClassInfo info =
        ClassBuilder<C>("SoundBuffer", &zorbelIdentity("SoundBuffer"))
            .stored("hwnd", &C::hwnd)
            .stored("Channels", &C::Channels)
            .stored("sampleRate", &C::sampleRate)
            .stored("BitRate", &C::BitRate)
            .stored("m_BufCol", &C::m_BufCol)
            .stored("LastDSError", &C::LastDSError)
            .stored("StickyMode", &C::StickyMode)
            .method("PlaySound", &C::PlaySound,
                    {"Source", P::opt("Driver", 0), P::opt("volume", -1), P::opt("Frequency", 0), P::opt("Pan", 0),
                     P::opt("Background", false), P::opt("DeviceID", "")})
            .method("AddBuffer", &C::AddBuffer,
                    {"Source", P::opt("Driver", 0), P::opt("volume", -1), P::opt("Frequency", 0), P::opt("Pan", 0),
                     P::opt("DeviceID", "")})
            .method("BufferStart", &C::BufferStart, {"BufferID", P::opt("OnlyOnce", false)})
            .method("BufferStop", &C::BufferStop, {"BufferID"})
            .method("BufferRemove", &C::BufferRemove, {"BufferID"})
            .method("AddEffect", &C::AddEffect, {"DSFX_EffectGUID", P::opt("EffectParameters", "")})
            .property("Device", &C::Device, &C::setDevice)
            .build();
    return info;
}

SoundBuffer::SoundBuffer() = default;

// Every buffer stops; the watch window goes before the buffers, so no tick runs on a half-gone
// object.
SoundBuffer::~SoundBuffer() {
    watch_.reset();
    if (started_) stopAll();
    m_BufCol = ObjectRef();
}

void SoundBuffer::setDevice(std::string device) {
    device_ = std::move(device);
    deviceSet_ = true;
}

int32_t SoundBuffer::PlaySound(std::string source, int32_t driver, int32_t volume, int32_t frequency, int32_t pan,
                               bool background, std::string deviceId) {
    if (!system::fileExists(source)) return -1;
    // Auto means the wave-playing driver here, unlike AddBuffer, where auto makes a mixed buffer.
    if (driver == sdrvAuto) driver = sdrvWinMM;
    // A PlaySound buffer is not kept, so success returns 0 rather than a buffer number; failures
    // return createBuffer's negative codes.
    if (driver == sdrvDirectSound) return createBuffer(source, volume, frequency, pan, deviceId, false);
    // The wave-playing driver: the tools object's simple sound routine, played once.
    if (driver == sdrvWinMM) playSimpleSound(source, background, false);
    return 0;
}

int32_t SoundBuffer::AddBuffer(std::string source, int32_t driver, int32_t volume, int32_t frequency, int32_t pan,
                               std::string deviceId) {
    // A missing file or an unsupported driver yields 0, which no buffer takes since numbering
    // starts at 1.
    if (!system::fileExists(source)) return 0;
    if (driver != sdrvAuto && driver != sdrvDirectSound) return 0;
    return createBuffer(source, volume, frequency, pan, deviceId, true);
}

bool SoundBuffer::startDirectSound(const std::string& deviceId) {
    // The set device is used only when this buffer's own DeviceID is empty, and only when the
    // engine starts; later buffers skip this method and keep that device.
    const std::string device = deviceId.empty() && deviceSet_ ? device_ : deviceId;
    if (!audio::namesOutputDevice(device)) return false;
    // The watch window and the collection exist only once the device check passes; a failed start
    // leaves started_ false, so the next buffer tries again.
    watch_ = std::make_unique<BufferWatch>([this] { watchTick(); });
    m_BufCol = toVariant(makeCollection()).toObject();
    started_ = true;
    return true;
}

KeyedCollection& SoundBuffer::buffers() {
    Ref<Collection> collection = objectAs<Collection>(Variant(m_BufCol));
    // A host that replaced m_BufCol with a non-collection gets object-not-set here; lookUpQuietly
    // and stopAll check first instead.
    if (!collection) throw Error::runtime(err::kObjectNotSet);
    return collection->items();
}

Ref<DirectSoundSecondaryBuffer8> SoundBuffer::findBuffer(const std::string& key) {
    KeyedCollection& all = buffers();
    if (!all.containsKey(key)) return Ref<DirectSoundSecondaryBuffer8>();
    return objectAs<DirectSoundSecondaryBuffer8>(all.item(Variant(key)));
}

// Example: volume -1, frequency 22050, pan 0, one effect queued, StickyMode off and hwnd 0 give
// frequency control plus global focus only. The effect is not requested, so createBuffer skips
// applyEffects. Static is set only while no effects are queued.
int32_t SoundBuffer::requestedFlags(int32_t volume, int32_t frequency, int32_t pan) const {
    int32_t flags = 0;
    if (volume != -1) flags |= ds::kCtrlVolume;
    if (frequency != 0) {
        flags |= ds::kCtrlFrequency;
    } else if (!effectNames_.empty()) {
        flags |= ds::kCtrlEffects;
    }
    if (pan != 0) flags |= ds::kCtrlPan;
    if (effectNames_.empty()) flags |= ds::kStatic;
    // Sticky focus wins over global; hwnd matters only when StickyMode is off.
    if (StickyMode) {
        flags |= ds::kStickyFocus;
    } else if (hwnd == 0) {
        flags |= ds::kGlobalFocus;
    }
    return flags;
}

int32_t SoundBuffer::createBuffer(const std::string& source, int32_t volume, int32_t frequency, int32_t pan,
                                  const std::string& deviceId, bool keep) {
    // A failed start returns -2 and leaves LastDSError unchanged.
    if (!started_ && !startDirectSound(deviceId)) return kNoDevice;
    const int32_t flags = requestedFlags(volume, frequency, pan);

    audio::SoundFileProblem problem;
    auto sound = audio::readSoundFile(source, problem);
    if (!sound) {
        LastDSError = errorOf(problem);
        return kFileFailed;
    }
    auto engineBuffer = audio::SecondaryBuffer::create(sound, mixerapi::sourceLineGain(mixerapi::SourceLine::Wave));
    if (!engineBuffer) {
        LastDSError = ds::kNoDriver;
        return kFileFailed;
    }
    auto buffer = makeRef<DirectSoundSecondaryBuffer8>(std::move(engineBuffer), flags);

    KeyedCollection& all = buffers();
    // Takes the lowest free number: with B1 and B3 in use, the new buffer becomes B2, so numbers
    // of removed buffers are reused.
    int32_t number = 1;
    while (all.containsKey(keyOf(number))) ++number;
    all.add(toVariant(buffer), keyOf(number));
    int32_t result = number;
    // A kept buffer returns its number for BufferStart. A PlaySound buffer returns 0 and goes on
    // the watch list, valued by its own key so removeFinishedBuffers can read the key back.
    if (!keep) {
        watch_->watched().add(Variant(keyOf(number)), keyOf(number));
        result = 0;
    }

    // Volume 0 maps to the engine's silent level; any other negative value except the -1 default
    // is passed on as given.
    if (volume == 0) buffer->SetVolume(audio::kSilentVolume);
    if (volume < 0 && volume != -1) buffer->SetVolume(volume);
    if (frequency > 0) buffer->SetFrequency(frequency);
    // Effects are applied only when requestedFlags asked for them, that is, with frequency 0 and
    // at least one effect queued. The first failing effect returns -4 with its error number.
    if (flags & ds::kCtrlEffects) {
        const int32_t error = applyEffects(*buffer);
        if (error) {
            LastDSError = error;
            return kEffectsFailed;
        }
    }
    if (pan != 0) buffer->SetPan(pan);
    // Each buffer starts from its beginning; a PlaySound buffer then plays once (flags 0), while a
    // kept one waits for BufferStart.
    buffer->SetCurrentPosition(0);
    if (!keep) buffer->Play(0);
    return result;
}

// The listed effects in list order, each from its name and parameter text; the classic error
// number of the first that cannot be set up, or 0.
int32_t SoundBuffer::applyEffects(DirectSoundSecondaryBuffer8& buffer) {
    audio::EffectChain chain;
    const int rate = audio::Engine::instance().mixingRate();
    // The two lists are 1-based and filled in pairs by AddEffect, so index i gives a name and its
    // parameter text. Nothing here clears them, so each effect-enabled buffer gets every effect
    // queued so far.
    for (size_t i = 1; i <= effectNames_.count(); ++i) {
        const auto kind = audio::classicEffectNamed(effectNames_.at(i).toString());
        if (!kind) return ds::kInvalidParam;  // an unknown name fails like a bad parameter
        const auto setup = audio::setupFromText(*kind, effectParameters_.at(i).toString());
        if (!setup) return ds::kInvalidParam;
        chain.push_back(audio::makeBufferEffect(*setup, rate));
    }
    buffer.setEffects(std::move(chain));
    return 0;
}

// Start and stop look the buffer up quietly: a number not in use, or a collection the host
// replaced with Nothing, does nothing.
Ref<DirectSoundSecondaryBuffer8> SoundBuffer::lookUpQuietly(int32_t bufferId) {
    if (!started_ || !objectAs<Collection>(Variant(m_BufCol))) return Ref<DirectSoundSecondaryBuffer8>();
    return findBuffer(keyOf(bufferId));
}

void SoundBuffer::BufferStart(int32_t bufferId, bool onlyOnce) {
    // OnlyOnce plays a single pass; the default loops until BufferStop.
    if (auto buffer = lookUpQuietly(bufferId)) buffer->Play(onlyOnce ? 0 : ds::kPlayLooping);
}

void SoundBuffer::BufferStop(int32_t bufferId) {
    if (auto buffer = lookUpQuietly(bufferId)) buffer->Stop();
}

// A PlaySound buffer removed by the host also leaves the watch list.
void SoundBuffer::BufferRemove(int32_t bufferId) {
    // Before the engine starts there is nothing to remove. Afterwards the buffer is stopped before
    // it leaves the collection, and a replaced m_BufCol raises object-not-set from buffers().
    if (!started_) return;
    BufferStop(bufferId);
    const std::string key = keyOf(bufferId);
    buffers().remove(Variant(key));
    if (watch_ && watch_->watched().containsKey(key)) watch_->watched().remove(Variant(key));
}

void SoundBuffer::AddEffect(std::string effectName, std::string effectParameters) {
    effectNames_.add(Variant(std::move(effectName)));
    effectParameters_.add(Variant(std::move(effectParameters)));
}

// A tick runs from the host's message loop: a collection the host replaced with something else
// (or with nothing) ends the tick instead of raising an error into that loop.
void SoundBuffer::watchTick() {
    // Holds a reference to this object for the tick's length; the catch takes only Error, such as
    // object-not-set from buffers().
    Ref<SoundBuffer> keepAlive(this);
    try {
        removeFinishedBuffers();
    } catch (const Error&) {
    }
}

void SoundBuffer::removeFinishedBuffers() {
    KeyedCollection& watched = watch_->watched();
    // Each removal shifts the 1-based positions, so the scan restarts after one and ends when a
    // full pass removes nothing. Example: with B1 playing and B2 stopped, the first pass removes
    // B2, and the second passes over B1 and ends.
    bool removed = true;
    while (removed) {
        removed = false;
        for (size_t i = 1; i <= watched.count(); ++i) {
            const std::string key = watched.at(i).toString();
            auto buffer = findBuffer(key);
            if (buffer && (buffer->GetStatus() & ds::kStatusPlaying)) continue;
            // A buffer the host already removed from m_BufCol only leaves the watch list.
            if (buffer) buffers().remove(Variant(key));
            watched.remove(Variant(key));
            removed = true;
            break;
        }
    }
}

void SoundBuffer::stopAll() {
    Ref<Collection> collection = objectAs<Collection>(Variant(m_BufCol));
    if (!collection) return;
    for (const Variant& item : collection->items().items())
        if (auto buffer = objectAs<DirectSoundSecondaryBuffer8>(item)) buffer->Stop();
}

}  // namespace zorbel::playback
