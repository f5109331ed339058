#pragma once
// SoundBuffer: sound files played through the simple sound routine of ToolsC or as mixed sound
// buffers, several at once, with volume, frequency, pan and the classic effects. Buffers are
// numbered and kept in m_BufCol under "B" + number; PlaySound buffers play once and the watch
// window removes them when they finished. The engine starts with the first buffer made.
//
// Failures of buffer creation are results (-2 no device, -3 the file, -4 the effects) with the
// classic error number in LastDSError. Focus: every buffer is heard whatever window has the
// focus (there is no focus to lose here); the focus flags are still requested as documented and
// shown by the buffer's GetCaps.

#include <cstdint>
#include <memory>
#include <string>

#include "frame/keyed_collection.hpp"
#include "frame/object.hpp"
#include "platform/audio/effect_params.hpp"

namespace zorbel::playback {

class BufferWatch;
class DirectSoundSecondaryBuffer8;

enum SoundDriverTypeConstants : int32_t {
    sdrvAuto = 0, sdrvWinMM = 1, sdrvMCI = 2, sdrvACM = 3, sdrvDirectSound = 4, sdrvMediaPlayer = 5
};
enum SoundChannelConstants : int32_t { chnMono = 1, chnStereo = 2 };
enum SampleRateConstants : int32_t { smp8kHz = 8000, smp11kHz = 11025, smp22kHz = 22050, smp44kHz = 44100 };
enum SoundBitRate : int32_t { rate8Bit = 8, rate16Bit = 16 };

const EnumInfo& soundDriverTypeInfo();
const EnumInfo& soundChannelInfo();
const EnumInfo& sampleRateInfo();
const EnumInfo& soundBitRateInfo();

class SoundBuffer final : public Dispatchable<SoundBuffer> {
public:
    static const ClassInfo& typeInfo();

    SoundBuffer();
    ~SoundBuffer() override;

    int32_t PlaySound(std::string source, int32_t driver, int32_t volume, int32_t frequency, int32_t pan,
                      bool background, std::string deviceId);
    int32_t AddBuffer(std::string source, int32_t driver, int32_t volume, int32_t frequency, int32_t pan,
                      std::string deviceId);
    void BufferStart(int32_t bufferId, bool onlyOnce);
    void BufferStop(int32_t bufferId);
    void BufferRemove(int32_t bufferId);
    void AddEffect(std::string effectName, std::string effectParameters);
    std::string Device() const { return device_; }
    void setDevice(std::string device);

    int32_t hwnd = 0;
    int32_t Channels = 0;
    int32_t sampleRate = 0;
    int32_t BitRate = 0;
    ObjectRef m_BufCol;
    int32_t LastDSError = 0;
    bool StickyMode = false;

    // The watch timer's work: removes the PlaySound buffers that stopped playing.
    void watchTick();

private:
    bool startDirectSound(const std::string& deviceId);
    int32_t createBuffer(const std::string& source, int32_t volume, int32_t frequency, int32_t pan,
                         const std::string& deviceId, bool keep);
    int32_t requestedFlags(int32_t volume, int32_t frequency, int32_t pan) const;
    int32_t applyEffects(DirectSoundSecondaryBuffer8& buffer);
    KeyedCollection& buffers();
    Ref<DirectSoundSecondaryBuffer8> findBuffer(const std::string& key);
    Ref<DirectSoundSecondaryBuffer8> lookUpQuietly(int32_t bufferId);
    void stopAll();
    void removeFinishedBuffers();

    std::string device_;
    bool deviceSet_ = false;
    bool started_ = false;
    std::unique_ptr<BufferWatch> watch_;
    KeyedCollection effectNames_;
    KeyedCollection effectParameters_;
};

}  // namespace zorbel::playback
