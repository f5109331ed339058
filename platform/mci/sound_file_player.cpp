/*
 * Plays a file by giving the audio engine a render callback that holds only a weak pointer to
 * Shared. Shared holds the file, the play's bounds, the position and the flags read on the engine
 * thread. open loads the file and creates the stream. play sets the bounds under the mutex and
 * starts the stream. Each render fills frames from the file, applies the Wave line's gain, and
 * calls the end handler once when the play runs dry. The mutex orders the owner's changes to
 * bounds and handler against the engine's reads.
 */
#include "platform/mci/sound_file_player.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/audio/engine.hpp"
#include "platform/audio/gain_ramp.hpp"
#include "platform/audio/stream.hpp"
#include "platform/mci/sound_file.hpp"
#include "platform/mixer/software_mixer.hpp"

namespace zorbel::mci {

// State shared by the owner thread and the engine thread. It outlives the player only while a
// render that locked the weak pointer is still running.
struct SoundFilePlayer::Shared {
    std::mutex mutex;  // the file and the play's bounds
    std::unique_ptr<SoundFile> file;
    int64_t from = 0;
    int64_t to = 0;
    bool loop = false;
    std::atomic<int64_t> next{0};  // the next frame handed to the engine
    std::atomic<bool> active{false};
    std::atomic<bool> muted{false};
    std::shared_ptr<const audio::ChannelGain> lineGain;
    audio::GainRamp ramp;  // engine thread only
    std::function<void()> ended;

    // Engine thread: the next frames of the play; true in `finished` when it reached its end.
    size_t fill(int16_t* samples, size_t frames, bool& finished) {
        std::lock_guard lock(mutex);
        const int channels = file->channels();
        size_t filled = 0;
        while (filled < frames && active.load()) {
            const int64_t left = to - next.load();
            if (left <= 0) {
                // At `to`, a looped play restarts at `from` unless the range is empty or the seek
                // fails. For example, from = to = 100 ends the play instead of spinning on
                // zero-length passes.
                if (!loop || to <= from || !file->seek(from)) break;
                next.store(from);
                continue;
            }
            const size_t wanted = std::min<size_t>(frames - filled, static_cast<size_t>(left));
            const size_t got = file->read(samples + filled * channels, wanted);
            next.fetch_add(static_cast<int64_t>(got));
            filled += got;
            // Lowering `to` makes the next pass see left <= 0, so a looped play restarts and a
            // single play ends.
            if (got < wanted) to = next.load();  // a short read ends the file early
        }
        // An end counts only when fewer frames than asked were filled and the play was still
        // active. The exchange reports each play's end once, and a play already cleared by stop()
        // gets no end call.
        finished = filled < frames && active.exchange(false);
        return filled;
    }

    size_t render(int16_t* samples, size_t frames) {
        bool finished = false;
        const size_t filled = fill(samples, frames, finished);
        // The line gain is read on every block, so a change on the mixer takes effect at the next
        // render.
        const audio::StereoGain gain = muted.load() ? audio::StereoGain{0.0f, 0.0f} : lineGain->get();
        ramp.apply(samples, filled, file->channels(), gain);
        if (finished) {
            std::lock_guard lock(mutex);  // the owner clears the handler under this lock when it goes
            if (ended) ended();
        }
        return filled;
    }
};

SoundFilePlayer::SoundFilePlayer() : shared_(std::make_shared<Shared>()) {}

SoundFilePlayer::~SoundFilePlayer() {
    // Clearing the handler under the mutex means a render running now cannot call into the owner
    // once this destructor has gone past it.
    onEnded(nullptr);
    if (stream_) stream_->stop();
}

SoundFilePlayer::OpenResult SoundFilePlayer::open(const std::string& path) {
    std::error_code error;
    // A path that is not a regular file is NotFound; an existing file libsndfile rejects is
    // Unreadable.
    if (!std::filesystem::is_regular_file(path, error)) return OpenResult::NotFound;
    auto file = SoundFile::open(path);
    if (!file) return OpenResult::Unreadable;
    const audio::PcmFormat format{file->sampleRate(), file->channels()};
    shared_->lineGain = mixerapi::sourceLineGain(mixerapi::SourceLine::Wave);
    shared_->ramp = audio::GainRamp(shared_->lineGain->get());
    shared_->file = std::move(file);
    // Until play() sets bounds, the play covers the whole file.
    shared_->to = shared_->file->frames();
    std::weak_ptr<Shared> weak = shared_;
    // The weak pointer keeps the stream from owning Shared; once the player is gone, the callback
    // yields 0 frames.
    stream_ = audio::Engine::instance().createStream(format, [weak](int16_t* samples, size_t frames) -> size_t {
        auto shared = weak.lock();
        return shared ? shared->render(samples, frames) : 0;
    });
    return stream_ ? OpenResult::Ok : OpenResult::Unreadable;
}

// 44100 is reported only before a file is loaded.
int SoundFilePlayer::sampleRate() const { return shared_->file ? shared_->file->sampleRate() : 44100; }

int64_t SoundFilePlayer::frames() const { return shared_->file ? shared_->file->frames() : 0; }

bool SoundFilePlayer::play(int64_t from, int64_t to, bool loop) {
    if (!stream_) return false;
    stream_->stop();
    {
        std::lock_guard lock(shared_->mutex);
        // On a 1000-frame file, from -5 and to 2000000 become 0 .. 1000. A `to` before `from`
        // becomes `from`, which is an empty play that ends at the first render.
        shared_->from = std::clamp<int64_t>(from, 0, frames());
        shared_->to = std::clamp<int64_t>(to, shared_->from, frames());
        shared_->loop = loop;
        shared_->file->seek(shared_->from);
        shared_->next.store(shared_->from);
        shared_->active.store(true);
    }
    paused_.store(false);
    stream_->play();
    return true;
}

void SoundFilePlayer::pause() {
    // Only a running play can be paused; an ended or stopped one is left alone.
    if (!stream_ || !playing()) return;
    stream_->pause();
    paused_.store(true);
}

void SoundFilePlayer::resume() {
    if (!stream_ || !paused_.load()) return;
    paused_.store(false);
    stream_->play();
}

void SoundFilePlayer::stop() {
    if (!stream_) return;
    stream_->stop();
    // Clearing active makes any later fill return nothing. `next` is left as it is, so position()
    // still reports where the play stopped.
    shared_->active.store(false);
    paused_.store(false);
}

void SoundFilePlayer::seek(int64_t frame) {
    stop();
    std::lock_guard lock(shared_->mutex);
    if (!shared_->file) return;
    // Only the reported position moves here; the file is positioned again by the next play() at
    // its own `from`.
    shared_->next.store(std::clamp<int64_t>(frame, 0, frames()));
}

int64_t SoundFilePlayer::position() const { return shared_->next.load(); }

// Goes false by itself at the end of a play, because render clears active.
bool SoundFilePlayer::playing() const { return shared_->active.load() && !paused_.load(); }

void SoundFilePlayer::setMuted(bool muted) { shared_->muted.store(muted); }

void SoundFilePlayer::onEnded(std::function<void()> handler) {
    std::lock_guard lock(shared_->mutex);
    shared_->ended = std::move(handler);
}

}  // namespace zorbel::mci
