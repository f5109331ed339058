// MediaFile: the end of the media (from the player control's end-of-stream report or from the
// end-poll timer), the appended silence before EndOfMedia, playback errors and the user's
// click. Each handler keeps the object alive while host handlers run, so a host that drops its
// last reference inside an event does not pull the object away under the running member.

#include <algorithm>
#include <chrono>

#include "playback/media_file.hpp"
#include "platform/window/pump.hpp"

namespace zorbel::playback {
namespace {

using Clock = std::chrono::steady_clock;

// The silence wait sleeps on the queue at most this long between its checks of the clock.
constexpr auto kSilenceSlice = std::chrono::milliseconds(20);

}  // namespace

void MediaFile::pollForEnd() {
    if (PlayState() == static_cast<int32_t>(media::PlayState::Playing)) return;
    // Off before the handling: a host that plays another file from inside EndOfMedia turns it
    // on again, and that must stick.
    timer_->disable();
    onEndOfMedia();
}

void MediaFile::playerEnded() { onEndOfMedia(); }

void MediaFile::onEndOfMedia() {
    // An end reported while the silence of an earlier one is still running is the same end.
    if (endingMedia_) return;
    const Ref<MediaFile> keepAlive(this);
    if (silenceMilliseconds_ > 0 && !waitSilence()) return;
    raiseEvent(kEndOfMedia);
    // A host that closed the file inside its handler keeps it closed.
    if (state_ != kClosed) state_ = kOpen;
    if (AutoCloseForm) CloseFile();
}

bool MediaFile::waitSilence() {
    endingMedia_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{endingMedia_};
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(silenceMilliseconds_);
    for (;;) {
        if (state_ != kPlaying) return false;  // stopped, closed or cancelled meanwhile
        const Clock::time_point now = Clock::now();
        if (now >= end) return true;
        const auto slice = std::min<Clock::duration>(end - now, kSilenceSlice);
        window::runUntil([this] { return state_ != kPlaying; }, std::chrono::ceil<std::chrono::milliseconds>(slice));
    }
}

void MediaFile::playerClicked() {
    if (ClickToTerminate) onUserCancel();
}

void MediaFile::onUserCancel() {
    const Ref<MediaFile> keepAlive(this);
    raiseEvent(kUserCanceled);
    CloseFile();
}

void MediaFile::playerFailed() {
    const Ref<MediaFile> keepAlive(this);
    if (!playerWindow_) return;
    const media::PlayerError error = playerWindow_->control().lastError();
    LastErrorCode = error.number;
    LastErrorDesc = error.text;
    LastErrorText = mediaErrorText(MediaFailure::Playback, fileName_, error.text, error.number);
    raiseEvent(kMediaError);
}

}  // namespace zorbel::playback
