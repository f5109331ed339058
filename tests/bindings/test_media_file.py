"""MediaFile through the Python module: a WAV, an MP3 and a module made by the test play to the
WAV output (what was heard, how long and how loud), the play state, position and length of both
engines, EndOfMedia after the appended silence, the German error fields of files that cannot be
opened, a click on the player window, a video's pictures in the player window, and the fades of
the master volume."""

import array
import ast
import atexit
import ctypes
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
import wave

from test_zorbel import write_module  # noqa: E402  (points the environment at its own root)

_ROOT = tempfile.mkdtemp(prefix="zorbel-media-file-test-")
atexit.register(shutil.rmtree, _ROOT, True)
os.chmod(_ROOT, 0o755)  # the unreadable-file case runs as another user
for _name in ("ZORBEL_ROOT", "TMPDIR", "HOME"):
    os.environ[_name] = _ROOT

import zorbel  # noqa: E402

WM_LBUTTONDOWN, WM_LBUTTONUP = 0x201, 0x202
RATE = 44100


def write_wav(path, samples, channels=2):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(array.array("h", samples).tobytes())


def noise(frames):
    """Loud stereo noise whose channels differ; no sample is 0, so its start shows in the output."""
    state, out = 12345, []
    for _ in range(frames * 2):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        s = (state >> 16) - 32768
        out.append(s or 1)
    return out


def write_video(path, pattern, width, height, seconds=0.6):
    """An Ogg video (Theora picture of a videotestsrc pattern, Vorbis tone) written by the media
    framework's command line tool; False when the tool or an encoder is missing."""
    tool = shutil.which("gst-launch-1.0")
    if not tool:
        return False
    frames, blocks = int(seconds * 10), int(seconds * RATE / 1024)
    pipeline = (f"videotestsrc num-buffers={frames} pattern={pattern} ! "
                f"video/x-raw,width={width},height={height},framerate=10/1 ! theoraenc ! oggmux name=mux ! "
                f"filesink location={path} audiotestsrc num-buffers={blocks} ! "
                f"audio/x-raw,rate={RATE},channels=2 ! audioconvert ! vorbisenc ! mux.")
    result = subprocess.run([tool, "-q", *pipeline.split()], capture_output=True, timeout=60)
    return result.returncode == 0 and os.path.getsize(path) > 0


def read_wav(path):
    with wave.open(path) as w:
        return w.getnchannels(), w.getframerate(), array.array("h", w.readframes(w.getnframes()))


def sounding(samples, threshold=64):
    """First and last frame with a sample above the threshold (stereo)."""
    loud = [i for i, s in enumerate(samples) if abs(s) > threshold]
    return (loud[0] // 2, loud[-1] // 2) if loud else (0, -1)


# Plays one file through a MediaFile in its own process (the WAV output is chosen per process)
# and prints what the object reported as JSON.
PLAYER = textwrap.dedent("""
    import json, sys, time, zorbel
    path, silence = sys.argv[1], int(sys.argv[2])
    media = zorbel.CreateObject("ZorbelKit.MediaFile")
    media.GlobalVolume = 65535  # full master volume
    ended = []
    zorbel.connect(media, "EndOfMedia", lambda: ended.append((time.monotonic(), media.GetStatus())))
    media.AppendSilence = silence
    report = {"open": media.OpenFile(path), "state_open": media.PlayState, "status_open": media.GetStatus()}
    zorbel.wait(0.2)  # the output is silent before the sound starts
    start = time.monotonic()
    media.Play()
    report.update(state_playing=media.PlayState, status_playing=media.GetStatus())
    # A timer due at every pump notes when the engine stops, also inside the silence wait.
    def look(_):
        if "stopped_at" not in report and media.PlayState != 2:
            report["stopped_at"] = time.monotonic() - start
    watch = zorbel._make_test_event_source()
    zorbel.connect(watch, "Tick", look)
    watch.StartTimer(0, 1 << 30)
    zorbel.wait(0.25)
    report.update(position=media.position, length=media.Length)
    while not ended and time.monotonic() - start < 20:
        zorbel.wait(0.01)
    watch.StartTimer(0, 0)
    report.update(ended_at=ended[0][0] - start, status_inside=ended[0][1], status_after=media.GetStatus(),
                  state_after=media.PlayState, length_after=media.Length)
    media.CloseFile()
    zorbel.wait(0.2)
    print(json.dumps(report))
""")


def play(path, silence=0):
    output = os.path.join(tempfile.mkdtemp(dir=_ROOT), "out.wav")
    env = dict(os.environ, ZORBEL_AUDIO_OUTPUT="wav:" + output)
    result = subprocess.run([sys.executable, "-c", PLAYER, path, str(silence)], env=env, capture_output=True,
                            text=True, timeout=90)
    if result.returncode != 0:
        raise AssertionError(result.stderr)
    return json.loads(result.stdout), read_wav(output)


class PlaysToTheWavOutputTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=_ROOT)

    def test_a_wav_reaches_the_output_bit_for_bit(self):
        path = os.path.join(self.folder, "Noise.WAV")
        samples = noise(RATE // 2)
        write_wav(path, samples)
        report, (channels, rate, heard) = play(path, silence=300)
        self.assertEqual((report["open"], report["state_open"], report["status_open"]), (1, 0, 1))
        self.assertEqual((report["state_playing"], report["status_playing"]), (2, 2))
        self.assertAlmostEqual(report["length"], 0.5, places=3)
        self.assertGreater(report["position"], 0.1)
        self.assertLess(report["position"], 0.5)
        self.assertEqual((channels, rate), (2, RATE))
        first = next(i for i, s in enumerate(heard) if s != 0)
        self.assertEqual(first % 2, 0)
        self.assertEqual(heard[first:first + len(samples)].tolist(), samples)
        self.assertTrue(all(s == 0 for s in heard[first + len(samples):]), "silence after the sound")
        # EndOfMedia after the end and the silence; the state goes back to open.
        self.assertGreaterEqual(report["ended_at"], 0.5 + 0.3)
        self.assertLess(report["ended_at"], 0.5 + 0.3 + 1.0)
        self.assertEqual((report["status_inside"], report["status_after"], report["state_after"]), (2, 1, 0))

    def test_an_mp3_plays_at_its_length_and_level(self):
        path = os.path.join(self.folder, "tone.mp3")
        with open(path, "wb") as f:
            f.write(zorbel._tone_mp3(440.0, 1.0))
        report, (channels, rate, heard) = play(path)
        self.assertEqual(report["open"], 1)
        self.assertAlmostEqual(report["length"], 1.0, delta=0.06)
        first, last = sounding(heard, threshold=1000)
        self.assertAlmostEqual((last - first) / RATE, 1.0, delta=0.06)
        left, right = heard[0::2], heard[1::2]
        self.assertEqual(left.tolist(), right.tolist(), "a mono file sounds equally on both sides")
        peak = max(abs(s) for s in left)
        self.assertGreater(peak, 3000)
        # A sine: its mean square is half its peak's square.
        window = left[first + RATE // 4:first + RATE // 2]
        rms = math.sqrt(sum(s * s for s in window) / len(window))
        self.assertAlmostEqual(rms / peak, math.sqrt(0.5), delta=0.05)
        self.assertGreaterEqual(report["ended_at"], 1.0)
        self.assertEqual(report["status_after"], 1)

    def test_a_module_plays_through_the_module_engine_and_its_end_is_polled(self):
        path = os.path.join(self.folder, "tune.mod")
        write_module(path, "Tune", orders=(0, 1))
        report, (_, _, heard) = play(path, silence=500)
        self.assertEqual((report["open"], report["state_open"], report["status_open"]), (1, 0, 1))
        self.assertEqual((report["state_playing"], report["status_playing"]), (2, 2))
        self.assertEqual(report["length"], 2)  # song positions
        self.assertIn(report["position"], (0, 1))
        first, last = sounding(heard)
        self.assertAlmostEqual((last - first) / RATE, 1.28, delta=0.1)
        # The poll sees the end within half a second, then the silence runs.
        self.assertLess(report["ended_at"] - report["stopped_at"], 0.5 + 0.5 + 0.2)
        self.assertGreaterEqual(report["ended_at"] - report["stopped_at"], 0.45)
        self.assertEqual((report["status_after"], report["state_after"]), (1, 0))


class ErrorFieldsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=_ROOT)
        os.chmod(self.folder, 0o755)

    def expect_open_failure(self, media, path):
        self.assertEqual(media.OpenFile(path), 0)
        self.assertEqual(media.GetStatus(), 0)
        self.assertNotEqual(media.LastErrorCode, 0)
        self.assertEqual(media.LastErrorText,
                         'Beim Öffnen der Datei "%s" ist ein Fehler aufgetreten:\r\n%s (%d)'
                         % (path, media.LastErrorDesc, media.LastErrorCode))

    def test_files_that_cannot_be_opened(self):
        media = zorbel.CreateObject("ZorbelKit.MediaFile")
        text = os.path.join(self.folder, "text.mp3")
        with open(text, "w") as f:
            f.write("not a sound\n")
        for path in (text, os.path.join(self.folder, "missing.wav"), self.folder + "/"):
            self.expect_open_failure(media, path)
        broken = os.path.join(self.folder, "broken.mod")
        with open(broken, "wb") as f:
            f.write(b"M.K." * 10)
        self.expect_open_failure(media, broken)
        self.assertEqual((media.LastErrorCode, media.LastErrorDesc), (894327, "Modul kann nicht geladen werden"))

    def test_an_unreadable_file(self):
        path = os.path.join(self.folder, "locked.wav")
        write_wav(path, noise(1000))
        os.chmod(path, 0)
        script = ("import zorbel; m = zorbel.CreateObject('ZorbelKit.MediaFile'); "
                  "print(m.OpenFile(%r), m.GetStatus(), m.LastErrorCode); print(ascii(m.LastErrorText))" % path)
        root = tempfile.mkdtemp(dir=_ROOT)
        os.chmod(root, 0o777)
        env = dict(os.environ, ZORBEL_ROOT=root, HOME=root, TMPDIR=root, ZORBEL_AUDIO_OUTPUT="none")
        result = subprocess.run(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", sys.executable,
                                 "-c", script], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        first, text = result.stdout.split("\n", 1)
        text = ast.literal_eval(text.strip())
        opened, status, code = first.split()
        self.assertEqual((opened, status), ("0", "0"))
        self.assertNotEqual(code, "0")
        self.assertTrue(text.startswith('Beim Öffnen der Datei "%s" ist ein Fehler aufgetreten:\r\n' % path), text)


class PlayerWindowAndFadesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=_ROOT)
        self.song = os.path.join(self.folder, "song.wav")
        write_wav(self.song, noise(RATE))

    def test_a_click_on_the_player_window_cancels_and_closes(self):
        media = zorbel.CreateObject("ZorbelKit.MediaFile")
        seen = []
        zorbel.connect(media, "UserCanceled", lambda: seen.append(media.GetStatus()))
        zorbel.connect(media, "EndOfMedia", lambda: seen.append("end"))
        self.assertEqual(media.OpenFile(self.song), 1)
        media.Play()
        hwnd = zorbel.FindWindow("frmMediaPlayer")
        self.assertTrue(hwnd)
        self.assertTrue(zorbel.PostMessage(hwnd, WM_LBUTTONDOWN, 1, 0))
        self.assertTrue(zorbel.PostMessage(hwnd, WM_LBUTTONUP, 0, 0))
        zorbel.wait(0.2)
        self.assertEqual(seen, [2])
        self.assertEqual((media.GetStatus(), media.File), (0, ""))
        self.assertEqual(zorbel.FindWindow("frmMediaPlayer"), 0)

    def test_a_video_is_shown_in_the_player_window_at_its_size(self):
        # The player control claims the file by its name and reads its content whatever the name.
        clip = os.path.join(self.folder, "clip.avi")
        if not write_video(clip, "blue", 80, 48):
            self.skipTest("the media framework cannot encode the test video")
        media = zorbel.CreateObject("ZorbelKit.MediaFile")
        ended = []
        zorbel.connect(media, "EndOfMedia", lambda: ended.append(True))
        self.assertEqual(media.OpenFile(clip), 1)
        hwnd = zorbel.FindWindow("frmMediaPlayer")
        media.Play()
        for _ in range(100):
            if ended:
                break
            zorbel.wait(0.05)
        self.assertTrue(ended)
        zorbel.pump()
        # The window is the picture plus the frame around the control.
        image = zorbel.CreateObject("ZorbelKit.DIBSection")
        self.assertTrue(image.Create(80 + 9, 48 + 6))
        image.CaptureWindow(hwnd)
        bits = bytes(ctypes.string_at(image.DIBSectionBitsPtr, image.BytesPerScanLine * image.Height))

        def colour(x, y):
            at = (image.Height - 1 - y) * image.BytesPerScanLine + 3 * x
            return bits[at + 2], bits[at + 1], bits[at]

        for x, y in ((0, 0), (79, 47), (40, 24)):
            red, green, blue = colour(x, y)
            self.assertTrue(blue > 200 and red < 60 and green < 60, (x, y, red, green, blue))
        self.assertLess(colour(80 + 8, 48 + 5)[2], 100)  # the frame is not part of the picture
        media.CloseFile()

    def test_fades_move_the_master_volume_and_restore_it(self):
        media = zorbel.CreateObject("ZorbelKit.MediaFile")
        self.addCleanup(setattr, media, "GlobalVolume", media.GlobalVolume)  # kept for the next process
        media.GlobalVolume = 50000
        media.Repeat = True
        self.assertEqual(media.OpenFile(self.song), 1)
        volumes = []
        # The fade pumps the queue: a timer of the test's event source samples the volume.
        source = zorbel._make_test_event_source()
        zorbel.connect(source, "Tick", lambda _: volumes.append(media.GlobalVolume))
        source.StartTimer(20, 1000)
        media.FadeIn(1)
        self.assertEqual((media.GetStatus(), media.PlayState), (2, 2))
        self.assertEqual(media.GlobalVolume, 50000)
        self.assertGreater(len(volumes), 10)
        self.assertLess(volumes[0], 15000)
        self.assertEqual(volumes, sorted(volumes))
        volumes.clear()
        media.FadeOut(1)
        self.assertEqual(media.GetStatus(), 1)
        self.assertEqual(media.GlobalVolume, 50000)
        self.assertGreater(len(volumes), 10)
        self.assertLess(volumes[-1], 15000)
        self.assertEqual(volumes, sorted(volumes, reverse=True))
        source.StartTimer(20, 0)

    def test_fades_are_heard_from_silence_to_full_and_back(self):
        # A steady level makes the output sample the fade's gain itself.
        steady = os.path.join(self.folder, "steady.wav")
        write_wav(steady, [16000] * (2 * RATE))
        output = os.path.join(self.folder, "fades.wav")
        script = textwrap.dedent("""
            import sys, zorbel
            media = zorbel.CreateObject("ZorbelKit.MediaFile")
            saved = media.GlobalVolume
            media.GlobalVolume = 65535
            media.Repeat = True
            media.OpenFile(sys.argv[1])
            zorbel.wait(0.2)
            media.FadeIn(1)
            zorbel.wait(0.3)
            media.FadeOut(1)
            zorbel.wait(0.3)
            media.GlobalVolume = saved
        """)
        subprocess.run([sys.executable, "-c", script, steady], check=True, timeout=60,
                       env=dict(os.environ, ZORBEL_AUDIO_OUTPUT="wav:" + output))
        left = read_wav(output)[2][0::2]
        loud = [i for i, sample in enumerate(left) if sample]
        heard = left[loud[0]:loud[-1] + 1]

        def level(first, last):  # the loudest sample in that stretch of seconds, as a fraction
            return max(heard[int(first * RATE):int(last * RATE)]) / 16000

        # The fade-in starts near 0 (the fade's clock runs from Play, a little before the first
        # sound arrives), not at the volume set before it. A loaded machine may leave gaps in the
        # sound, so the later checks look at the loudest sample of a stretch.
        self.assertLess(level(0, 0.01), 0.25)
        self.assertTrue(0.25 < level(0.45, 0.55) < 0.85, level(0.45, 0.55))
        self.assertEqual(level(1.05, 1.15), 1)  # the full level again
        self.assertLess(max(heard[-441:]) / 16000, 0.25)  # playback stopped before the volume came back

    def test_selecting_a_mixer_that_does_not_exist(self):
        media = zorbel.CreateObject("ZorbelKit.MediaFile")
        with self.assertRaises(zorbel.Error) as caught:
            media.SetControlMixer(99)
        self.assertEqual(caught.exception.number, 0x8004221F - (1 << 32))
        self.assertTrue(caught.exception.description.startswith("Error selecting mixer - "))


if __name__ == "__main__":
    unittest.main()
