#pragma once
// Program files the build embeds into the library byte for byte: the remote-control library
// and the command-line MP3 encoder, each exactly as the build produced it.

#include <cstdint>
#include <span>

namespace zorbel::resources {

std::span<const uint8_t> embeddedRemoteControlLibrary();
std::span<const uint8_t> embeddedMp3Encoder();

}  // namespace zorbel::resources
