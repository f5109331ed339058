/*
 * Turns a regular sound file into a constant-bit-rate MP3 named after the source with ".mp3".
 * encodeFile opens the source, rejecting non-regular files, non-MPEG-1 sample rates and more than
 * two channels. It sets up LAME from the source's format and the options, then encodes the source
 * in blocks of 8192 frames read into one reused buffer, and flushes the encoder. The whole MP3 is
 * kept in memory and is only written, through os::replaceFile, after the source and encoder are
 * closed. Every failure reaches the caller as EncodeError.
 */
#include "apps/zorbel-mp3enc/encoder.hpp"

#include <lame/lame.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/os/atomic_replace.hpp"
#include "platform/os/unique_fd.hpp"

namespace zorbel::mp3enc {

namespace {

// Frames per read: the PCM buffer holds 8192 samples for mono and 16384 interleaved samples for
// stereo.
constexpr int kFramesPerRead = 8192;

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SndfileCloser>;

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LameEncoder = std::unique_ptr<lame_global_flags, LameCloser>;

// The three sample rates MPEG-1 defines; openSource refuses any other.
bool isMpeg1SampleRate(int rate) { return rate == 32000 || rate == 44100 || rate == 48000; }

// Only regular files are read: opening without blocking and checking first means a name that
// leads to a pipe or a device fails at once instead of waiting for a writer that never comes.
os::UniqueFd openRegularFile(const std::string& path) {
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) throw EncodeError(std::string("cannot open: ") + std::strerror(errno));
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) throw EncodeError("not a regular file");
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The descriptor outlives the sound file reading from it (members go in reverse order).
struct Source {
    os::UniqueFd fd;
    SoundFile file;
};

Source openSource(const std::string& path, SF_INFO& info) {
    info = {};
    Source source{openRegularFile(path), nullptr};
    // SF_FALSE tells libsndfile not to close the descriptor, so it stays owned by fd alone.
    source.file.reset(sf_open_fd(source.fd.get(), SFM_READ, &info, SF_FALSE));
    // sf_strerror with no file reports the error of the last failed open.
    if (!source.file) throw EncodeError(std::string("cannot read the sound file: ") + sf_strerror(nullptr));
    if (!isMpeg1SampleRate(info.samplerate))
        throw EncodeError("sample rate " + std::to_string(info.samplerate) +
                          " Hz is not an MPEG-1 rate (32000, 44100, 48000)");
    if (info.channels != 1 && info.channels != 2)
        throw EncodeError(std::to_string(info.channels) + " channels: only mono and stereo sources are encoded");
    return source;
}

LameEncoder makeEncoder(const SF_INFO& info, const Options& options) {
    LameEncoder lame(lame_init());
    if (!lame) throw EncodeError("the MP3 encoder cannot start");
    lame_set_num_channels(lame.get(), info.channels);
    lame_set_in_samplerate(lame.get(), info.samplerate);
    lame_set_out_samplerate(lame.get(), info.samplerate);
    // A stereo source with -MONO is mixed down by the encoder itself.
    lame_set_mode(lame.get(), options.mono || info.channels == 1 ? MONO : JOINT_STEREO);
    // With VBR off and a fixed bit rate every frame has the same size. A bit rate LAME does not
    // accept at this sample rate makes lame_init_params fail and is reported as EncodeError.
    lame_set_VBR(lame.get(), vbr_off);
    lame_set_brate(lame.get(), options.bitRate);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    lame_set_bWriteVbrTag(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        throw EncodeError("the MP3 encoder does not take " + std::to_string(options.bitRate) + " kbit/s at " +
                          std::to_string(info.samplerate) + " Hz");
    return lame;
}

// Worst case of LAME's output for a block of samples, as its documentation gives it.
size_t mp3BufferSize(size_t frames) { return frames + frames / 4 + 7200; }

void encodeBlock(lame_global_flags* lame, const std::vector<short>& pcm, int frames, int channels,
                 std::string& mp3) {
    std::vector<unsigned char> out(mp3BufferSize(static_cast<size_t>(frames)));
    // Stereo samples arrive interleaved as sf_readf_short delivers them; mono passes the same
    // buffer for both channels. The const_cast is needed only because the interleaved call takes a
    // non-const pointer.
    int size = channels == 2 ? lame_encode_buffer_interleaved(lame, const_cast<short*>(pcm.data()), frames,
                                                              out.data(), static_cast<int>(out.size()))
                             : lame_encode_buffer(lame, pcm.data(), pcm.data(), frames, out.data(),
                                                  static_cast<int>(out.size()));
    if (size < 0) throw EncodeError("the MP3 encoder failed (" + std::to_string(size) + ")");
    mp3.append(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(size));
}

std::string encodeStream(SNDFILE* source, const SF_INFO& info, lame_global_flags* lame) {
    std::string mp3;
    std::vector<short> pcm(static_cast<size_t>(kFramesPerRead) * static_cast<size_t>(info.channels));
    for (;;) {
        sf_count_t frames = sf_readf_short(source, pcm.data(), kFramesPerRead);
        // A count of zero ends the loop both at the end of the file and on a read error; sf_error
        // below tells the two apart.
        if (frames <= 0) break;
        encodeBlock(lame, pcm, static_cast<int>(frames), info.channels, mp3);
    }
    if (sf_error(source) != SF_ERR_NO_ERROR) throw EncodeError(std::string("reading failed: ") + sf_strerror(source));
    // The flush emits the encoder's last buffered frames; 7200 bytes is the room LAME's
    // documentation gives for it.
    std::vector<unsigned char> tail(7200);
    int size = lame_encode_flush(lame, tail.data(), static_cast<int>(tail.size()));
    if (size < 0) throw EncodeError("the MP3 encoder failed at the end (" + std::to_string(size) + ")");
    mp3.append(reinterpret_cast<const char*>(tail.data()), static_cast<size_t>(size));
    return mp3;
}

}  // namespace

// "dir/song.wav" gives "dir/song.mp3". In "dir.v2/song" the only dot lies before the file name, so
// the result is "dir.v2/song.mp3". In "song." the dot ends the text, so it is not an extension and
// the result is "song..mp3".
std::string outputNameFor(std::string_view source) {
    size_t nameStart = source.rfind('/');
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    size_t dot = source.rfind('.');
    bool hasExtension = dot != std::string_view::npos && dot >= nameStart && dot + 1 < source.size();
    return std::string(hasExtension ? source.substr(0, dot) : source) + ".mp3";
}

std::string encodeFile(const Options& options) {
    SF_INFO info;
    std::string mp3;
    {
        Source source = openSource(options.source, info);
        LameEncoder lame = makeEncoder(info, options);
        mp3 = encodeStream(source.file.get(), info, lame.get());
    }
    std::string output = outputNameFor(options.source);
    try {
        os::replaceFile(output, mp3);
    } catch (const Error& error) {
        throw EncodeError(std::string("cannot write ") + error.what());
    }
    return output;
}

}  // namespace zorbel::mp3enc
