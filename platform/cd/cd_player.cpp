/*
 * Plays one CdDrive's disc through an audio stream whose render callback pulls samples from a
 * shared PlayCursor. Each public call first runs followDisc(), which compares the drive's current
 * disc with the last one seen and, on a change, drops the stream and moves the cursor to the new
 * disc's start, so door and disc changes are noticed only when the player is next used. The
 * cursor, mute flag, line gain and ramp reach the callback through shared_ptr copies, so the
 * engine thread never touches the player itself. Addresses are sectors; frameOf multiplies by
 * kSampleFramesPerSector to get the cursor's sample frames.
 */
#include "platform/cd/cd_player.hpp"

#include "platform/audio/engine.hpp"
#include "platform/audio/stream.hpp"
#include "platform/mixer/software_mixer.hpp"

namespace zorbel::cd {
namespace {

uint64_t frameOf(uint32_t address) { return uint64_t{address} * kSampleFramesPerSector; }

}  // namespace

const char* modeText(CdMode mode) {
    switch (mode) {
        case CdMode::NotReady: return "not ready";
        case CdMode::Open: return "open";
        case CdMode::Stopped: return "stopped";
        case CdMode::Playing: return "playing";
        case CdMode::Paused: return "paused";
    }
    return "not ready";
}

CdPlayer::CdPlayer(std::shared_ptr<CdDrive> drive) : drive_(std::move(drive)) {}

CdPlayer::~CdPlayer() {
    // The handler is cleared before the stream goes, so it cannot run while the player is being
    // destroyed.
    cursor_->onEnded(nullptr);
    dropStream();
}

bool CdPlayer::followDisc() {
    std::shared_ptr<Disc> now = drive_->disc();
    if (now != disc_) {
        dropStream();
        disc_ = std::move(now);
        // Without a disc the cursor is reset to an empty range at 0.
        const uint64_t start = disc_ ? frameOf(disc_->toc().start()) : 0;
        cursor_->reset(disc_, start, start);
    }
    return disc_ != nullptr;
}

void CdPlayer::dropStream() {
    // Stopped before the reset so the engine stops asking this stream for sound.
    if (stream_) stream_->stop();
    stream_.reset();
    // paused_ describes only the current stream, so it goes with it.
    paused_ = false;
}

const Toc* CdPlayer::toc() { return followDisc() ? &disc_->toc() : nullptr; }

CdMode CdPlayer::mode() {
    if (drive_->doorOpen()) {
        followDisc();
        return CdMode::Open;
    }
    if (!followDisc()) return CdMode::NotReady;
    if (!stream_) return CdMode::Stopped;
    if (paused_) return CdMode::Paused;
    // Playing until the last sound of the range has been heard, not merely handed over.
    return stream_->playing() ? CdMode::Playing : CdMode::Stopped;
}

uint32_t CdPlayer::position() {
    followDisc();
    // A frame within a sector rounds down to that sector.
    return static_cast<uint32_t>(cursor_->frame() / kSampleFramesPerSector);
}

CdResult CdPlayer::play(std::optional<uint32_t> from, std::optional<uint32_t> to) {
    if (!followDisc()) return CdResult::NotReady;
    const Toc& toc = disc_->toc();
    const uint32_t start = from.value_or(position());
    const uint32_t end = to.value_or(toc.leadOut);
    // start equal to the lead-out is accepted only with end also at the lead-out, an empty range;
    // any end before start is rejected.
    if (start < toc.start() || start > toc.leadOut || end > toc.leadOut || end < start) return CdResult::OutOfRange;
    dropStream();
    cursor_->reset(disc_, frameOf(start), frameOf(end));
    // CD tracks play on the software mixer's "CD Audio" line: its volume and mute scale them.
    auto lineGain = mixerapi::sourceLineGain(mixerapi::SourceLine::CD);
    auto ramp = std::make_shared<audio::GainRamp>(lineGain->get());
    // Local copies keep the callback's references alive however long the stream outlives the
    // player.
    auto cursor = cursor_;
    auto muted = muted_;
    stream_ = audio::Engine::instance().createStream(
        {44100, 2}, [cursor, lineGain, ramp, muted](int16_t* samples, size_t frames) {
            const size_t rendered = cursor->render(samples, frames);
            // Gain is applied only to the frames the cursor filled; while muted the ramp's target
            // is silence.
            ramp->apply(samples, rendered, 2, muted->load() ? audio::StereoGain{0.0f, 0.0f} : lineGain->get());
            return rendered;
        });
    if (!stream_) return CdResult::Failed;
    stream_->play();
    return CdResult::Ok;
}

CdResult CdPlayer::pause() {
    if (!followDisc()) return CdResult::NotReady;
    // A pause once the cursor has reached its end is ignored, leaving the last sound to play out.
    if (stream_ && !paused_ && !cursor_->atEnd()) {
        stream_->pause();
        paused_ = true;
    }
    return CdResult::Ok;
}

CdResult CdPlayer::resume() {
    if (!followDisc()) return CdResult::NotReady;
    if (stream_ && paused_) {
        stream_->play();
        paused_ = false;
    }
    return CdResult::Ok;
}

CdResult CdPlayer::stop() {
    if (!followDisc()) return CdResult::NotReady;
    const uint64_t at = cursor_->frame();
    dropStream();
    // The cursor keeps its place as an empty range, so a later play() without a start resumes
    // there.
    cursor_->reset(disc_, at, at);
    return CdResult::Ok;
}

CdResult CdPlayer::seek(uint32_t address) {
    if (!followDisc()) return CdResult::NotReady;
    const Toc& toc = disc_->toc();
    if (address < toc.start() || address > toc.leadOut) return CdResult::OutOfRange;
    dropStream();
    cursor_->reset(disc_, frameOf(address), frameOf(address));
    return CdResult::Ok;
}

CdResult CdPlayer::openDoor() {
    // The stream is dropped even if the tray then refuses to open.
    dropStream();
    if (!drive_->openDoor()) return CdResult::Failed;
    followDisc();
    return CdResult::Ok;
}

CdResult CdPlayer::closeDoor() {
    if (!drive_->closeDoor()) return CdResult::Failed;
    followDisc();
    return CdResult::Ok;
}

}  // namespace zorbel::cd
