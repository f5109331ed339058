"""The media control helpers through the Python module: the device list, typed command
strings with their readable answers, the German error texts, the wave header record, PlaySound
and MIDIFile heard on the WAV output, and a disc image of a drive mapped by the environment."""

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

from support import error_number, noise, private_root, write_wav

_ROOT = private_root("zorbel-mci-test-")

SECTOR_FRAMES = 588  # stereo sample frames in one 2352-byte CD sector


def write_disc(folder, sectors):
    """A cue/bin image whose tracks hold noise of their own; returns the cue sheet's path and the samples."""
    lines = ['FILE "disc.bin" BINARY']
    samples = array.array("h")
    start = 0
    for number, count in enumerate(sectors, 1):
        lines += ["  TRACK %02d AUDIO" % number, "    INDEX 01 %02d:%02d:%02d" % (start // 4500, start // 75 % 60,
                                                                             start % 75)]
        samples += noise(count * SECTOR_FRAMES, 2, seed=number)
        start += count
    with open(os.path.join(folder, "disc.bin"), "wb") as f:
        f.write(samples.tobytes())
    cue = os.path.join(folder, "disc.cue")
    with open(cue, "w") as f:
        f.write("\n".join(lines) + "\n")
    return cue, samples


_DISC_FOLDER = tempfile.mkdtemp(dir=_ROOT)
DISC_CUE, DISC_SAMPLES = write_disc(_DISC_FOLDER, [75, 150, 30])
os.environ["ZORBEL_CD_DRIVES"] = "D:=%s;E:=" % DISC_CUE
os.environ["ZORBEL_AUDIO_OUTPUT"] = "none"

import zorbel  # noqa: E402  (after the environment is set)

TOOLS = zorbel.ToolsC


def heard_in_child(script, *args):
    """Runs a script in a process of its own with the WAV output; returns the samples heard."""
    folder = tempfile.mkdtemp(dir=_ROOT)
    output = os.path.join(folder, "out.wav")
    env = dict(os.environ, ZORBEL_AUDIO_OUTPUT="wav:" + output)
    subprocess.run([sys.executable, "-c", textwrap.dedent(script)] + list(args), env=env, check=True, timeout=120)
    with wave.open(output) as w:
        return array.array("h", w.readframes(w.getnframes()))


def sounding(samples):
    """The samples from the first one that is not 0."""
    for i, s in enumerate(samples):
        if s:
            return samples[i - i % 2:]
    return array.array("h")


class DeviceListTest(unittest.TestCase):
    def test_the_four_device_types_in_order(self):
        devices = zorbel.CreateObject("ZorbelKit.MCIDevices")
        names = ["cdaudio", "sequencer", "waveaudio", "mpegvideo"]
        self.assertEqual(devices.Count, 4)
        self.assertEqual([d.key for d in devices], names)
        self.assertEqual(devices.Item(1)[0].key, "cdaudio")
        self.assertEqual(devices.Item("waveaudio")[0].key, "waveaudio")
        for device in devices:
            self.assertTrue(device.Description.strip(), device.key)

    def test_a_device_made_by_the_host_asks_its_own_key(self):
        device = zorbel.CreateObject("ZorbelKit.MCIDevice")
        self.assertEqual(device.Description, "")
        device.key = "   "
        self.assertEqual(device.Description, "")
        device.key = "sequencer"
        self.assertEqual(device.Description, TOOLS.MCIPromptSendString("info sequencer product")[5:-1])


class PromptTest(unittest.TestCase):
    def test_answers_as_the_helper_words_them(self):
        cases = [
            ("sysinfo all quantity", "OK. (4)"),
            ("sysinfo all name 1\0 and more", "OK. (cdaudio)"),  # a command ends at its first NUL
            ("sysinfo all name 4", "OK. (mpegvideo)"),
            ("open cdaudio alias prompt", "OK. (1)"),
            ("status prompt number of tracks", "OK. (3)"),
            ("set prompt time format tmsf", "OK."),
            ("status prompt position track 2", "OK. (02:00:00:00)"),
            ("status prompt length track 2", "OK. (00:02:00)"),
            ("status prompt bogus", "Fehler: Unbekanntes Schlüsselwort"),
            ("open cdaudio alias prompt", "Fehler: Geräte-Alias berits vorhanden"),
            ("close prompt", "OK."),
            ("status nosuch mode", "Fehler: Ungültiger Gerätename"),
            ("", "Fehler: Befehlszeichenfolge fehlt"),
            ('open "half', "Fehler: Keine abschließenden Anführungszeichen"),
            ("dance", "Fehler: Unbekannter Befehl"),
            ("x" * 20000, "Fehler: Parameter-Überlauf"),
        ]
        for command, answer in cases:
            with self.subTest(command=command[:40]):
                self.assertEqual(TOOLS.MCIPromptSendString(command), answer)

    def test_the_error_texts(self):
        cases = [(263, "Ungültiger Gerätename"), (258, "Unbekannter Fehler Nr. 2"), (0, "Unbekannter Fehler Nr. -256"),
                 (289, "Geräte-Alias berits vorhanden"), (343, "MIDI-Sequencer: Keine MIDI-Umgebung aktiv"),
                 (349, "Datei-Schreibfehler"), (350, "Unbekannter Fehler Nr. 94"),
                 (-32512, "Unbekannter Fehler Nr. -32768")]
        for code, text in cases:
            with self.subTest(code=code):
                self.assertEqual(TOOLS.GetMCIErrorDesc(code), text)
        self.assertEqual(error_number(TOOLS.GetMCIErrorDesc, -32513), 6)


class WaveInfoTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(dir=_ROOT)

    def test_a_pcm_file_fills_the_record(self):
        path = write_wav(os.path.join(self.folder, "s.wav"), noise(100, 2))
        info = zorbel.WAVInfo()
        result, filled = TOOLS.GetWaveInfo(path, info)
        self.assertTrue(result)
        self.assertEqual((info.Riff_Format, info.ChunkID, info.fmt), (0x46464952, 0x45564157, 0x20746D66))
        self.assertEqual((info.Wave_Format, info.Channels, info.SamplesPerSecond, info.AverageBytesPerSecond,
                          info.BlockAlign), (1, 2, 44100, 176400, 4))
        self.assertEqual(info.chunk_size, 36 + 400)
        self.assertEqual(filled, info)

    def test_other_files_say_false(self):
        path = write_wav(os.path.join(self.folder, "s.wav"), noise(100, 1), channels=1)
        with open(path, "rb") as f:
            data = bytearray(f.read())
        data[12:16] = b"LIST"
        other = os.path.join(self.folder, "list.wav")
        with open(other, "wb") as f:
            f.write(data)
        info = zorbel.WAVInfo()
        self.assertFalse(TOOLS.GetWaveInfo(other, info)[0])
        self.assertEqual((info.Channels, info.SamplesPerSecond), (1, 44100))  # filled all the same
        untouched = zorbel.WAVInfo(Channels=7)
        self.assertFalse(TOOLS.GetWaveInfo(os.path.join(self.folder, "missing.wav"), untouched)[0])
        self.assertEqual(untouched.Channels, 7)


PLAY_SOUND = """
    import sys, time, zorbel
    tools = zorbel.ToolsC
    tools.PlaySound("   ")
    start = time.monotonic()
    tools.PlaySound(sys.argv[1], True, True)
    assert time.monotonic() - start < 0.2, "a background sound returns at once"
    time.sleep(0.3)
    start = time.monotonic()
    tools.PlaySound(sys.argv[2])
    assert time.monotonic() - start >= 0.25, "a synchronous sound takes its time"
"""


class PlaySoundTest(unittest.TestCase):
    def test_a_new_sound_stops_the_looping_one_and_sounds_unchanged(self):
        folder = tempfile.mkdtemp(dir=_ROOT)
        loop = write_wav(os.path.join(folder, "loop.wav"), array.array("h", [1000, -1000] * 2205))
        last_samples = noise(44100 // 4, 2)
        last = write_wav(os.path.join(folder, "last.wav"), last_samples)
        heard = heard_in_child(PLAY_SOUND, loop, last)
        self.assertEqual(sounding(heard)[:4], array.array("h", [1000, -1000, 1000, -1000]))
        data, pattern = heard.tobytes(), last_samples.tobytes()
        at = data.find(pattern)
        self.assertGreater(at, 0, "the last sound is heard bit for bit, unmixed")
        self.assertFalse(any(heard[(at + len(pattern)) // 2:]), "the loop was stopped")


MIDI_PLAYER = """
    import sys, time, zorbel
    m = zorbel.CreateObject("ZorbelKit.MIDIFile")
    assert m.GetStatus() == 0 and m.DeviceAlias.startswith("A")
    m.Play()
    assert m.GetStatus() == 0, "nothing to play without a file"
    m.File = sys.argv[1] + ".missing"
    assert m.File == ""
    m.File = "  " + sys.argv[1] + " "
    assert m.File == sys.argv[1], m.File
    m.Play()
    assert m.GetStatus() == 2
    assert 900 <= m.Length <= 1100, m.Length
    m.DeviceAlias = "other"
    assert m.DeviceAlias != "other"
    time.sleep(1.4)
    assert m.position >= 900, m.position
    m.Pause()
    assert m.GetStatus() == 1
    m.CloseFile()
    assert (m.GetStatus(), m.File) == (0, "")
"""


def midi_song(path):
    """A format 0 song of one second: a chord of four quarter notes at 120 beats a minute."""
    events = bytearray(b"\x00\xC0\x00")
    for _ in range(2):
        events += b"\x00\x90\x3C\x64\x00\x90\x40\x64\x00\x90\x43\x64"
        events += b"\x83\x60\x80\x3C\x00\x00\x80\x40\x00\x00\x80\x43\x00"
    events += b"\x00\xFF\x2F\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(events)) + events)
    return path


class MidiFileTest(unittest.TestCase):
    def test_a_song_sounds_through_the_sequencer(self):
        folder = tempfile.mkdtemp(dir=_ROOT)
        song = midi_song(os.path.join(folder, "Song Of Mine.MID"))
        probe = TOOLS.MCIPromptSendString('open "%s" alias probe' % song)
        if probe == "Fehler: Treiber kann nicht geladen werden":
            self.skipTest("no SoundFont on this machine")
        self.assertEqual(TOOLS.MCIPromptSendString("close probe"), "OK.")
        heard = heard_in_child(MIDI_PLAYER, song)
        self.assertGreater(max(abs(s) for s in heard), 1000)

    def test_two_objects_of_one_tick_share_their_alias_until_the_host_sets_one(self):
        folder = tempfile.mkdtemp(dir=_ROOT)
        song = midi_song(os.path.join(folder, "a.mid"))
        if TOOLS.MCIPromptSendString('open "%s" alias probe' % song).startswith("Fehler"):
            self.skipTest("no sequencer on this machine")
        TOOLS.MCIPromptSendString("close probe")
        first = zorbel.CreateObject("ZorbelKit.MIDIFile")
        second = zorbel.CreateObject("ZorbelKit.MIDIFile")
        if first.DeviceAlias != second.DeviceAlias:
            self.skipTest("the clock ticked between the two")
        first.File = second.File = song
        first.OpenFile()
        second.OpenFile()
        self.assertEqual((first.GetStatus(), second.GetStatus()), (1, 0))
        second.DeviceAlias = "second"
        second.OpenFile()
        self.assertEqual(second.GetStatus(), 1)
        del first, second
        self.assertEqual(TOOLS.MCIPromptSendString("sysinfo all quantity open"), "OK. (0)")


CD_PLAYER = """
    import sys, zorbel
    tools = zorbel.ToolsC
    for command in ("open cdaudio alias disc", "set disc time format tmsf", "play disc from 2 to 3 wait",
                    "close disc"):
        assert tools.MCIPromptSendString(command).startswith("OK."), command
"""


class DiscTest(unittest.TestCase):
    def test_a_track_plays_bit_for_bit(self):
        heard = sounding(heard_in_child(CD_PLAYER))
        track = DISC_SAMPLES[75 * SECTOR_FRAMES * 2:225 * SECTOR_FRAMES * 2]
        self.assertEqual(heard[:len(track)], track)
        self.assertFalse(any(heard[len(track):]))

    def test_the_empty_drive_has_no_disc(self):
        self.assertEqual(TOOLS.MCIPromptSendString("open E: type cdaudio alias empty"), "OK. (1)")
        self.assertEqual(TOOLS.MCIPromptSendString("status empty media present"), "OK. (false)")
        self.assertEqual(TOOLS.MCIPromptSendString("play empty"), "Fehler: Gerät nicht bereit")
        self.assertEqual(TOOLS.MCIPromptSendString("close empty"), "OK.")


if __name__ == "__main__":
    unittest.main()
