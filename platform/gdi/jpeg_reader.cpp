#include "platform/gdi/jpeg_reader.hpp"

// The decoder reports fatal errors through error_exit, which must not return: it jumps back
// to the setjmp of the member that called the decoder. Those members hold no object with a
// destructor between the setjmp and the decoder calls, and every buffer the decoding needs
// comes from the decoder's own pools, released by jpeg_destroy_decompress.

#include <csetjmp>
#include <cstdio>  // jpeglib.h needs FILE

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>

namespace zorbel::gdi {

namespace {

// Junk before the start-of-image marker is skipped only within this many leading bytes.
constexpr size_t kMaxLeadingJunk = 64 * 1024;
// The decoder's working memory (coefficient buffers of progressive files) stays below this.
constexpr long kMaxDecoderMemory = 1L << 30;
// A progressive file of more scans than this is hostile: each scan re-reads the whole image.
constexpr int kMaxScans = 1000;

struct ErrorHandler {
    jpeg_error_mgr manager;  // first: the decoder sees only this part
    std::jmp_buf jump;
    bool dataEndedEarly = false;
};

[[noreturn]] void jumpOut(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorHandler*>(info->err)->jump, 1); }

// Warnings are counted, not printed; a file that ends inside its image data is remembered.
void noteMessage(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    auto* handler = reinterpret_cast<ErrorHandler*>(info->err);
    if (handler->manager.msg_code == JWRN_JPEG_EOF) handler->dataEndedEarly = true;
    ++handler->manager.num_warnings;
}

void limitScans(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kMaxScans) jumpOut(info);
}

std::span<const uint8_t> fromStartOfImage(std::span<const uint8_t> bytes) {
    const size_t searched = std::min(bytes.size(), kMaxLeadingJunk);
    for (size_t i = 0; i + 2 < searched; ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xD8 && bytes[i + 2] == 0xFF) return bytes.subspan(i);
    return bytes;
}

uint8_t scaled(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// Ink amounts to light: each colour is what its ink and the black ink leave of the white paper.
// Inverted files store 255 minus the ink.
void inksToBgr(const uint8_t* inks, uint8_t* bgr, uint32_t width, bool inverted) {
    const unsigned flip = inverted ? 0 : 255;
    for (uint32_t x = 0; x < width; ++x, inks += 4, bgr += 3) {
        const unsigned cyan = inks[0] ^ flip, magenta = inks[1] ^ flip, yellow = inks[2] ^ flip, black = inks[3] ^ flip;
        bgr[0] = scaled(yellow, black);
        bgr[1] = scaled(magenta, black);
        bgr[2] = scaled(cyan, black);
    }
}

}  // namespace

struct JpegReader::State {
    jpeg_decompress_struct info{};
    ErrorHandler errors{};
    jpeg_progress_mgr progress{};
    std::span<const uint8_t> bytes;
    bool created = false;
    bool headerRead = false;
};

JpegReader::JpegReader(std::span<const uint8_t> bytes) : state_(std::make_unique<State>()) {
    state_->bytes = fromStartOfImage(bytes);
}

JpegReader::~JpegReader() {
    if (state_->created) jpeg_destroy_decompress(&state_->info);
}

int32_t JpegReader::width() const { return state_->headerRead ? static_cast<int32_t>(state_->info.image_width) : 0; }

int32_t JpegReader::height() const {
    return state_->headerRead ? static_cast<int32_t>(state_->info.image_height) : 0;
}

bool JpegReader::readHeader() {
    State& s = *state_;
    if (s.created || s.bytes.size() < 4 || s.bytes.size() > 0xFFFFFFFFu) return false;
    s.info.err = jpeg_std_error(&s.errors.manager);
    s.errors.manager.error_exit = jumpOut;
    s.errors.manager.emit_message = noteMessage;
    s.created = true;  // destroying a half-made decoder is safe
    if (setjmp(s.errors.jump)) return false;
    jpeg_create_decompress(&s.info);
    s.info.mem->max_memory_to_use = kMaxDecoderMemory;
    s.progress.progress_monitor = limitScans;
    s.info.progress = &s.progress;
    jpeg_mem_src(&s.info, s.bytes.data(), static_cast<unsigned long>(s.bytes.size()));
    if (jpeg_read_header(&s.info, TRUE) != JPEG_HEADER_OK) return false;
    s.headerRead = s.info.image_width > 0 && s.info.image_height > 0;
    return s.headerRead;
}

bool JpegReader::readBgr(uint8_t* topRow, std::ptrdiff_t rowStep) {
    State& s = *state_;
    if (!s.headerRead) return false;
    s.headerRead = false;  // one decoding per reader
    const bool inks = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    s.info.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGR;
    if (setjmp(s.errors.jump)) return false;
    jpeg_start_decompress(&s.info);
    const JDIMENSION width = s.info.output_width, height = s.info.output_height;
    // All row addresses at once, so the decoder writes straight into the picture.
    auto** rows = static_cast<JSAMPROW*>(
        (*s.info.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&s.info), JPOOL_IMAGE, sizeof(JSAMPROW) * height));
    for (JDIMENSION y = 0; y < height; ++y) rows[y] = topRow + rowStep * static_cast<std::ptrdiff_t>(y);
    if (inks) {
        JSAMPARRAY inkRow =
            (*s.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.info), JPOOL_IMAGE, width * 4, 1);
        const bool inverted = s.info.saw_Adobe_marker;
        while (s.info.output_scanline < height) {
            JSAMPROW target = rows[s.info.output_scanline];
            if (jpeg_read_scanlines(&s.info, inkRow, 1) != 1) break;
            inksToBgr(inkRow[0], target, width, inverted);
        }
    } else {
        while (s.info.output_scanline < height)
            if (jpeg_read_scanlines(&s.info, rows + s.info.output_scanline, height - s.info.output_scanline) == 0)
                break;
    }
    const bool complete = s.info.output_scanline == height && !s.errors.dataEndedEarly;
    jpeg_abort_decompress(&s.info);
    return complete;
}

}  // namespace zorbel::gdi
