/*
 * Hosts the media player control in an owned window sized to the control's current picture plus a
 * fixed frame. The control's reports are wired once, in the constructor, and forwarded to owner_.
 * load sets owner_ and unload clears it, so reports that arrive with no owner are dropped. Each
 * new video frame is stored in picture_, then the window is resized and repainted; paint copies
 * that picture to the window surface. The destructor unloads.
 */
#include "playback/player_window.hpp"

#include <algorithm>

#include "platform/system/host_window.hpp"
#include "platform/window/messages.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/screen.hpp"
#include "platform/window/surface.hpp"
#include "platform/window/window_state.hpp"

namespace zorbel::playback {
namespace {

// The control's frame around its area, in pixels.
constexpr int32_t kFrameWidth = 9;
constexpr int32_t kFrameHeight = 6;
constexpr uint32_t kPanelColour = 0xFF202020u;  // opaque dark grey, BGRA
constexpr uint32_t kOpaque = 0xFF000000u;

// The 16-bit halves are sign-extended, so positions left of or above the window come out negative;
// lParam 0x0014000A gives x 10 and y 20.
int32_t lowWord(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
int32_t highWord(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }

}  // namespace

PlayerWindow::PlayerWindow() { connectReports(); }

PlayerWindow::~PlayerWindow() { unload(); }

void PlayerWindow::connectReports() {
    media::PlayerEvents events;
    events.endOfStream = [this] {
        if (owner_) owner_->playerEnded();
    };
    events.error = [this](const media::PlayerError&) {
        if (owner_) owner_->playerFailed();
    };
    events.click = [this](int, int, int, int) {
        if (owner_) owner_->playerClicked();
    };
    events.openStateChange = [this](media::OpenState oldState, media::OpenState newState) {
        // A closed file drops its last picture, so the window falls back to the panel size.
        if (newState == media::OpenState::Closed) picture_.reset();
        if (oldState == media::OpenState::Closed && newState == media::OpenState::Open) sizeToControl();
    };
    events.readyStateChange = [this](media::ReadyState state) {
        if (state == media::ReadyState::Complete) sizeToControl();
    };
    control_.setEvents(std::move(events));
    control_.onVideoFrame([this] { showVideoFrame(); });
}

void PlayerWindow::load(PlayerWindowOwner* owner) {
    // The owner is replaced even when the window already exists; only the first load creates the
    // window.
    owner_ = owner;
    if (window_) return;
    window::WindowOptions options;
    options.className = kClassName;
    options.title = "Media Player";
    options.rect = {0, 0, kPanelWidth + kFrameWidth, kPanelHeight + kFrameHeight};
    options.proc = [this](window::WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) {
        return handleMessage(handle, message, wParam, lParam);
    };
    window_ = window::OwnedWindow(std::move(options));
    sizeToControl();
}

void PlayerWindow::unload() {
    control_.close();
    picture_.reset();
    window_.reset();
    owner_ = nullptr;
}

void PlayerWindow::show(bool modal) {
    if (!window_) return;
    if (modal) {
        window::runModal(window_.get());
        return;
    }
    window::showWindow(window_.get(), true);
}

void PlayerWindow::hide() {
    if (window_) window::showWindow(window_.get(), false);
}

PlayerWindow::ControlSize PlayerWindow::controlSize() const {
    if (picture_) return {picture_->width, picture_->height};
    return {kPanelWidth, kPanelHeight};
}

void PlayerWindow::sizeToControl() {
    if (!window_) return;
    const window::WindowRect current = window::windowRect(window_.get());
    const ControlSize control = controlSize();
    window::WindowRect wanted{current.x, current.y, control.width + kFrameWidth, control.height + kFrameHeight};
    if (owner_ && owner_->centreOnScreen()) {
        const window::ScreenInfo screen = window::screenInfo();
        // With a 1024 by 768 screen and a 329 by 246 window, x = (1024 - 329) / 2 = 347 and y =
        // (768 - 246) / 2 = 261.
        wanted.x = (screen.width - wanted.width) / 2;
        wanted.y = (screen.height - wanted.height) / 2;
    }
    // WM_SIZE calls back into this method, so moving only when the rectangle differs ends the
    // round once it matches.
    if (!(wanted == current)) window::moveWindow(window_.get(), wanted);
}

void PlayerWindow::showVideoFrame() {
    // The frame is kept even when there is no window, so a later load sizes the window to it.
    picture_ = control_.videoFrame();
    if (!window_) return;
    sizeToControl();  // a new size invalidates the window itself
    window::invalidateWindow(window_.get());
}

void PlayerWindow::paint(window::Surface& surface) const {
    surface.fill(kPanelColour);
    const std::optional<media::VideoFrame>& frame = picture_;
    // A frame with a negative size, or with fewer pixels than width times height, is not drawn,
    // and only the panel colour shows.
    if (!frame || frame->width < 0 || frame->height < 0 ||
        frame->pixels.size() < static_cast<size_t>(frame->width) * static_cast<size_t>(frame->height))
        return;
    // The control sits at the window's top-left corner; the frame's pixels carry no alpha.
    const int32_t width = std::min(frame->width, surface.width());
    // The copy is clipped to the smaller of frame and surface: a 640 by 480 frame on a 329 by 246
    // surface copies its top-left 329 by 246 pixels.
    const int32_t height = std::min(frame->height, surface.height());
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* source = frame->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame->width);
        uint32_t* target = surface.row(y);
        // Each row is read at the frame's own width as stride, and the alpha byte is forced to
        // full.
        for (int32_t x = 0; x < width; ++x) target[x] = source[x] | kOpaque;
    }
}

intptr_t PlayerWindow::handleMessage(window::WindowHandle handle, uint32_t message, intptr_t wParam, intptr_t lParam) {
    switch (message) {
        case window::WM_SIZE: sizeToControl(); return 0;
        case window::WM_PAINT: paint(*window::windowSurface(handle)); return 0;
        case window::WM_SHOWWINDOW:
            // A nonzero wParam means the window is being shown, and it is then activated.
            if (wParam) system::activateWindow(static_cast<system::WindowHandle>(handle));
            return 0;
        // The click goes the way of the control's own click report, so the owner handles it
        // from the queue and not from inside this window's procedure (it may unload the window).
        case window::WM_LBUTTONDOWN: control_.reportClick(1, 0, lowWord(lParam), highWord(lParam)); return 0;
        // Closing the window hides it; the file stays loaded until the owner closes it.
        case window::WM_CLOSE: window::showWindow(handle, false); return 0;
        default: return window::defaultWindowProc(handle, message, wParam, lParam);
    }
}

}  // namespace zorbel::playback
