"""MIDIFile through the Python module: a MIDI file written by the test opens, plays and sounds
in the WAV output for its length, with the tempo change in its length and position; a file
that is not MIDI leaves the object closed."""

import array
import os
import struct
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest
import wave

from support import private_root

_ROOT = private_root("zorbel-midi-test-")

import zorbel  # noqa: E402  (after the environment is set)


def vlq(value):
    groups = [value & 0x7F]
    value >>= 7
    while value:
        groups.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(groups))


def write_midi(path):
    """An organ chord held one second at 120 beats a minute, then two quarters at twice the
    tempo: 1.5 s in all (2.0 s if the tempo change were missed)."""
    events = [
        (0, b"\xFF\x51\x03" + (500000).to_bytes(3, "big")),
        (0, b"\xC0\x10"),
        (0, b"\x90\x3C\x64"),
        (0, b"\x90\x40\x64"),
        (960, b"\xFF\x51\x03" + (250000).to_bytes(3, "big")),
        (960, b"\x80\x3C\x40"),
        (0, b"\x80\x40\x40"),
        (0, b"\xFF\x2F\x00"),
    ]
    track = b"".join(vlq(delta) + data for delta, data in events)
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(track)) + track)
    return path


class MIDIFileTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=_ROOT)
        self.song = write_midi(os.path.join(self.folder, "chord.mid"))

    def test_plays_pauses_and_closes_with_the_songs_length_and_position(self):
        player = zorbel.CreateObject("ZorbelKit.MIDIFile")
        player.DeviceAlias = "midi_test_song"
        player.File = self.song
        player.Play()
        self.assertEqual(player.GetStatus(), 2)
        self.assertEqual(player.Length, 1500)
        time.sleep(0.4)
        self.assertGreater(player.position, 200)
        player.Pause()
        self.assertEqual(player.GetStatus(), 1)
        paused = player.position
        time.sleep(0.2)
        self.assertEqual(player.position, paused)
        player.CloseFile()
        self.assertEqual(player.GetStatus(), 0)
        self.assertEqual(player.File, "")
        self.assertEqual(player.Length, 0)

    def test_file_and_alias_take_what_the_object_allows(self):
        player = zorbel.CreateObject("ZorbelKit.MIDIFile")
        player.DeviceAlias = "midi_test_names"
        names = [
            ("  %s  " % self.song, self.song),  # trimmed
            (self.song + "\0 and more", self.song),  # the name ends at its first NUL
            (os.path.join(self.folder, "missing.mid"), self.song),  # ignored: no such file
            (self.folder, self.song),  # ignored: a folder
            ("", self.song),
        ]
        for written, kept in names:
            with self.subTest(written=written):
                player.File = written
                self.assertEqual(player.File, kept)
        player.OpenFile()
        self.assertEqual(player.GetStatus(), 1)
        player.DeviceAlias = "other"
        player.File = write_midi(os.path.join(self.folder, "other.mid"))
        self.assertEqual((player.DeviceAlias, player.File), ("midi_test_names", self.song))
        # Closed from outside: the close fails, the state stays, the name goes all the same.
        self.assertEqual(zorbel.ToolsC.MCIPromptSendString("close midi_test_names"), "OK.")
        player.CloseFile()
        self.assertEqual((player.GetStatus(), player.File), (1, ""))

    def test_a_file_that_is_not_midi_stays_closed(self):
        text = os.path.join(self.folder, "text.mid")
        with open(text, "w") as f:
            f.write("not a MIDI file")
        player = zorbel.CreateObject("ZorbelKit.MIDIFile")
        player.DeviceAlias = "midi_test_text"
        player.File = text
        player.Play()
        self.assertEqual(player.GetStatus(), 0)


SONG_PLAYER = textwrap.dedent("""
    import sys, zorbel
    player = zorbel.CreateObject("ZorbelKit.MIDIFile")
    player.File = sys.argv[1]
    player.Play()
    zorbel.wait(2.2)
    player.CloseFile()
""")


class MIDIFileSoundTest(unittest.TestCase):
    def test_the_song_sounds_in_the_wav_output_for_its_length(self):
        folder = tempfile.mkdtemp(dir=_ROOT)
        song = write_midi(os.path.join(folder, "chord.mid"))
        output = os.path.join(folder, "out.wav")
        env = dict(os.environ, ZORBEL_AUDIO_OUTPUT="wav:" + output)
        subprocess.run([sys.executable, "-c", SONG_PLAYER, song], env=env, check=True, timeout=60)
        with wave.open(output) as w:
            rate = w.getframerate()
            samples = array.array("h", w.readframes(w.getnframes()))
        loud = [i for i, s in enumerate(samples) if abs(s) > 400]
        self.assertTrue(loud, "the output is silent")
        self.assertGreater(max(abs(s) for s in samples), 1000)
        self.assertAlmostEqual((loud[-1] - loud[0]) / 2 / rate, 1.5, delta=0.2)


if __name__ == "__main__":
    unittest.main()
