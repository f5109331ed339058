"""SoundBuffer through the Python module: buffers heard on the WAV output at the level their
volume gives, mixed, panned and pitched, the eight effects, the watch window removing PlaySound
buffers, and bad input answered by the results and LastDSError."""

import array
import math
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest
import wave

from support import private_root, write_wav

_ROOT = private_root("zorbel-sound-test-")
os.environ.pop("ZORBEL_MIXER_LAYOUT", None)

import zorbel  # noqa: E402

RATE = 44100
BAD_FORMAT, INVALID_PARAM = 0x88780064 - (1 << 32), 0x80070057 - (1 << 32)
EFFECTS = ["GUID_DSFX_STANDARD_CHORUS", "GUID_DSFX_STANDARD_COMPRESSOR", "GUID_DSFX_STANDARD_DISTORTION",
           "GUID_DSFX_STANDARD_ECHO", "GUID_DSFX_STANDARD_FLANGER", "GUID_DSFX_STANDARD_GARGLE",
           "GUID_DSFX_STANDARD_PARAMEQ", "GUID_DSFX_WAVES_REVERB"]


def write_tone(path, seconds=0.3, freq=441.0, amplitude=16000, rate=RATE, channels=1):
    frames = int(seconds * rate)
    samples = array.array("h")
    for i in range(frames):
        value = int(round(amplitude * math.sin(2 * math.pi * freq * i / rate)))
        samples.extend([value] * channels)
    return write_wav(path, samples, channels, rate)


def new_folder():
    return tempfile.mkdtemp(dir=_ROOT)


class Heard:
    """The WAV output of a child process, cut from the first sounding frame on."""

    def __init__(self, path):
        with wave.open(path) as w:
            samples = array.array("h", w.readframes(w.getnframes()))
        self.left, self.right = samples[0::2], samples[1::2]
        start = next((i for i in range(len(self.left)) if abs(self.left[i]) > 64 or abs(self.right[i]) > 64), 0)
        self.left, self.right = self.left[start:], self.right[start:]

    def peak(self, first=0.0, last=None, side=None):
        sides = [self.left, self.right] if side is None else [side]
        a, b = int(first * RATE), None if last is None else int(last * RATE)
        return max((max((abs(s) for s in channel[a:b]), default=0) for channel in sides), default=0)

    def sounding_seconds(self):
        last = max((i for i in range(len(self.left)) if abs(self.left[i]) > 64 or abs(self.right[i]) > 64), default=0)
        return last / RATE

    def crossings(self, first, last):
        part = self.left[int(first * RATE):int(last * RATE)]
        return sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)


def run_child(body, seconds):
    """Runs `body` with `sb` (a SoundBuffer) in a process that writes its sound to a WAV file."""
    folder = new_folder()
    output = os.path.join(folder, "out.wav")
    script = "import sys, zorbel\nsb = zorbel.CreateObject('ZorbelKit.SoundBuffer')\n" + textwrap.dedent(body) + \
        "\nzorbel.wait(%s)\n" % seconds
    env = dict(os.environ, ZORBEL_AUDIO_OUTPUT="wav:" + output)
    subprocess.run([sys.executable, "-c", script], env=env, check=True, timeout=60, cwd=folder)
    return Heard(output)


class SoundOutputTest(unittest.TestCase):
    def setUp(self):
        self.tone = write_tone(os.path.join(new_folder(), "tone.wav"))

    def play(self, arguments="", effects=(), seconds=0.6):
        lines = ["sb.AddEffect(%r, %r)" % e for e in effects]
        lines.append("n = sb.AddBuffer(%r%s)" % (self.tone, arguments))
        lines.append("assert n == 1, (n, sb.LastDSError)")
        lines.append("sb.BufferStart(1, True)")
        return run_child("\n".join(lines), seconds)

    def test_volume_gives_the_classic_level_and_full_volume_is_bit_exact(self):
        full = self.play()
        self.assertEqual(full.peak(), 16000)
        expected = [int(round(16000 * math.sin(2 * math.pi * 441 * i / RATE))) for i in range(2000)]
        first = next(i for i, v in enumerate(expected) if abs(v) > 64)
        self.assertEqual(list(full.left[:500]), expected[first:first + 500])
        self.assertEqual(list(full.right[:500]), expected[first:first + 500])
        self.assertAlmostEqual(self.play(", 0, -600").peak() / 16000, 10 ** (-600 / 2000), delta=0.01)
        self.assertEqual(self.play(", 0, 0").peak(), 0)  # volume 0 is silence
        self.assertEqual(self.play(", 0, 50").peak(), 16000)

    def test_two_buffers_mix(self):
        heard = run_child("""
            a, b = sb.AddBuffer(%r), sb.AddBuffer(%r)
            sb.BufferStart(a, True)
            sb.BufferStart(b, True)
        """ % (self.tone, self.tone), 0.6)
        self.assertGreater(heard.peak(), 24000)  # in step they add up

    def test_pan_moves_the_sound_to_one_side(self):
        left = self.play(", 0, -1, 0, -10000")
        self.assertEqual(left.peak(side=left.right), 0)
        self.assertEqual(left.peak(side=left.left), 16000)
        right = self.play(", 0, -1, 0, 600")
        self.assertAlmostEqual(right.peak(side=right.left) / 16000, 10 ** (-600 / 2000), delta=0.01)

    def test_frequency_changes_the_pitch_and_the_length(self):
        normal, double = self.play(), self.play(", 0, -1, 88200")
        self.assertAlmostEqual(double.sounding_seconds(), normal.sounding_seconds() / 2, delta=0.02)
        self.assertAlmostEqual(double.crossings(0, 0.1) / normal.crossings(0, 0.1), 2, delta=0.1)

    def test_echo_adds_the_delayed_copy_after_the_dry_sound(self):
        heard = self.play(effects=[("GUID_DSFX_STANDARD_ECHO", "50;0;400;400;0")], seconds=1.0)
        self.assertAlmostEqual(heard.peak(0, 0.3), 8000, delta=100)  # half dry
        self.assertEqual(heard.peak(0.31, 0.39), 0)
        self.assertAlmostEqual(heard.peak(0.41, 0.69), 8000, delta=100)  # half wet, 400 ms later
        self.assertAlmostEqual(heard.sounding_seconds(), 0.7, delta=0.02)

    def test_each_effect_is_accepted_and_changes_the_sound_except_a_flat_equaliser(self):
        dry = self.play()
        for name in EFFECTS:
            with self.subTest(effect=name):
                wet = self.play(effects=[(name, "")], seconds=0.8)
                difference = max(abs(a - b) for a, b in zip(dry.left[:10000], wet.left[:10000]))
                if name.endswith("PARAMEQ"):
                    self.assertEqual(difference, 0)
                else:
                    self.assertGreater(difference, 1000)

    def test_the_wave_line_of_the_software_mixer_scales_the_buffers(self):
        heard = run_child("""
            mixers = zorbel.CreateObject("ZorbelKit.Mixers")
            mixer = mixers.Item(1)[0]
            destinations = mixer.Destinations
            speakers = destinations.Item(1)[0]
            lines = speakers.Lines
            volume, mute = list(lines.Item(1)[0].MControls)
            volume.SetChannelValue(1, 32768)  # every channel of the control
            sb.AddBuffer(%r)
            sb.BufferStart(1, True)
            zorbel.wait(0.6)
            volume.SetChannelValue(1, 65535)
        """ % self.tone, 0)
        self.assertAlmostEqual(heard.peak(side=heard.left) / 16000, 32768 / 65535, delta=0.01)
        self.assertAlmostEqual(heard.peak(side=heard.right) / 16000, 32768 / 65535, delta=0.01)

    def test_frequency_leaves_the_effects_out(self):
        heard = self.play(", 0, -1, 44100", effects=[("GUID_DSFX_STANDARD_ECHO", "")], seconds=0.9)
        self.assertEqual(heard.peak(), 16000)
        self.assertLess(heard.sounding_seconds(), 0.32)


def tools_play_sound():
    """Whether ToolsC has its simple sound routine, through which the wave-playing driver plays."""
    try:
        return zorbel.CreateObject("ZorbelKit.ToolsC").PlaySound is not None
    except (AttributeError, zorbel.Error):
        return False


class PlaySoundTest(unittest.TestCase):
    @unittest.skipUnless(tools_play_sound(), "ToolsC.PlaySound is not part of this build")
    def test_the_wave_playing_driver_plays_through_the_tools_routine(self):
        tone = write_tone(os.path.join(new_folder(), "tone.wav"), seconds=0.4)
        heard = run_child("""
            import time
            started = time.monotonic()
            assert sb.PlaySound(%r) == 0  # driver 0 counts as the wave-playing driver
            assert time.monotonic() - started > 0.35, "played in the foreground"
            assert sb.m_BufCol is None or sb.m_BufCol.Count() == 0
        """ % tone, 0.2)
        self.assertGreater(heard.peak(), 4000)  # the level is the tools routine's business
        self.assertAlmostEqual(heard.sounding_seconds(), 0.4, delta=0.03)

    def test_play_sound_buffers_leave_the_collection_within_a_second_of_their_end(self):
        tone = write_tone(os.path.join(new_folder(), "tone.wav"), seconds=0.2)
        sb = zorbel.CreateObject("ZorbelKit.SoundBuffer")
        self.assertEqual(sb.AddBuffer(tone), 1)
        self.assertEqual(sb.PlaySound(tone, 4), 0)
        self.assertEqual(sb.PlaySound(tone, 4), 0)
        self.assertEqual(sb.m_BufCol.Count(), 3)
        zorbel.wait(1.2)
        self.assertEqual(sb.m_BufCol.Count(), 1)  # the kept buffer stays
        self.assertEqual(sb.AddBuffer(tone), 2)
        sb.BufferRemove(1)
        self.assertEqual(sb.AddBuffer(tone), 1)  # numbers are reused

    def test_a_buffer_removed_while_watched_leaves_the_watch_list(self):
        tone = write_tone(os.path.join(new_folder(), "tone.wav"), seconds=2)
        sb = zorbel.CreateObject("ZorbelKit.SoundBuffer")
        sb.PlaySound(tone, 4)
        sb.BufferRemove(1)
        self.assertEqual(sb.AddBuffer(tone), 1)
        sb.BufferStart(1)
        zorbel.wait(0.7)  # a tick runs: the kept buffer 1 is not the removed PlaySound buffer
        self.assertEqual(sb.m_BufCol.Count(), 1)
        del sb  # released while sounding


class BadInputTest(unittest.TestCase):
    def setUp(self):
        self.folder = new_folder()
        self.sb = zorbel.CreateObject("ZorbelKit.SoundBuffer")
        self.tone = write_tone(os.path.join(self.folder, "tone.wav"))

    def file(self, name, content):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def test_files_that_are_no_sound_fail_with_the_file_result(self):
        with open(self.tone, "rb") as f:
            good = f.read()
        zero_channels = bytearray(good)
        zero_channels[22:24] = b"\0\0"
        absurd_rate = bytearray(good)
        absurd_rate[24:28] = (3_000_000_000).to_bytes(4, "little")
        cases = {"text.wav": b"hello, not a sound", "empty.wav": b"", "truncated.wav": good[:30],
                 "header-only.wav": good[:44], "zero-channels.wav": bytes(zero_channels),
                 "absurd-rate.wav": bytes(absurd_rate)}
        for name, content in cases.items():
            with self.subTest(file=name):
                self.sb.LastDSError = 0
                self.assertEqual(self.sb.AddBuffer(self.file(name, content)), -3)
                self.assertEqual(self.sb.LastDSError, BAD_FORMAT)
                self.assertEqual(self.sb.PlaySound(self.file(name, content), 4), -3)

    def test_missing_files_unknown_drivers_and_numbers(self):
        self.assertEqual(self.sb.PlaySound(os.path.join(self.folder, "none.wav"), 4), -1)
        self.assertEqual(self.sb.AddBuffer(os.path.join(self.folder, "none.wav")), 0)
        self.assertEqual(self.sb.AddBuffer(self.tone, 2), 0)
        self.assertEqual(self.sb.PlaySound(self.tone, 3), 0)
        self.sb.BufferStart(7)  # before DirectSound started: nothing
        self.assertEqual(self.sb.AddBuffer(self.tone), 1)
        self.sb.BufferStart(7)
        self.sb.BufferStop(7)
        with self.assertRaises(zorbel.Error) as raised:
            self.sb.BufferRemove(7)
        self.assertEqual(raised.exception.number, 5)
        # A collection the host replaced with Nothing: start and stop look up quietly, removing
        # and adding use it and raise the object error.
        self.sb.m_BufCol = None
        self.sb.BufferStart(1)
        self.sb.BufferStop(1)
        for call in (lambda: self.sb.BufferRemove(1), lambda: self.sb.AddBuffer(self.tone)):
            with self.assertRaises(zorbel.Error) as raised:
                call()
            self.assertEqual(raised.exception.number, 91)

    def test_device_that_names_no_device_fails_with_the_device_result(self):
        self.sb.Device = "{00000000-0000-0000-0000-000000000001}"
        self.assertEqual(self.sb.AddBuffer(self.tone), -2)
        self.assertEqual(self.sb.AddBuffer(self.tone, 0, -1, 0, 0, "{DEF00000-9C6D-47ED-AAF1-4DDA8F2B5C03}"), 1)

    def test_unknown_effects_and_parameters_out_of_range_fail_with_the_effects_result(self):
        cases = [("GUID_DSFX_STANDARD_NOTHING", "", INVALID_PARAM), ("", "", INVALID_PARAM),
                 ("GUID_DSFX_STANDARD_ECHO", "50;50;2001", INVALID_PARAM),
                 ("GUID_DSFX_STANDARD_ECHO", "50;50;500;500;2", INVALID_PARAM),
                 ("GUID_DSFX_STANDARD_ECHO", "fifty", INVALID_PARAM),
                 ("GUID_DSFX_STANDARD_ECHO", "1;2;3;4;0;6", INVALID_PARAM),
                 ("GUID_DSFX_STANDARD_CHORUS", ";;100", INVALID_PARAM),
                 ("GUID_DSFX_STANDARD_CHORUS", ";;;;;21", INVALID_PARAM),
                 ("GUID_DSFX_STANDARD_GARGLE", "20", INVALID_PARAM)]
        for name, parameters, error in cases:
            with self.subTest(effect=name, parameters=parameters):
                sb = zorbel.CreateObject("ZorbelKit.SoundBuffer")
                sb.AddEffect(name, parameters)
                self.assertEqual(sb.AddBuffer(self.tone), -4)
                self.assertEqual(sb.LastDSError, error)
                self.assertEqual(sb.m_BufCol.Count(), 1)  # the buffer was kept
        good = zorbel.CreateObject("ZorbelKit.SoundBuffer")
        good.AddEffect(" guid_dsfx_standard_chorus ", "\"40\";;-99;10;0;20;4")
        good.AddEffect("GUID_DSFX_STANDARD_ECHO", "100;100;1;2000;1")
        self.assertEqual(good.AddBuffer(self.tone), 1)

    def test_volume_pan_and_frequency_outside_their_ranges_raise_the_invalid_parameter_error(self):
        for arguments in [(0, -10001), (0, -1, 50), (0, -1, 100001), (0, -1, 0, 10001)]:
            with self.subTest(arguments=arguments):
                with self.assertRaises(zorbel.Error) as raised:
                    self.sb.AddBuffer(self.tone, *arguments)
                self.assertEqual(raised.exception.number, INVALID_PARAM)

    def test_stored_properties_change_nothing(self):
        for name, value in (("Channels", 2), ("sampleRate", 22050), ("BitRate", 8), ("hwnd", 0)):
            setattr(self.sb, name, value)
            self.assertEqual(getattr(self.sb, name), value)
        self.assertEqual(self.sb.AddBuffer(self.tone), 1)


if __name__ == "__main__":
    unittest.main()
