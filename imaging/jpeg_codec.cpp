#include "imaging/jpeg_codec.hpp"

#include <turbojpeg.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/error.hpp"
#include "imaging/dib_section.hpp"
#include "imaging/imaging_messages.hpp"
#include "platform/gdi/bitmap.hpp"
#include "platform/gdi/jpeg_reader.hpp"
#include "platform/os/atomic_replace.hpp"
#include "platform/os/file_failure.hpp"
#include "platform/os/whole_file.hpp"

namespace zorbel::imaging {

namespace {

struct TjCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjCloser>;

struct TjBuffer {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    ~TjBuffer() { tjFree(data); }
};

// Files above this size are not JPEGs this library reads.
constexpr uint64_t kMaxJpegFileBytes = uint64_t{1} << 30;

[[noreturn]] void raiseJpegError(const std::string& text, int code) {
    throw Error(kJpegError, text + std::to_string(code), kJpegErrorSource);
}

// TurboJPEG has no numeric error codes beyond its error class; the number reported is that
// class plus one (1 warning, 2 fatal).
int lastErrorCode(void* handle) { return tjGetErrorCode(handle) + 1; }

// A picture of this size already has pixels the decoder can overwrite: every pixel is
// written, and the row padding is never touched. Reusing them spares mapping and clearing a
// fresh block on every load of same-sized files.
bool holdsPictureOfSize(const DIBSection& picture, int32_t width, int32_t height) {
    return picture.bits() && picture.Width() == width && picture.Height() == height;
}

bool warn(const char* text) {
    showMessage(text, MessageIcon::Warning);
    return false;
}

}  // namespace

bool loadJpeg(DIBSection& target, const std::string& fileName) {
    const os::WholeFile file = os::readWholeFile(fileName, kMaxJpegFileBytes);
    if (!file.read() || file.bytes.empty()) return warn("Failed to read JPG");
    gdi::JpegReader reader(file.bytes);
    // A size the library cannot hold is an unreadable file, refused before the target changes.
    if (!reader.readHeader() || !gdi::Bitmap::imageBytesFor(reader.width(), reader.height(), 24))
        return warn("Failed to read JPG");
    if (!holdsPictureOfSize(target, reader.width(), reader.height()) && !target.Create(reader.width(), reader.height()))
        return false;
    const std::ptrdiff_t pitch = target.BytesPerScanLine();
    uint8_t* topRow = target.bits() + pitch * (target.Height() - 1);
    if (!reader.readBgr(topRow, -pitch)) return warn("Cannot read Image Data from file.");
    return true;
}

namespace {

// The encoder of a thread and its output block, kept between saves: a fresh block for every
// picture costs a page fault for every page the compressed picture fills. The block grows to
// the largest picture saved; only the pages a result really used stay resident.
struct Encoder {
    TjHandle handle{tjInitCompress()};
    TjBuffer output;
    unsigned long capacity = 0;

    // Room for any result of this size, so the encoder never has to grow the block.
    bool reserve(unsigned long bound) {
        if (bound <= capacity) return true;
        if (bound > INT32_MAX) return false;
        unsigned char* fresh = tjAlloc(static_cast<int>(bound));
        if (!fresh) return false;
        tjFree(output.data);
        output.data = fresh;
        capacity = bound;
        return true;
    }
};

// Writing the encoded file is the codec's last step: a write that fails (a folder that does
// not exist, a full disk) is a codec failure numbered by the file error behind it. An
// existing file that may not be replaced (read-only, on a read-only mount, a folder) keeps
// the file error of its own, as the failed removal of the old file would raise.
void writeJpegFile(const std::string& fileName, std::string_view content) {
    try {
        os::replaceFile(fileName, content, {.keepStamps = true});
    } catch (const os::NotDurableError&) {
        throw;  // the new picture is in place; the error says so
    } catch (const Error& e) {
        std::error_code ec;
        const bool refusedReplacement = std::filesystem::exists(fileName, ec) &&
                                        (e.number() == err::kPathFileAccessError || e.number() == err::kPermissionDenied);
        if (refusedReplacement) throw;
        raiseJpegError("Failed to save to JPG ", e.number());
    }
}

Encoder& threadEncoder() {
    thread_local Encoder encoder;
    return encoder;
}

}  // namespace

bool saveJpeg(DIBSection& source, const std::string& fileName, int32_t quality) {
    Encoder& encoder = threadEncoder();
    if (!encoder.handle) raiseJpegError("Failed to initialise the IJL library: ", -1);
    if (!source.bits()) raiseJpegError("Failed to save to JPG ", -1);
    const unsigned long bound = tjBufSize(source.Width(), source.Height(), TJSAMP_420);
    if (bound == static_cast<unsigned long>(-1) || !encoder.reserve(bound))
        raiseJpegError("Failed to save to JPG ", -1);
    unsigned long size = encoder.capacity;
    if (tjCompress2(encoder.handle.get(), source.bits(), source.Width(), source.BytesPerScanLine(), source.Height(),
                    TJPF_BGR, &encoder.output.data, &size, TJSAMP_420, quality,
                    TJFLAG_BOTTOMUP | TJFLAG_NOREALLOC) != 0)
        raiseJpegError("Failed to save to JPG ", lastErrorCode(encoder.handle.get()));
    writeJpegFile(fileName, std::string_view(reinterpret_cast<const char*>(encoder.output.data), size));
    return true;
}

}  // namespace zorbel::imaging
