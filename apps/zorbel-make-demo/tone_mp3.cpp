/*
 * Encodes a mono sine tone to MP3 with LAME in one pass. It configures the encoder, synthesises
 * all samples at amplitude 8000 into one buffer and encodes them. It then flushes the encoder's
 * remaining frames into the same output buffer and trims that buffer to the bytes produced. The
 * encoder handle is closed by its deleter on every path, including the thrown errors.
 */
#include "apps/zorbel-make-demo/tone_mp3.hpp"

#include <lame/lame.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace zorbel::demo {

namespace {

constexpr int kSampleRate = 44100;

struct LameDeleter {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

}  // namespace

std::vector<unsigned char> encodeToneMp3(double frequency, double seconds) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(lame.get(), kSampleRate);
    lame_set_out_samplerate(lame.get(), kSampleRate);
    lame_set_num_channels(lame.get(), 1);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), 64);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0) throw std::runtime_error("lame_init_params failed");

    std::vector<short> pcm(static_cast<size_t>(kSampleRate * seconds));
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<short>(8000 * std::sin(2 * M_PI * frequency * static_cast<double>(i) / kSampleRate));
    // LAME's worst-case output size is 1.25 times the sample count plus 7200 bytes. For 2 s that
    // is 88200 * 5 / 4 + 7200 = 117450 bytes.
    std::vector<unsigned char> mp3(pcm.size() * 5 / 4 + 7200);
    int size = lame_encode_buffer(lame.get(), pcm.data(), pcm.data(), static_cast<int>(pcm.size()), mp3.data(),
                                  static_cast<int>(mp3.size()));
    if (size < 0) throw std::runtime_error("lame_encode_buffer failed");
    // The flush writes after the bytes already encoded, into the room left in the same buffer.
    int tail = lame_encode_flush(lame.get(), mp3.data() + size, static_cast<int>(mp3.size()) - size);
    if (tail < 0) throw std::runtime_error("lame_encode_flush failed");
    mp3.resize(static_cast<size_t>(size + tail));
    return mp3;
}

}  // namespace zorbel::demo
