// Windows: handles, the messages of their life, state changes, painting, input and lookup.

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "frame/error.hpp"
#include "platform/window/default_window.hpp"
#include "platform/window/find_window.hpp"
#include "platform/window/input.hpp"
#include "platform/window/pump.hpp"
#include "platform/window/send.hpp"
#include "platform/window/window_errors.hpp"
#include "platform/window/window_state.hpp"
#include "tests/platform/window/recording_window.hpp"

namespace zorbel::window {
namespace {

using testing::RecordingWindow;

// Twenty windows are created and destroyed one after another; a failed insert into the set means a
// handle was handed out again right after it was freed.
TEST(Window, HandlesAreNonzeroAndNotReusedAtOnce) {
    std::set<WindowHandle> seen;
    for (int i = 0; i < 20; ++i) {
        RecordingWindow window;
        EXPECT_NE(window.handle(), kNoWindow);
        EXPECT_TRUE(seen.insert(window.handle()).second) << "handle reused right after destruction";
    }
    // Every one of the windows is gone once the loop ends.
    for (WindowHandle h : seen) EXPECT_FALSE(isWindow(h));
}

TEST(Window, CreationNeedsAClassAndALiveParent) {
    // Returns 0 when the window is built, otherwise the error number; the OwnedWindow is destroyed
    // again at the end of the try block.
    const auto numberOf = [](WindowOptions options) {
        try {
            OwnedWindow w(std::move(options));
        } catch (const Error& e) {
            return e.number();
        }
        return 0;
    };
    // An empty class name is refused with kInvalidCall, while a parent handle that names no window
    // (0xDEAD) gives kInvalidWindowError.
    EXPECT_EQ(numberOf(WindowOptions{"", "", {}, kNoWindow, {}}), err::kInvalidCall);
    EXPECT_EQ(numberOf(WindowOptions{"C", "", {}, 0xDEAD, {}}), kInvalidWindowError);
    // Asking for the title of an unknown handle throws, but the visibility query just answers
    // false.
    EXPECT_THROW(windowTitle(0xDEAD), Error);
    EXPECT_FALSE(isWindowVisible(0xDEAD));
}

TEST(Window, DestructionSendsDestroyAndTakesTheChildren) {
    std::vector<std::string> log;
    auto logging = [&log](std::string name) {
        return [&log, name](WindowHandle h, uint32_t m, intptr_t w, intptr_t l) {
            if (m == WM_DESTROY) log.push_back(name + " destroy");
            if (m == WM_NCDESTROY) log.push_back(name + " gone");
            return defaultWindowProc(h, m, w, l);
        };
    };
    const WindowHandle parent = createWindow(WindowOptions{"P", "", {}, kNoWindow, logging("parent")});
    const WindowHandle child = createWindow(WindowOptions{"C", "", {}, parent, logging("child")});
    EXPECT_EQ(windowParent(child), parent);
    EXPECT_TRUE(destroyWindow(parent));
    // The parent gets WM_DESTROY first, then the child goes through both of its messages, and the
    // parent's WM_NCDESTROY comes last.
    EXPECT_EQ(log, (std::vector<std::string>{"parent destroy", "child destroy", "child gone", "parent gone"}));
    EXPECT_FALSE(isWindow(child));
    // A second destroy of the same handle reports false.
    EXPECT_FALSE(destroyWindow(parent));
}

TEST(Window, ClosingThroughTheDefaultProcedureDestroys) {
    RecordingWindow window;
    // The close is only queued; pumpOnce dispatches it and the default procedure destroys the
    // window.
    ASSERT_TRUE(deliverClose(window.handle()));
    pumpOnce();
    EXPECT_FALSE(isWindow(window.handle()));
}

TEST(Window, ShowAndHideNotifyTheProcedure) {
    RecordingWindow window;
    window.clear();
    // showWindow answers the previous visibility: false while the window was hidden, then true
    // twice. The repeated show causes no message, so only two arrive.
    EXPECT_FALSE(showWindow(window.handle(), true));
    EXPECT_TRUE(showWindow(window.handle(), true));  // no change, no message
    EXPECT_TRUE(showWindow(window.handle(), false));
    const auto got = window.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_SHOWWINDOW);
    EXPECT_EQ(got[0].wParam, 1);
    EXPECT_EQ(got[1].wParam, 0);
}

TEST(Window, MoveAndResizeKeepTheSurfaceInStep) {
    // The rectangle is x, y, width, height, so the surface starts 4 pixels wide.
    RecordingWindow window("ZorbelTestWindow", {10, 20, 4, 3});
    auto surface = windowSurface(window.handle());
    ASSERT_EQ(surface->width(), 4);
    surface->setPixel(1, 1, 0xFF112233);
    window.clear();

    // Changing only the position sends WM_MOVE alone; the coordinates are packed into lParam as
    // signed halves, which is why -5 is read with loSigned.
    moveWindow(window.handle(), {-5, 7, 4, 3});
    EXPECT_EQ(window.messages(), (std::vector<uint32_t>{WM_MOVE}));
    EXPECT_EQ(loSigned(window.received()[0].lParam), -5);
    EXPECT_EQ(hiSigned(window.received()[0].lParam), 7);

    window.clear();
    // Changing only the size sends WM_SIZE alone. The surface grows to 8x6, keeps the old pixel at
    // (1,1) and fills the new area with 0.
    moveWindow(window.handle(), {-5, 7, 8, 6});
    EXPECT_EQ(window.messages(), (std::vector<uint32_t>{WM_SIZE}));
    EXPECT_EQ(loWord(window.received()[0].lParam), 8);
    EXPECT_EQ(hiWord(window.received()[0].lParam), 6);
    EXPECT_EQ(surface->width(), 8);
    EXPECT_EQ(surface->height(), 6);
    EXPECT_EQ(surface->pixel(1, 1), 0xFF112233u) << "resizing lost the kept pixels";
    EXPECT_EQ(surface->pixel(7, 5), 0u);
    EXPECT_EQ(windowRect(window.handle()), (WindowRect{-5, 7, 8, 6}));

    // A negative width becomes 0 and a height past kMaxSurfaceExtent is cut down to it.
    moveWindow(window.handle(), {0, 0, -3, kMaxSurfaceExtent + 1});
    EXPECT_EQ(windowRect(window.handle()), (WindowRect{0, 0, 0, kMaxSurfaceExtent}));
}

TEST(Window, ScreenRectangleAddsTheParentsPositions) {
    // Screen positions add the chain of parents: x = 100 + 10 - 2 = 108 and y = 50 + 5 + 3 = 58.
    RecordingWindow top("ZorbelTestWindow", {100, 50, 40, 30});
    RecordingWindow middle("ZorbelTestWindow", {10, 5, 20, 10}, top.handle());
    RecordingWindow inner("ZorbelTestWindow", {-2, 3, 4, 4}, middle.handle());
    EXPECT_EQ(windowScreenRect(top.handle()), (WindowRect{100, 50, 40, 30}));
    EXPECT_EQ(windowScreenRect(inner.handle()), (WindowRect{108, 58, 4, 4}));
    EXPECT_EQ(windowRect(inner.handle()), (WindowRect{-2, 3, 4, 4})) << "the own rectangle stays parent-relative";
    EXPECT_THROW(windowScreenRect(0xDEAD), Error);
}

TEST(Window, InvalidationGivesOnePaintPerPump) {
    RecordingWindow window;
    int paints = 0;
    window.on(WM_PAINT, [&](intptr_t, intptr_t) {
        // Invalidating from inside the first paint is not served in the same pump; it waits for
        // the next one.
        if (++paints == 1) invalidateWindow(window.handle());  // asks for the next pump
        return intptr_t{0};
    });
    // Three invalidations before a pump collapse into a single paint.
    for (int i = 0; i < 3; ++i) invalidateWindow(window.handle());
    pumpOnce();
    EXPECT_EQ(paints, 1);
    pumpOnce();
    EXPECT_EQ(paints, 2);
    pumpOnce();
    // Nothing was invalidated during the second paint, so the third pump paints nothing.
    EXPECT_EQ(paints, 2);
}

TEST(Window, DeliveredInputArrivesAsClassicMessages) {
    RecordingWindow window;
    window.clear();
    // Input is queued. A click becomes button down then up with the position in lParam, and a key
    // becomes key down then up with the key code in wParam; nothing arrives before pumpOnce.
    ASSERT_TRUE(deliverClick(window.handle(), 12, 34));
    ASSERT_TRUE(deliverKey(window.handle(), 27));
    EXPECT_TRUE(window.received().empty()) << "input ran before a pump";
    pumpOnce();
    const auto got = window.received();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[0].wParam, MK_LBUTTON);
    EXPECT_EQ(got[1].message, WM_LBUTTONUP);
    EXPECT_EQ(loWord(got[1].lParam), 12);
    EXPECT_EQ(hiWord(got[1].lParam), 34);
    EXPECT_EQ(got[2].message, WM_KEYDOWN);
    EXPECT_EQ(got[2].wParam, 27);
    EXPECT_EQ(got[3].message, WM_KEYUP);
    // Delivering to a handle that names no window reports false.
    EXPECT_FALSE(deliverClick(0xDEAD, 0, 0));
}

TEST(Window, FindsTopLevelWindowsByClassAndTitle) {
    RecordingWindow older("ZorbelFindMe");
    RecordingWindow newer("ZorbelFindMe");
    RecordingWindow child("ZorbelFindChild", {}, older.handle());
    setWindowTitle(older.handle(), "First");
    setWindowTitle(newer.handle(), "Second");
    struct Case {
        const char* className;
        std::optional<std::string_view> title;
        WindowHandle expected;
    };
    // Without a title the most recently created window of the class is found. Class and title
    // compare without case, an empty class name matches any class, and child windows are never
    // found.
    const Case cases[] = {
        {"ZorbelFindMe", std::nullopt, newer.handle()},
        {"zorbelfindme", "first", older.handle()},
        {"", "Second", newer.handle()},
        {"ZorbelFindMe", "Third", kNoWindow},
        {"ZorbelFindChild", std::nullopt, kNoWindow},
        {"NoSuchClass", std::nullopt, kNoWindow},
    };
    for (const Case& c : cases) EXPECT_EQ(findWindow(c.className, c.title), c.expected) << c.className;
    // topLevelWindows lists windows without a parent and leaves out children.
    const auto all = topLevelWindows();
    EXPECT_NE(std::find(all.begin(), all.end(), older.handle()), all.end());
    EXPECT_EQ(std::find(all.begin(), all.end(), child.handle()), all.end());
}

TEST(Window, DefaultWindowIsOnePerThread) {
    // The same thread gets the same default window back; it has the default class and starts
    // hidden.
    const WindowHandle mine = defaultWindow();
    EXPECT_EQ(defaultWindow(), mine);
    EXPECT_EQ(windowClassName(mine), kDefaultWindowClass);
    EXPECT_FALSE(isWindowVisible(mine));
    WindowHandle theirs = kNoWindow;
    // Another thread gets its own default window.
    std::thread([&] { theirs = defaultWindow(); }).join();
    EXPECT_NE(theirs, mine);
    destroyWindow(mine);
    // After it is destroyed, the next request builds a new window with a different handle.
    EXPECT_NE(defaultWindow(), mine) << "a destroyed default window comes back as a new one";
}

TEST(Window, ReplacedProcedureCanChainToTheOldOne) {
    RecordingWindow window;
    WindowProc previous;
    int seen = 0;
    // setWindowProc returns the procedure it replaced. The new procedure reads previous through a
    // reference, so the assignment completes before the send below, and chaining keeps the
    // recording window counting WM_USER.
    previous = setWindowProc(window.handle(), [&](WindowHandle h, uint32_t m, intptr_t w, intptr_t l) {
        if (m == WM_USER) ++seen;
        return previous(h, m, w, l);
    });
    sendMessage(window.handle(), WM_USER);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(window.count(WM_USER), 1u);
    // Puts the recording procedure back before the lambda's captured locals go out of scope.
    setWindowProc(window.handle(), previous);
}

TEST(WindowGeometry, TwipsRoundToTheNearestPixel) {
    struct Case {
        int64_t twips;
        int64_t pixels;
    };
    // 15 twips make one pixel (15360 / 1024, and 768 * 15 = 11520). Values round to the nearest
    // pixel the same way on both sides of zero: 7 gives 0 and 8 gives 1, while -7 gives 0 and -8
    // gives -1.
    for (const Case& c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{15, 1}, Case{15360, 1024}, Case{-8, -1}, Case{-7, 0}}) {
        EXPECT_EQ(twipsToPixels(c.twips), c.pixels) << c.twips;
    }
    EXPECT_EQ(pixelsToTwips(768), 11520);
}

}  // namespace
}  // namespace zorbel::window
