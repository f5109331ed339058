// ToolsC's sound and media control helpers: error texts, typed command strings, the simple
// sound player and the wave header.

#include "frame/error.hpp"
#include "frame/text.hpp"
#include "platform/mci/error_text.hpp"
#include "platform/mci/errors.hpp"
#include "platform/mci/reply_buffer.hpp"
#include "platform/mci/simple_sound.hpp"
#include "platform/mci/wave_header.hpp"
#include "tools/tools_c.hpp"

namespace zorbel::tools {

// Forwards the code unchanged to mci::mciErrorText; the int16_t parameter limits callers to codes
// from -32768 to 32767.
std::string ToolsC::GetMCIErrorDesc(int16_t errorCode) { return mci::mciErrorText(errorCode); }

// Sends the command and collects any reply in one call; the result is always a display string,
// never the raw error number, except for codes too large for a 16-bit value.
std::string ToolsC::MCIPromptSendString(std::string MCIString) {
    mci::ErrorNumber error = mci::kOk;
    const std::string reply = mci::sendWithReplyBuffer(MCIString, error);
    if (error != mci::kOk) {
        // Codes above 32767 fall outside the int16_t range that GetMCIErrorDesc accepts, so they
        // raise an overflow error instead of producing a message text.
        if (error > 32767) throw Error::runtime(err::kOverflow);
        return "Fehler: " + mci::mciErrorText(static_cast<int32_t>(error));
    }
    // A reply of only whitespace counts as no reply; otherwise the untrimmed reply is wrapped, so
    // "1" becomes "OK. (1)".
    if (text::trim(reply).empty()) return "OK.";
    return "OK. (" + reply + ")";
}

void ToolsC::PlaySound(std::string File, bool InBackground, bool PlayLoop) {
    // A blank or whitespace-only file name plays nothing and returns without an error.
    if (text::trim(File).empty()) return;
    // The flags start from kSoundSync and each option is ORed onto it, so with both options true
    // the call gets kSoundSync | kSoundAsync | kSoundLoop.
    uint32_t flags = mci::kSoundSync;
    if (InBackground) flags |= mci::kSoundAsync;
    if (PlayLoop) flags |= mci::kSoundLoop;
    mci::playSimpleSound(File, flags);
}

// Returns false, leaving InfoStruct untouched, only when no header could be read; otherwise it
// copies every field and returns the isRiffWave check, so the struct can be filled even when false
// comes back.
bool ToolsC::GetWaveInfo(std::string Filename, WAVInfo& InfoStruct) {
    const std::optional<mci::WaveHeader> header = mci::readWaveHeader(Filename);
    if (!header) return false;
    InfoStruct.Riff_Format = header->riffMarker;
    InfoStruct.chunk_size = header->riffSize;
    InfoStruct.ChunkID = header->formType;
    InfoStruct.fmt = header->firstChunk;
    InfoStruct.Wave_Format = header->formatTag;
    InfoStruct.Channels = header->channels;
    InfoStruct.SamplesPerSecond = header->sampleRate;
    InfoStruct.AverageBytesPerSecond = header->byteRate;
    InfoStruct.BlockAlign = header->blockAlign;
    return mci::isRiffWave(*header);
}

}  // namespace zorbel::tools
