"""The embedded components through the Python module: ToolsC.EncodeMP3 with the encoder program
the library carries, and the installer of the remote-control library with the project's
registration program (ZORBEL_REGISTER, set by the test's environment)."""

import array
import atexit
import math
import os
import shutil
import tempfile
import unittest

from support import write_wav

_ROOT = tempfile.mkdtemp(prefix="zorbel-embed-test-")
atexit.register(shutil.rmtree, _ROOT, True)
_TEMPORARY = os.path.join(_ROOT, "tmp")
os.makedirs(_TEMPORARY)
os.environ["ZORBEL_ROOT"] = os.path.join(_ROOT, "root")
os.environ["HOME"] = _ROOT
os.environ["TMPDIR"] = _TEMPORARY

import zorbel  # noqa: E402

API_CLSID = "{E7B1874E-CB29-4AC4-800A-DC5C156BEC9B}"
BIT_RATES = (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0)
SAMPLE_RATES = (44100, 48000, 32000, 0)


def write_tone_wav(path, seconds, rate=44100, channels=2):
    frames = int(rate * seconds)
    tone = array.array("h", (int(8000 * math.sin(2 * math.pi * 440 * i / rate)) for i in range(frames)))
    samples = array.array("h", (s for s in tone for _ in range(channels)))
    write_wav(os.fsencode(path), samples, channels, rate)


def mp3_frames(path):
    """(sample rate, mono, bit rate of every frame) of a file that is MPEG-1 layer III frames
    from its first byte to its last; AssertionError otherwise."""
    with open(os.fsencode(path), "rb") as f:
        data = f.read()
    at, rates, mono, sample_rate = 0, [], None, None
    while at + 4 <= len(data):
        b0, b1, b2, b3 = data[at:at + 4]
        assert b0 == 0xFF and (b1 & 0xFE) == 0xFA, "no MPEG-1 layer III frame at %d" % at
        bit_rate, sample_rate = BIT_RATES[b2 >> 4], SAMPLE_RATES[(b2 >> 2) & 3]
        assert bit_rate and sample_rate
        rates.append(bit_rate)
        mono = (b3 >> 6) == 3
        at += 144 * bit_rate * 1000 // sample_rate + ((b2 >> 1) & 1)
    assert at == len(data) and rates, "trailing bytes or no frames"
    return sample_rate, mono, rates


def program_files_left():
    return [name for name in os.listdir(_TEMPORARY) if name.startswith("MP3Enc")]


class EncodeMP3(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=_ROOT)

    def test_a_wav_becomes_an_mp3_of_the_same_length(self):
        source = os.path.join(self.folder, "song.wav")
        write_tone_wav(source, 3.0)
        self.assertEqual(zorbel.ToolsC.EncodeMP3(source), (True, os.path.join(self.folder, "song.mp3")))
        sample_rate, mono, rates = mp3_frames(os.path.join(self.folder, "song.mp3"))
        self.assertEqual((sample_rate, mono), (44100, False))
        self.assertEqual(set(rates), {128})
        self.assertAlmostEqual(len(rates) * 1152 / sample_rate, 3.0, delta=0.1)
        self.assertEqual(program_files_left(), [])

    def test_mono_at_a_lower_bit_rate(self):
        source = os.path.join(self.folder, "voice.wav")
        write_tone_wav(source, 1.5, rate=48000)
        ok, name = zorbel.ToolsC.EncodeMP3(source, 64, True)
        self.assertTrue(ok)
        self.assertEqual(mp3_frames(name)[:2], (48000, True))
        self.assertEqual(set(mp3_frames(name)[2]), {64})

    def test_names_reach_the_encoder_byte_for_byte(self):
        names = ["two  spaces.wav", 'quote" and \'single\'.wav', "-128.wav", "-QUIT", "new\nline.wav",
                 os.fsdecode(b"latin1 \xe9\xff.wav"), "no extension"]
        for name in names:
            with self.subTest(name=name):
                source = os.path.join(self.folder, name)
                write_tone_wav(source, 0.5)
                stem = source[:-4] if source.endswith(".wav") else source
                self.assertEqual(zorbel.ToolsC.EncodeMP3(source), (True, stem + ".mp3"))
                mp3_frames(stem + ".mp3")
        self.assertEqual(program_files_left(), [])

    def test_a_file_the_encoder_cannot_read_gives_false(self):
        junk = os.path.join(self.folder, "junk.wav")
        with open(junk, "wb") as f:
            f.write(b"RIFF\x24\x00\x00\x00WAVEfmt garbage")
        for source in (junk, os.path.join(self.folder, "missing.wav")):
            with self.subTest(source=source):
                self.assertEqual(zorbel.ToolsC.EncodeMP3(source), (False, source))
        self.assertFalse(os.path.exists(os.path.join(self.folder, "junk.mp3")))
        self.assertEqual(program_files_left(), [])


class InstallComponent(unittest.TestCase):
    def target(self):
        return os.path.join(os.environ["ZORBEL_ROOT"], "system", "Braxtel.dll")

    def read_target(self):
        with open(self.target(), "rb") as f:
            return f.read()

    def test_installs_the_resource_byte_for_byte_and_registers_it(self):
        resource = zorbel._custom_resource("BRAXTEL")
        if os.path.exists(self.target()):
            os.remove(self.target())
        self.assertTrue(zorbel._install_component("BRAXTEL", "Braxtel.dll", True))
        self.assertEqual(self.read_target(), resource)
        self.assertEqual(zorbel._registered_server(API_CLSID), self.target())
        self.assertEqual([n for n in os.listdir(_TEMPORARY) if n.startswith("Vantrelz")], [])
        try:
            api = zorbel.CreateObject(API_CLSID)
        except zorbel.Error as e:
            if e.number != 429:
                raise
            self.skipTest("the remote-control class is not creatable in this build")
        self.assertIsNotNone(api)

    def test_keeps_a_current_copy_and_replaces_a_damaged_one(self):
        self.assertTrue(zorbel._install_component("BRAXTEL", "Braxtel.dll", False))
        stamp = os.stat(self.target()).st_mtime_ns
        self.assertTrue(zorbel._install_component("BRAXTEL", "Braxtel.dll", False))
        self.assertEqual(os.stat(self.target()).st_mtime_ns, stamp)
        with open(self.target(), "r+b") as f:
            f.seek(100)
            f.write(b"\x00damaged\x00")
        self.assertTrue(zorbel._install_component("BRAXTEL", "Braxtel.dll", True))
        self.assertEqual(self.read_target(), zorbel._custom_resource("BRAXTEL"))
        self.assertEqual(zorbel._registered_server(API_CLSID), self.target())


if __name__ == "__main__":
    unittest.main()
