"""Tests of the screen members through the module: tiled backgrounds on memory contexts and
host forms, the screen queries and display-mode changes of the virtual screen, and the
centred picture show ended by its timer, a click or Escape."""

import ctypes
import os
import threading
import time
import unittest

from support import private_root, write_bmp

_ROOT = private_root("zorbel-python-screen-")

import zorbel  # noqa: E402  (after the environment is set)

WM_KEYDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP = 0x100, 0x201, 0x202
VK_ESCAPE = 0x1B


def pattern_colour(x, y):
    """The picture's pixel at (x, y) as (red, green, blue): every pixel tells where it is."""
    return (4 * x, 4 * y, 99)


def pixel(image, x, y):
    """(red, green, blue) of a DIBSection's pixel, read through its bits address."""
    stride = image.BytesPerScanLine
    bits = ctypes.string_at(image.DIBSectionBitsPtr, stride * image.Height)
    at = (image.Height - 1 - y) * stride + 3 * x
    return (bits[at + 2], bits[at + 1], bits[at])


class ImageTileTest(unittest.TestCase):
    def setUp(self):
        self.file = write_bmp(os.path.join(_ROOT, "pattern.bmp"), 32, 32, pattern_colour)
        self.target = zorbel.CreateObject("ZorbelKit.DIBSection")
        self.assertTrue(self.target.Create(110, 80))

    def test_tiles_land_at_the_offsets_and_are_cut_at_the_edges(self):
        tile = zorbel.CreateObject("ZorbelKit.ImageTile")
        tile.Filename = self.file
        self.assertEqual((tile.Filename, tile.BitmapWidth, tile.BitmapHeight), (self.file, 32, 32))
        self.assertNotEqual(tile.PicturehDC, 0)
        tile.XOriginOffset, tile.YOriginOffset = 10, 5
        tile.TileArea(self.target.hDC, 3, 4, 90, 60)
        cases = [((3, 4), (13, 9)),     # the first tile starts inside the picture at (3 + 10, 4 + 5)
                 ((21, 4), (31, 9)),    # last column of the first tile
                 ((22, 4), (0, 9)),     # the next tile starts at the picture's left edge
                 ((3, 27), (13, 0)),    # the next row starts at the picture's top edge
                 ((92, 63), (6, 4)),    # bottom-right corner, cut by the rectangle
                 ]
        for (x, y), (sx, sy) in cases:
            with self.subTest(x=x, y=y):
                self.assertEqual(pixel(self.target, x, y), pattern_colour(sx, sy))
        for x, y in ((2, 4), (93, 10), (10, 64), (0, 0)):
            with self.subTest(outside=(x, y)):
                self.assertEqual(pixel(self.target, x, y), (0, 0, 0), "outside the rectangle nothing is drawn")

    def test_grey_shades_map_to_system_colours_and_the_corner_to_the_window_colour(self):
        greys = {0: (128, 128, 128), 1: (192, 192, 192), 2: (223, 223, 223), 3: (10, 20, 30)}
        file = write_bmp(os.path.join(_ROOT, "greys.bmp"), 4, 1, lambda x, y: greys[x])
        plain = zorbel.CreateObject("ZorbelKit.ImageTile")
        plain.Filename = file
        mapped = zorbel.CreateObject("ZorbelKit.ImageTile")
        mapped.MapSystemColors = True
        mapped.Filename = file
        self.assertEqual(mapped.Filename, file)
        transparent = zorbel.CreateObject("ZorbelKit.ImageTile")
        transparent.LoadTransparent = True
        transparent.Filename = file

        # The built-in scheme (no colours set for the user): 3D dark shadow, button face, 3D
        # light and window background.
        dark_shadow, face, light, window = (105, 105, 105), (240, 240, 240), (227, 227, 227), (255, 255, 255)
        for row, tile in enumerate((plain, mapped, transparent)):
            tile.TileArea(self.target.hDC, 0, row, 4, 1)
        self.assertEqual([pixel(self.target, x, 0) for x in range(4)], [greys[x] for x in range(4)])
        self.assertEqual([pixel(self.target, x, 1) for x in range(4)],
                         [dark_shadow, face, light, greys[3]])
        self.assertEqual([pixel(self.target, x, 2) for x in range(4)],
                         [window, greys[1], greys[2], greys[3]])

    def test_bad_files_warn_and_tiling_without_a_picture_is_a_division_by_zero(self):
        boxes = []
        zorbel.set_message_box_hook(lambda text, caption, style: boxes.append(text) or zorbel.IDOK)
        try:
            tile = zorbel.CreateObject("ZorbelKit.ImageTile")
            tile.Filename = os.path.join(_ROOT, "missing.bmp")
            self.assertEqual(tile.Filename, "")
            damaged = os.path.join(_ROOT, "damaged.bmp")
            with open(damaged, "wb") as f:
                f.write(b"BM\x00\x01garbage")
            tile.MapSystemColors = True
            tile.Filename = damaged
        finally:
            zorbel.set_message_box_hook(None)
        self.assertEqual(len(boxes), 2)
        self.assertTrue(boxes[0].startswith("Error: Load Picture Failed: "), boxes[0])
        self.assertEqual(boxes[1], "Error: Load Picture with MapSystemColors Failed: Could not read the bitmap file., 0")
        with self.assertRaises(zorbel.Error) as raised:
            tile.TileArea(self.target.hDC, 0, 0, 10, 10)
        self.assertEqual(raised.exception.number, 11)

    def test_a_one_pixel_tile_over_a_huge_area_finishes(self):
        tile = zorbel.CreateObject("ZorbelKit.ImageTile")
        tile.Filename = write_bmp(os.path.join(_ROOT, "dot.bmp"), 1, 1, pattern_colour)
        started = time.monotonic()
        tile.TileArea(self.target.hDC, -2000000000, -2000000000, 2147483647, 2147483647)
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(pixel(self.target, 109, 79), pattern_colour(0, 0))


class FormBackgroundTest(unittest.TestCase):
    def capture(self, form, width, height):
        image = zorbel.CreateObject("ZorbelKit.DIBSection")
        self.assertTrue(image.Create(width, height))
        image.CaptureWindow(form.hwnd)
        return image

    def test_the_back_colour_then_the_tile_paints_the_window(self):
        form = zorbel.CreateForm(40, 30)
        form.BackColor = 0x00336699
        background = zorbel.CreateObject("ZorbelKit.FormBackground")
        background.Init(form)
        self.assertEqual(background.BackColor, 0x00336699)
        zorbel.pump()
        self.assertEqual(pixel(self.capture(form, 40, 30), 39, 29), (0x99, 0x66, 0x33))
        background.Tile.Filename = write_bmp(os.path.join(_ROOT, "tile16.bmp"), 16, 16, pattern_colour)
        background.Refresh()
        zorbel.pump()
        image = self.capture(form, 40, 30)
        self.assertEqual(pixel(image, 17, 3), pattern_colour(1, 3))
        self.assertEqual(pixel(image, 39, 29), pattern_colour(7, 13))
        background.Destroy()

    def test_the_window_may_go_while_the_background_is_attached(self):
        form = zorbel.CreateForm(20, 20)
        background = zorbel.CreateObject("ZorbelKit.FormBackground")
        background.Init(form)
        del form
        background.Refresh()
        background.Destroy()
        zorbel.pump()


class ScreenTest(unittest.TestCase):
    def tearDown(self):
        os.environ.pop("LC_ALL", None)

    def test_queries_answer_the_virtual_screen(self):
        tools = zorbel.ToolsC
        self.assertEqual(tools.GetDisplayResolution(0, 0), (None, 1024, 768))
        self.assertEqual(tools.GetDesktopResolution(0, 0), (None, 1024, 768))
        self.assertEqual(tools.GetDisplayDepth(), 32)
        self.assertEqual(tools.GetDisplayFrequency(), 60)

    def test_display_mode_results_and_texts(self):
        tools = zorbel.ToolsC
        cases = [
            ("de_DE.UTF-8", (1025, 769), zorbel.cdsTestOnly, "Der Grafikmodus wird nicht unterstützt."),
            ("en_US.UTF-8", (1025, 769), zorbel.cdsTestOnly, "The graphics mode is not supported."),
            ("en_US.UTF-8", (800, 600), 0x100000, "An invalid set of flags was passed in."),
            ("de_DE.UTF-8", (800, 600), zorbel.cdsGlobal,
             "Ein ungültiger Parameter oder ein ungültiger Satz von Flags wurde angegeben."),
        ]
        for language, (width, height), flags, text in cases:
            with self.subTest(language=language, flags=flags):
                os.environ["LC_ALL"] = language
                self.assertEqual(tools.SetDisplayMode(width, height, -1, -1, True, "", flags), (False, False, text))
        self.assertEqual(tools.SetDisplayMode(1024, 768, -1, -1, False, "kept", zorbel.cdsTestOnly),
                         (True, False, "kept"))
        self.assertEqual(tools.SetDisplayMode()[0], True, "all defaults ask for nothing")
        with self.assertRaises(zorbel.Error) as raised:
            tools.SetDisplayMode(BitDepth=40000)
        self.assertEqual(raised.exception.number, 6)
        self.assertEqual(tools.GetDisplayResolution(0, 0), (None, 1024, 768))

    def test_directx_is_not_installed(self):
        self.assertEqual(zorbel.ToolsC.GetDirectXVersion(0, 0), (False, 0, 0))
        self.assertEqual(zorbel.ToolsC.InstallDirectX(0, "", True, True), 0)

    def test_window_effects_end_in_the_asked_visibility(self):
        form = zorbel.CreateForm(30, 30)
        for effect in (zorbel.waeCenter, zorbel.waeSlide, zorbel.waeBlend):
            for direction in (zorbel.wafHPos, zorbel.wafHNeg, zorbel.wafVPos, zorbel.wafVNeg):
                zorbel.ToolsC.WindowAnimate(form.hwnd, False, effect, direction, 10)
                self.assertIs(zorbel.IsWindowVisible(form.hwnd), False)
                zorbel.ToolsC.WindowAnimate(form.hwnd, True, effect, direction, 10)
                self.assertIs(zorbel.IsWindowVisible(form.hwnd), True)


class PictureShowTest(unittest.TestCase):
    def show(self, action, *args):
        """Runs the show on this thread while another thread finds its window and acts on it."""
        seen = {}

        def watch():
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline:
                hwnd = zorbel.FindWindow("frmShowPicture")
                if hwnd and zorbel.IsWindowVisible(hwnd):
                    seen["rect"] = zorbel.GetWindowRect(hwnd)
                    time.sleep(0.05)
                    if action:
                        action(hwnd)
                    return
                time.sleep(0.005)

        watcher = threading.Thread(target=watch)
        watcher.start()
        started = time.monotonic()
        zorbel.ToolsC.ShowPictureCentered(*args)
        elapsed = time.monotonic() - started
        watcher.join(15)
        return seen.get("rect"), elapsed

    def setUp(self):
        self.picture = write_bmp(os.path.join(_ROOT, "show.bmp"), 100, 60, lambda x, y: (x, y, 200))

    def test_centred_and_closed_by_its_timer(self):
        rect, elapsed = self.show(None, self.picture, "", 1)
        self.assertEqual(rect, (462, 354, 562, 414))
        self.assertGreaterEqual(elapsed, 0.9)
        self.assertLess(elapsed, 10)
        self.assertEqual(zorbel.FindWindow("frmShowPicture"), 0)

    def test_a_click_or_escape_ends_it_when_allowed(self):
        click = lambda hwnd: (zorbel.PostMessage(hwnd, WM_LBUTTONDOWN, 1, 0x00050005),
                              zorbel.PostMessage(hwnd, WM_LBUTTONUP, 0, 0x00050005))
        escape = lambda hwnd: zorbel.PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 1)
        cases = [("click", click, (self.picture, "", 30)),
                 ("escape", escape, (self.picture, "", 30)),
                 ("no timer: canceling comes back", click, (self.picture, "", 0, False)),
                 ("modal", escape, (self.picture, "", 5, False, True))]
        for name, action, args in cases:
            with self.subTest(name):
                rect, elapsed = self.show(action, *args)
                self.assertIsNotNone(rect)
                self.assertLess(elapsed, 4)

    def test_canceling_not_allowed_leaves_it_to_the_timer(self):
        escape = lambda hwnd: zorbel.PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 1)
        rect, elapsed = self.show(escape, self.picture, "", 1, False)
        self.assertGreaterEqual(elapsed, 0.9)

    def test_a_missing_picture_shows_nothing(self):
        started = time.monotonic()
        zorbel.ToolsC.ShowPictureCentered(os.path.join(_ROOT, "missing.png"))
        self.assertLess(time.monotonic() - started, 1)


if __name__ == "__main__":
    unittest.main()
