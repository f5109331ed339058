#include "resources/embedded_programs.hpp"

// The build copies each program next to this file's object and names the copy in a compile
// definition; the assembler includes the copy's bytes unchanged between two symbols. The object
// depends on the copies, so a rebuild of either program embeds it again. The copies' digests
// are part of this source, so a compiler cache never hands back an object with old bytes.
#include ZORBEL_EMBEDDED_BRAXTEL_DIGEST_HEADER
#include ZORBEL_EMBEDDED_MP3ENC_DIGEST_HEADER

static_assert(sizeof(ZORBEL_EMBEDDED_BRAXTEL_DIGEST) == 65, "SHA-256 digest of the remote-control library");
static_assert(sizeof(ZORBEL_EMBEDDED_MP3ENC_DIGEST) == 65, "SHA-256 digest of the MP3 encoder");
#define ZORBEL_EMBED_FILE(symbol, path)                   \
    asm(".pushsection .rodata." #symbol ",\"a\"\n"        \
        ".balign 16\n"                                     \
        ".globl " #symbol "_begin\n"                       \
        ".hidden " #symbol "_begin\n"                      \
        #symbol "_begin:\n"                                \
        ".incbin \"" path "\"\n"                           \
        ".globl " #symbol "_end\n"                         \
        ".hidden " #symbol "_end\n"                        \
        #symbol "_end:\n"                                  \
        ".byte 0\n"                                        \
        ".popsection\n")

ZORBEL_EMBED_FILE(zorbel_embedded_braxtel, ZORBEL_EMBEDDED_BRAXTEL);
ZORBEL_EMBED_FILE(zorbel_embedded_mp3enc, ZORBEL_EMBEDDED_MP3ENC);

extern "C" {
extern const uint8_t zorbel_embedded_braxtel_begin[];
extern const uint8_t zorbel_embedded_braxtel_end[];
extern const uint8_t zorbel_embedded_mp3enc_begin[];
extern const uint8_t zorbel_embedded_mp3enc_end[];
}

namespace zorbel::resources {

std::span<const uint8_t> embeddedRemoteControlLibrary() {
    return {zorbel_embedded_braxtel_begin, zorbel_embedded_braxtel_end};
}

std::span<const uint8_t> embeddedMp3Encoder() { return {zorbel_embedded_mp3enc_begin, zorbel_embedded_mp3enc_end}; }

}  // namespace zorbel::resources
