#pragma once
// PCX pictures of 8 bits per pixel: one plane with the 256-colour palette trailer, or three
// planes (red, green, blue) of 24-bit colour, run-length coded. Decoded into a bitmap of the
// graphics layer.
//
// Run-length coding: a byte below 0xC0 is one data byte; a byte of 0xC0 or more carries a
// count in its low 6 bits and repeats the byte after it that many times.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "platform/gdi/bitmap.hpp"

namespace zorbel::tools {

inline constexpr size_t kPcxHeaderBytes = 128;
inline constexpr size_t kPcxPaletteTrailerBytes = 769;  // marker 12, then 256 x red, green, blue

enum class PcxStatus {
    Decoded,
    Unsupported,  // not 8 bits per pixel in 1 or 3 planes, or a size the pixels cannot have
    NoPalette,    // a 256-colour picture without its palette trailer
    Overrun,      // the coded data runs past what the picture holds (256 colours: or ends early)
    Truncated,    // far too little coded data for the picture's size: refused before allocating
};

struct PcxResult {
    PcxStatus status = PcxStatus::Unsupported;
    // 256 colours: an 8-bit bitmap as wide as a scan line, with the palette as its colour
    // table. 24 bits: a 32-bit bitmap of the picture's width.
    std::shared_ptr<gdi::Bitmap> bitmap;
};

PcxResult decodePcx(std::span<const uint8_t> file);

// Decodes a file as it reads it. readFailed is set when the file could not be opened or read
// (the result is then Unsupported).
PcxResult readPcxFile(const std::filesystem::path& path, bool& readFailed);

}  // namespace zorbel::tools
