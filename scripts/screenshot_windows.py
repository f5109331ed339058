"""Puts each window kind on the display given by DISPLAY (the player window showing a video among
them) and takes a screenshot of the whole screen with ImageMagick's `import`, then ends picture shows with a real click and a real
Escape key through xdotool (called by scripts/screenshots.sh). Exits with 1 when the display
does not behave."""

import ctypes
import os
import subprocess
import sys
import tempfile
import threading
import time

import zorbel
from support import write_bmp  # the Python tests' picture writer (tests/bindings)

OUT = sys.argv[1]
WORK = tempfile.mkdtemp()


def checker(x, y):
    """A 32 x 32 tile: a light and a dark square over a diagonal gradient."""
    if (x // 16 + y // 16) % 2:
        return (40 + 4 * x, 90, 160 + 2 * y)
    return (230, 200 + y, 120 + 3 * x)


def picture(x, y):
    """A 240 x 160 picture: colour bands with a frame."""
    if x < 4 or y < 4 or x >= 236 or y >= 156:
        return (20, 20, 20)
    return ((x * 255) // 240, (y * 255) // 160, 255 - (x * 255) // 240)


def shot(name):
    path = os.path.join(OUT, name + ".png")
    subprocess.run(["import", "-window", "root", path], check=True)
    print("screenshot:", path)


def settle(seconds=0.5):
    zorbel.wait(seconds)


def tiled_form():
    form = zorbel.CreateForm(320, 240)
    background = zorbel.CreateObject("ZorbelKit.FormBackground")
    background.Tile.Filename = write_bmp(os.path.join(WORK, "tile.bmp"), 32, 32, checker)
    background.Init(form)
    background.Refresh()
    settle()
    shot("tiled-background")
    background.Destroy()
    return form


def coloured_form():
    form = zorbel.CreateForm(200, 120)
    form.BackColor = 0x00336699
    background = zorbel.CreateObject("ZorbelKit.FormBackground")
    background.Init(form)
    background.Refresh()
    settle()
    shot("back-colour")
    background.Destroy()
    return form


def picture_show():
    file = write_bmp(os.path.join(WORK, "show.bmp"), 240, 160, picture)
    taker = threading.Timer(1.0, shot, ("picture-show",))
    taker.start()
    zorbel.ToolsC.ShowPictureCentered(file, "", 2)
    taker.join()


def ended_by(name, command):
    """A show of 30 seconds that the user ends at once through the display."""
    file = write_bmp(os.path.join(WORK, "show.bmp"), 240, 160, picture)
    user = threading.Timer(0.8, subprocess.run, (command,), {"check": True})
    user.start()
    started = time.monotonic()
    zorbel.ToolsC.ShowPictureCentered(file, "", 30)
    user.join()
    elapsed = time.monotonic() - started
    print(f"{name}: the show ended after {elapsed:.1f} s")
    if elapsed > 10:
        sys.exit(f"{name} did not reach the picture show")


def write_video(path, seconds=4):
    """An Ogg video of the colour-bar test pattern with a tone, written by the media framework's tool."""
    frames, blocks = seconds * 10, seconds * 44100 // 1024
    pipeline = (f"videotestsrc num-buffers={frames} pattern=smpte ! video/x-raw,width=320,height=240,framerate=10/1 ! "
                f"theoraenc ! oggmux name=mux ! filesink location={path} audiotestsrc num-buffers={blocks} ! "
                "audio/x-raw,rate=44100,channels=2 ! audioconvert ! vorbisenc ! mux.")
    subprocess.run(["gst-launch-1.0", "-q", *pipeline.split()], check=True)
    return path


def video_player():
    """The player window of a playing video, centred; its picture is checked through CaptureWindow."""
    media = zorbel.CreateObject("ZorbelKit.MediaFile")
    if media.OpenFile(write_video(os.path.join(WORK, "clip.avi"))) != 1:
        sys.exit("the player control cannot open the test video")
    media.ShowForm(0)
    media.Play()
    settle(1.5)
    shot("player-video")
    image = zorbel.CreateObject("ZorbelKit.DIBSection")
    image.Create(320, 240)
    image.CaptureWindow(zorbel.FindWindow("frmMediaPlayer"))
    top_left = bytes(ctypes.string_at(image.DIBSectionBitsPtr + (image.Height - 1) * image.BytesPerScanLine, 3))
    print("player window, top-left pixel (blue, green, red):", tuple(top_left))
    if max(top_left) < 100:
        sys.exit("the player window does not show the video's picture")
    media.CloseFile()


def animation():
    form = zorbel.CreateForm(300, 200)
    background = zorbel.CreateObject("ZorbelKit.FormBackground")
    background.Tile.Filename = write_bmp(os.path.join(WORK, "tile.bmp"), 32, 32, checker)
    background.Init(form)
    background.Refresh()
    settle()
    zorbel.ToolsC.WindowAnimate(form.hwnd, False, zorbel.waeBlend, 0, 200)
    for name, effect, direction in (("centre", zorbel.waeCenter, 0), ("slide", zorbel.waeSlide, zorbel.wafHPos),
                                    ("blend", zorbel.waeBlend, 0)):
        taker = threading.Timer(0.9, shot, ("animation-" + name,))
        taker.start()
        zorbel.ToolsC.WindowAnimate(form.hwnd, True, effect, direction, 2000)
        taker.join()
        if not zorbel.IsWindowVisible(form.hwnd):
            sys.exit(f"the window is not visible after the {name} effect")
        zorbel.ToolsC.WindowAnimate(form.hwnd, False, effect, direction, 300)
    background.Destroy()


def display_modes():
    """The display answers mode requests through RandR (Xvfb offers its one mode only)."""
    tools = zorbel.ToolsC
    _, width, height = tools.GetDisplayResolution(0, 0)
    for name, args in (("the current mode", (width, height, -1, -1, False, "", zorbel.cdsTestOnly)),
                       ("640 x 480", (640, 480, -1, -1, False, "", zorbel.cdsTestOnly)),
                       ("16 bits", (-1, -1, 16, -1, False, "", 0))):
        print(f"display mode {name}:", tools.SetDisplayMode(*args))
    if tools.SetDisplayMode(width, height, -1, -1, False, "", zorbel.cdsTestOnly)[0] is not True:
        sys.exit("the display refuses its own mode")


def main():
    print("screen:", zorbel.ToolsC.GetDisplayResolution(0, 0), zorbel.ToolsC.GetDisplayDepth(),
          zorbel.ToolsC.GetDisplayFrequency())
    display_modes()
    tiled = tiled_form()
    coloured = coloured_form()
    del tiled, coloured
    settle()
    video_player()
    picture_show()
    centre = ("512", "384")
    ended_by("a click", ["xdotool", "mousemove", *centre, "click", "1"])
    ended_by("the Escape key", ["xdotool", "mousemove", *centre, "key", "Escape"])
    animation()


main()
