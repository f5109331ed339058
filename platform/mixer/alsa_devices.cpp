// The machine's ALSA mixers: each card's simple mixer elements, mapped by alsa_mapping.hpp,
// with values read from and written to the card as the service asks for them.

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <map>
#include <memory>

#include "platform/mixer/alsa_mapping.hpp"
#include "platform/mixer/device_list.hpp"

namespace zorbel::mixerapi {

namespace {

// Lets the handle close the ALSA mixer on every return path, including the failures in
// openCardMixer.
struct MixerCloser {
    void operator()(snd_mixer_t* mixer) const { snd_mixer_close(mixer); }
};
using AlsaMixerHandle = std::unique_ptr<snd_mixer_t, MixerCloser>;

// Only front left and right are addressed. In refresh, a third or later channel reads as front
// right.
constexpr snd_mixer_selem_channel_id_t kChannels[] = {SND_MIXER_SCHN_FRONT_LEFT, SND_MIXER_SCHN_FRONT_RIGHT};

// Opens the card's mixer as "hw:N" and loads its simple elements. Any failing step returns null,
// and the handle closes what was opened.
AlsaMixerHandle openCardMixer(int card) {
    snd_mixer_t* raw = nullptr;
    if (snd_mixer_open(&raw, 0) < 0) return nullptr;
    AlsaMixerHandle mixer(raw);
    const std::string name = "hw:" + std::to_string(card);
    if (snd_mixer_attach(raw, name.c_str()) < 0 || snd_mixer_selem_register(raw, nullptr, nullptr) < 0 ||
        snd_mixer_load(raw) < 0)
        return nullptr;
    return mixer;
}

// Anything not mono counts as two channels, matching the model's left and right.
uint32_t channelCount(snd_mixer_elem_t* elem, bool playback) {
    const bool mono = playback ? snd_mixer_selem_is_playback_mono(elem) : snd_mixer_selem_is_capture_mono(elem);
    return mono ? 1 : 2;
}

// Copies one element's name, index, per-side volume and switch flags, channel counts and volume
// ranges. The channel count and range are read only for a side that has a volume or switch.
AlsaElement describe(snd_mixer_elem_t* elem) {
    AlsaElement e;
    e.name = snd_mixer_selem_get_name(elem);
    e.index = snd_mixer_selem_get_index(elem);
    e.playback.hasVolume = snd_mixer_selem_has_playback_volume(elem);
    e.playback.hasSwitch = snd_mixer_selem_has_playback_switch(elem);
    if (e.playback.hasVolume || e.playback.hasSwitch) e.playback.channels = channelCount(elem, true);
    if (e.playback.hasVolume) snd_mixer_selem_get_playback_volume_range(elem, &e.playback.minimum, &e.playback.maximum);
    e.capture.hasVolume = snd_mixer_selem_has_capture_volume(elem);
    e.capture.hasSwitch = snd_mixer_selem_has_capture_switch(elem);
    if (e.capture.hasVolume || e.capture.hasSwitch) e.capture.channels = channelCount(elem, false);
    if (e.capture.hasVolume) snd_mixer_selem_get_capture_volume_range(elem, &e.capture.minimum, &e.capture.maximum);
    if (snd_mixer_selem_is_enumerated(elem)) {
        e.captureEnum = snd_mixer_selem_is_enum_capture(elem);
        const int items = snd_mixer_selem_get_enum_items(elem);
        for (int i = 0; i < items; ++i) {
            char name[64] = {};
            // Names longer than the 64-byte buffer are cut. A failing item ends the list there and
            // keeps the items read so far.
            if (snd_mixer_selem_get_enum_item_name(elem, static_cast<unsigned>(i), sizeof name, name) < 0) break;
            e.enumItems.emplace_back(name);
        }
    }
    return e;
}

// Serves one card. Each control id maps through bindings_ to an index shared by elements_ and
// descriptions_, which were filled in the same order. The handle stays owned here because the
// element pointers belong to it.
class AlsaMixer final : public MixerDevice {
public:
    AlsaMixer(AlsaMapping mapping, AlsaMixerHandle handle, std::vector<snd_mixer_elem_t*> elements,
              std::vector<AlsaElement> descriptions)
        : MixerDevice(std::move(mapping.model)),
          bindings_(std::move(mapping.bindings)),
          handle_(std::move(handle)),
          elements_(std::move(elements)),
          descriptions_(std::move(descriptions)) {}

    void refresh(ControlModel& control) override {
        auto it = bindings_.find(control.record.dwControlID);
        if (it == bindings_.end()) return;
        // Processes pending ALSA events first, so values changed elsewhere are read fresh.
        snd_mixer_handle_events(handle_.get());
        snd_mixer_elem_t* elem = elements_[it->second.element];
        const AlsaElement& e = descriptions_[it->second.element];
        std::vector<int32_t> values;
        const uint64_t channels = control.values.channels();
        for (uint64_t c = 0; c < channels; ++c) {
            const snd_mixer_selem_channel_id_t channel = kChannels[c < 2 ? c : 1];
            long v = 0;
            int on = 1;
            switch (it->second.kind) {
                case AlsaControlKind::PlaybackVolume:
                    snd_mixer_selem_get_playback_volume(elem, channel, &v);
                    values.push_back(mixerVolumeOf(v, e.playback.minimum, e.playback.maximum));
                    break;
                case AlsaControlKind::CaptureVolume:
                    snd_mixer_selem_get_capture_volume(elem, channel, &v);
                    values.push_back(mixerVolumeOf(v, e.capture.minimum, e.capture.maximum));
                    break;
                case AlsaControlKind::PlaybackSwitch:
                    snd_mixer_selem_get_playback_switch(elem, channel, &on);
                    // An ALSA switch that is on lets sound through, which the mute control shows
                    // as 0.
                    values.push_back(on ? 0 : 1);
                    break;
                case AlsaControlKind::CaptureSwitch:
                    snd_mixer_selem_get_capture_switch(elem, channel, &on);
                    values.push_back(on ? 0 : 1);
                    break;
                case AlsaControlKind::CaptureSource: {
                    unsigned item = 0;
                    snd_mixer_selem_get_enum_item(elem, SND_MIXER_SCHN_MONO, &item);
                    // The selected item comes from the mono channel and is written as a 1 among
                    // zeros, repeated for each channel: item 2 of 4 gives 0,0,1,0.
                    for (uint64_t i = 0; i < control.values.items(); ++i) values.push_back(i == item ? 1 : 0);
                    break;
                }
            }
        }
        control.values.setEach(values);
    }

    void changed(ControlModel& control) override {
        auto it = bindings_.find(control.record.dwControlID);
        if (it == bindings_.end()) return;
        snd_mixer_elem_t* elem = elements_[it->second.element];
        const AlsaElement& e = descriptions_[it->second.element];
        const uint64_t channels = control.values.channels();
        // Only the first two channels are written, matching kChannels.
        for (uint64_t c = 0; c < channels && c < 2; ++c) {
            const int32_t value = control.values.at(c, 0);
            const snd_mixer_selem_channel_id_t channel = kChannels[c];
            // A one-channel control sets every channel of the element at once.
            const bool everyChannel = channels == 1;
            switch (it->second.kind) {
                case AlsaControlKind::PlaybackVolume:
                    if (everyChannel) snd_mixer_selem_set_playback_volume_all(elem, alsaVolumeOf(value, e.playback.minimum, e.playback.maximum));
                    else snd_mixer_selem_set_playback_volume(elem, channel, alsaVolumeOf(value, e.playback.minimum, e.playback.maximum));
                    break;
                case AlsaControlKind::CaptureVolume:
                    if (everyChannel) snd_mixer_selem_set_capture_volume_all(elem, alsaVolumeOf(value, e.capture.minimum, e.capture.maximum));
                    else snd_mixer_selem_set_capture_volume(elem, channel, alsaVolumeOf(value, e.capture.minimum, e.capture.maximum));
                    break;
                // Mute value 0 turns the switch on, and each switch write sets every channel of
                // the element.
                case AlsaControlKind::PlaybackSwitch: snd_mixer_selem_set_playback_switch_all(elem, value == 0); break;
                case AlsaControlKind::CaptureSwitch: snd_mixer_selem_set_capture_switch_all(elem, value == 0); break;
                case AlsaControlKind::CaptureSource:
                    for (uint64_t i = 0; i < control.values.items(); ++i) {
                        // The first item with a nonzero value is selected. When none is set, the
                        // card keeps its current item.
                        if (control.values.at(0, i) != 0) {
                            snd_mixer_selem_set_enum_item(elem, SND_MIXER_SCHN_MONO, static_cast<unsigned>(i));
                            break;
                        }
                    }
                    break;
            }
        }
    }

private:
    std::map<uint32_t, AlsaBinding> bindings_;
    AlsaMixerHandle handle_;
    std::vector<snd_mixer_elem_t*> elements_;
    std::vector<AlsaElement> descriptions_;
};

// Builds the model from the card's active elements only. elements and description.elements are
// filled side by side, so their indices match the bindings.
std::shared_ptr<MixerDevice> cardMixer(int card) {
    AlsaMixerHandle handle = openCardMixer(card);
    if (!handle) return nullptr;
    AlsaCard description;
    char* name = nullptr;
    // snd_card_get_name allocates the string, so it is freed once copied. Without a name, the
    // description keeps its name as it was.
    if (snd_card_get_name(card, &name) == 0 && name) {
        description.name = name;
        free(name);
    }
    std::vector<snd_mixer_elem_t*> elements;
    for (snd_mixer_elem_t* elem = snd_mixer_first_elem(handle.get()); elem; elem = snd_mixer_elem_next(elem)) {
        if (!snd_mixer_selem_is_active(elem)) continue;
        elements.push_back(elem);
        description.elements.push_back(describe(elem));
    }
    AlsaMapping mapping = mapAlsaCard(description);
    return std::make_shared<AlsaMixer>(std::move(mapping), std::move(handle), std::move(elements),
                                       std::move(description.elements));
}

}  // namespace

std::vector<std::shared_ptr<MixerDevice>> alsaMixers() {
    std::vector<std::shared_ptr<MixerDevice>> mixers;
    int card = -1;
    // snd_card_next moves from -1 to the first card and sets -1 after the last. Cards whose mixer
    // cannot be opened are left out.
    while (snd_card_next(&card) == 0 && card >= 0) {
        if (auto mixer = cardMixer(card)) mixers.push_back(std::move(mixer));
    }
    return mixers;
}

}  // namespace zorbel::mixerapi
