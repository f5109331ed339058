/*
 * Changes an X display's mode through RandR. The request's flagged fields are laid over the
 * current mode, and an output is chosen. One of that output's modes with the wanted size (and
 * rate) is found, and the output's CRTC is then set to that mode. unique_ptrs with matching free
 * functions hold the X connection and every RandR reply, so each early return releases them. A
 * CDS_TEST request stops once a mode is found; only a completed change writes the new mode back to
 * the caller's `current`.
 */
#include "platform/display/xrandr_modes.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cmath>
#include <memory>
#include <optional>

namespace zorbel::display {

namespace {

// Deleters that let unique_ptr release the X connection and each kind of RandR reply with the call
// it needs.
struct DisplayCloser {
    void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ResourcesFree {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputFree {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct CrtcFree {
    void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;
using ResourcesPtr = std::unique_ptr<XRRScreenResources, ResourcesFree>;
using OutputPtr = std::unique_ptr<XRROutputInfo, OutputFree>;
using CrtcPtr = std::unique_ptr<XRRCrtcInfo, CrtcFree>;

// The output whose mode changes: the primary one, else the first connected one with a CRTC.
std::optional<RROutput> chosenOutput(Display* display, Window root, XRRScreenResources* resources) {
    // A primary output is returned as it is, without looking at its connection or CRTC; the caller
    // checks the CRTC afterwards.
    const RROutput primary = XRRGetOutputPrimary(display, root);
    if (primary != None) return primary;
    for (int i = 0; i < resources->noutput; ++i) {
        OutputPtr info(XRRGetOutputInfo(display, resources, resources->outputs[i]));
        if (info && info->connection == RR_Connected && info->crtc != None) return resources->outputs[i];
    }
    return std::nullopt;
}

// Refresh rate in Hz, rounded: dot clock over total pixels per frame, e.g. 148500000 / (2200 ×
// 1125) = 60. A mode with a zero total yields 0.
int32_t refreshOf(const XRRModeInfo& mode) {
    const double pixels = static_cast<double>(mode.hTotal) * mode.vTotal;
    return pixels > 0 ? static_cast<int32_t>(std::lround(mode.dotClock / pixels)) : 0;
}

// The output's mode of the wanted size; of the wanted refresh rate when one was asked for,
// else preferably of the current one.
std::optional<RRMode> matchingMode(XRRScreenResources* resources, XRROutputInfo* output,
                                   const window::ScreenInfo& wanted, bool rateAsked) {
    std::optional<RRMode> sameSize;
    for (int i = 0; i < output->nmode; ++i) {
        for (int j = 0; j < resources->nmode; ++j) {
            const XRRModeInfo& mode = resources->modes[j];
            if (mode.id != output->modes[i]) continue;
            if (static_cast<int32_t>(mode.width) != wanted.width || static_cast<int32_t>(mode.height) != wanted.height)
                continue;
            if (refreshOf(mode) == wanted.refreshRate) return mode.id;
            // Without a requested rate, the first same-size mode is kept as a fallback; a later
            // mode matching the current rate still wins, because an exact match returns at once.
            if (!rateAsked && !sameSize) sameSize = mode.id;
        }
    }
    return sameSize;
}

window::ScreenInfo wantedMode(const window::DisplayModeRequest& request, const window::ScreenInfo& current) {
    // Fields the request does not flag keep the current mode's values, so a width-only request
    // keeps height, depth and rate.
    window::ScreenInfo wanted = current;
    if (request.fields & window::DM_PELSWIDTH) wanted.width = request.width;
    if (request.fields & window::DM_PELSHEIGHT) wanted.height = request.height;
    if (request.fields & window::DM_BITSPERPEL) wanted.bitsPerPixel = request.bitsPerPixel;
    if (request.fields & window::DM_DISPLAYFREQUENCY) wanted.refreshRate = request.frequency;
    return wanted;
}

// Sets the CRTC to the mode, growing the screen first and shrinking it afterwards.
bool applyMode(Display* display, Window root, XRRScreenResources* resources, RROutput output, XRRCrtcInfo* crtc,
               RRCrtc crtcId, RRMode mode, const window::ScreenInfo& wanted) {
    const int screen = DefaultScreen(display);
    const int oldWidth = DisplayWidth(display, screen), oldHeight = DisplayHeight(display, screen);
    const int widthMm = DisplayWidthMM(display, screen), heightMm = DisplayHeightMM(display, screen);
    // The physical size in millimetres scales with the pixel size, so the screen's DPI stays the
    // same; max(…, 1) avoids a division by zero.
    auto resize = [&](int width, int height) {
        XRRSetScreenSize(display, root, width, height, widthMm * width / std::max(oldWidth, 1),
                         heightMm * height / std::max(oldHeight, 1));
    };
    // The screen must already be large enough for the CRTC's new mode, so it first grows to the
    // larger of old and new in each axis. It shrinks to the exact wanted size only after the CRTC
    // change succeeds.
    if (wanted.width > oldWidth || wanted.height > oldHeight)
        resize(std::max(wanted.width, oldWidth), std::max(wanted.height, oldHeight));
    RROutput outputs[] = {output};
    const Status status =
        XRRSetCrtcConfig(display, resources, crtcId, CurrentTime, crtc->x, crtc->y, mode, crtc->rotation, outputs, 1);
    if (status != RRSetConfigSuccess) return false;
    resize(wanted.width, wanted.height);
    XSync(display, False);
    return true;
}

}  // namespace

int32_t changeXDisplayMode(const window::DisplayModeRequest& request, uint32_t flags, window::ScreenInfo& current) {
    const window::ScreenInfo wanted = wantedMode(request, current);
    // An unchanged mode succeeds without opening X at all.
    if (wanted == current) return window::DISP_CHANGE_SUCCESSFUL;
    if (wanted.bitsPerPixel != current.bitsPerPixel) return window::DISP_CHANGE_BADMODE;
    DisplayPtr display(XOpenDisplay(nullptr));
    int eventBase = 0, errorBase = 0;
    if (!display || !XRRQueryExtension(display.get(), &eventBase, &errorBase)) return window::DISP_CHANGE_BADMODE;
    const Window root = DefaultRootWindow(display.get());
    ResourcesPtr resources(XRRGetScreenResourcesCurrent(display.get(), root));
    if (!resources) return window::DISP_CHANGE_BADMODE;
    const auto output = chosenOutput(display.get(), root, resources.get());
    if (!output) return window::DISP_CHANGE_BADMODE;
    OutputPtr outputInfo(XRRGetOutputInfo(display.get(), resources.get(), *output));
    if (!outputInfo || outputInfo->crtc == None) return window::DISP_CHANGE_BADMODE;
    // Whether the request names a rate decides if matchingMode may fall back to a same-size mode
    // with another rate.
    const bool rateAsked = request.fields & window::DM_DISPLAYFREQUENCY;
    const auto mode = matchingMode(resources.get(), outputInfo.get(), wanted, rateAsked);
    if (!mode) return window::DISP_CHANGE_BADMODE;
    // The test flag succeeds as soon as a mode exists, leaving `current` and the display
    // untouched.
    if (flags & window::CDS_TEST) return window::DISP_CHANGE_SUCCESSFUL;
    CrtcPtr crtc(XRRGetCrtcInfo(display.get(), resources.get(), outputInfo->crtc));
    if (!crtc) return window::DISP_CHANGE_FAILED;
    if (!applyMode(display.get(), root, resources.get(), *output, crtc.get(), outputInfo->crtc, *mode, wanted))
        return window::DISP_CHANGE_FAILED;
    current = wanted;
    // The stored rate is the chosen mode's real one, which can differ from the wanted rate when no
    // rate was asked for.
    for (int j = 0; j < resources->nmode; ++j)
        if (resources->modes[j].id == *mode) current.refreshRate = refreshOf(resources->modes[j]);
    return window::DISP_CHANGE_SUCCESSFUL;
}

}  // namespace zorbel::display
