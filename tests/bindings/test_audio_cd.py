"""AudioCD through the Python module, over cue/bin images that the test writes: the queries in
the three time formats as the image's table of contents implies, the door, the errors of
failing commands, and a chosen track played to the WAV output bit for bit."""

import array
import os
import random
import re
import subprocess
import sys
import textwrap
import time
import unittest
import wave

from support import private_root

_ROOT = private_root("zorbel-cd-test-")

SECTOR_SAMPLES = 588 * 2


def write_image(name, tracks):
    """Writes <name>.bin and <name>.cue; tracks are (sectors, index00 sectors, pregap frames).
    Every sample is odd, so never zero, and differs from track to track."""
    generator = random.Random(name)
    samples = array.array("h")
    lines = ['REM a test disc', 'FILE "%s.bin" BINARY' % name]
    sector = 0
    for number, (sectors, index0, pregap) in enumerate(tracks, 1):
        lines.append("  TRACK %02d AUDIO" % number)
        if pregap:
            lines.append("    PREGAP %s" % msf(pregap))
        if index0:
            lines.append("    INDEX 00 %s" % msf(sector))
        lines.append("    INDEX 01 %s" % msf(sector + index0))
        sector += index0 + sectors
        samples.extend(generator.randrange(-32767, 32767, 2) for _ in range((index0 + sectors) * SECTOR_SAMPLES))
    with open(os.path.join(_ROOT, name + ".bin"), "wb") as f:
        f.write(samples.tobytes())
    cue = os.path.join(_ROOT, name + ".cue")
    with open(cue, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")
    return cue, samples


def msf(frames):
    return "%02d:%02d:%02d" % (frames // 75 // 60, frames // 75 % 60, frames % 75)


# Track 1: 75 sectors. Track 2: 15 sectors of INDEX 00, then 60. Track 3: a 75-frame PREGAP,
# then 40 sectors. Starts on the disc: 150, 150 + 90 = 240, 150 + 150 + 75 = 375; lead-out 415.
CUE, BIN_SAMPLES = write_image("disc", [(75, 0, 0), (60, 15, 0), (40, 0, 75)])
TRACK2_INDEX1_SECTOR = 90
os.environ["ZORBEL_CD_DRIVES"] = "D:=%s;E:=;F:=%s" % (CUE, os.path.join(_ROOT, "missing.cue"))

import zorbel  # noqa: E402  (after the environment is set)

MCI_ERROR = -2147221504  # 0x80040000 as a signed 32-bit error number


def mci_error(call, *args):
    try:
        call(*args)
    except zorbel.Error as e:
        return e.number - MCI_ERROR, e.description
    return None


def german(code):
    return "MCI-Fehler: " + zorbel.CreateObject("ZorbelKit.ToolsC").GetMCIErrorDesc(code)


class AudioCDTest(unittest.TestCase):
    def setUp(self):
        self.cd = zorbel.CreateObject("ZorbelKit.AudioCD")

    def tearDown(self):
        del self.cd  # releasing closes the device and frees the alias

    def open(self, drive="D:"):
        self.cd.OpenCD(drive)
        self.assertEqual(self.cd.GetStatus(), 1)

    def test_a_new_object_has_an_alias_of_b_and_up_to_three_digits(self):
        self.assertRegex(self.cd.DeviceAlias, r"^B\d{1,3}$")

    def test_queries_answer_the_table_of_contents_in_each_time_format(self):
        self.open()
        cases = {
            0: dict(position="2000", StartPosition="2000", TotalLength="3533",
                    lengths=["1200", "1800", "533"], starts=["2000", "3200", "5000"]),
            1: dict(position="00:02:00", StartPosition="00:02:00", TotalLength="00:03:40",
                    lengths=["00:01:15", "00:01:60", "00:00:40"], starts=["00:02:00", "00:03:15", "00:05:00"]),
            2: dict(position="01:00:00:00", StartPosition="01:00:00:00", TotalLength="00:03:40",
                    lengths=["00:01:15", "00:01:60", "00:00:40"],
                    starts=["01:00:00:00", "02:00:00:00", "03:00:00:00"]),
        }
        for time_format, expected in cases.items():
            with self.subTest(time_format=time_format):
                self.cd.TimeFormat = time_format
                self.assertEqual(self.cd.TimeFormat, time_format)
                self.assertEqual(self.cd.position, expected["position"])
                self.assertEqual(self.cd.StartPosition, expected["StartPosition"])
                self.assertEqual(self.cd.TotalLength, expected["TotalLength"])
                self.assertEqual([self.cd.TrackLength(t) for t in (1, 2, 3)], expected["lengths"])
                self.assertEqual([self.cd.TrackPosition(t) for t in (1, 2, 3)], expected["starts"])
        self.assertEqual(self.cd.TotalTracks, 3)
        self.assertEqual(self.cd.CurrentTrack, 1)
        self.assertEqual([self.cd.TrackType(t) for t in (1, 2, 3)], ["audio"] * 3)
        self.assertIs(self.cd.CDPresent, True)
        self.assertEqual(self.cd.Mode, "stopped")

    def test_msf_chosen_before_the_open_is_what_the_disc_answers_in(self):
        # OpenCD only sets milliseconds; a disc answers in msf until told otherwise.
        self.cd.TimeFormat = 1
        self.open()
        self.assertEqual(self.cd.TimeFormat, 1)
        self.assertEqual(self.cd.TotalLength, "00:03:40")
        self.assertEqual(self.cd.TrackPosition(2), "00:03:15")

    def test_seeks_go_to_tracks_and_positions_in_the_current_format(self):
        self.open()
        self.cd.TimeFormat = 1
        self.cd.CurrentTrack = 3
        self.assertEqual(self.cd.TimeFormat, 1)  # restored after the seek in tmsf
        self.assertEqual(self.cd.position, "00:05:00")
        self.assertEqual(self.cd.CurrentTrack, 3)
        self.cd.position = "00:03:20"
        self.assertEqual(self.cd.CurrentTrack, 2)
        self.cd.GoEnd()
        self.assertEqual(self.cd.position, "00:05:40")
        self.cd.GoStart()
        self.cd.TimeFormat = 2
        self.assertEqual(self.cd.position, "01:00:00:00")
        self.assertEqual(self.cd.GetStatus(), 1)

    def test_playing_pausing_and_the_door(self):
        self.open()
        self.cd.Play()
        self.assertEqual(self.cd.GetStatus(), 2)
        self.assertEqual(self.cd.Mode, "playing")
        self.cd.Pause()
        self.assertEqual(self.cd.GetStatus(), 1)
        self.assertEqual(self.cd.Mode, "paused")
        self.cd.DoorOpen()
        self.assertEqual(self.cd.Mode, "open")
        self.assertIs(self.cd.CDPresent, False)
        self.assertEqual(mci_error(self.cd.Play), (276, german(276)))
        self.assertEqual(self.cd.GetStatus(), 1)  # unchanged by the failed play
        self.cd.DoorClose()
        self.assertIs(self.cd.CDPresent, True)
        self.assertEqual(self.cd.Mode, "stopped")

    def test_failing_commands_raise_the_mci_error_and_keep_the_state(self):
        self.assertEqual(mci_error(self.cd.OpenCD, "Q:"), (263, german(263)))
        self.assertEqual(self.cd.GetStatus(), 0)
        self.open()
        self.cd.TimeFormat = 1
        self.assertEqual(mci_error(setattr, self.cd, "position", "09:00:00"), (282, german(282)))
        self.assertEqual(mci_error(setattr, self.cd, "CurrentTrack", 7), (282, german(282)))
        self.assertEqual(self.cd.TimeFormat, 1)
        self.assertEqual(mci_error(setattr, self.cd, "position", "soon"), (270, german(270)))
        self.assertEqual(self.cd.GetStatus(), 1)
        self.assertEqual(german(282), "MCI-Fehler: Außerhalb des gültigen Bereichs")

    def test_drives_without_a_readable_disc_open_but_do_not_play(self):
        for drive in ("E:", "F:"):
            with self.subTest(drive=drive):
                cd = zorbel.CreateObject("ZorbelKit.AudioCD")
                cd.OpenCD(drive)
                self.assertIs(cd.CDPresent, False)
                self.assertEqual(cd.Mode, "not ready")
                self.assertEqual(cd.TotalTracks, 0)
                self.assertEqual(mci_error(cd.Play), (276, german(276)))
                cd.CloseCD()
                self.assertEqual(cd.GetStatus(), 0)

    def test_a_closed_object_does_nothing_and_answers_empty(self):
        self.cd.Play()
        self.cd.DoorOpen()
        self.assertEqual(self.cd.GetStatus(), 0)
        self.assertEqual((self.cd.position, self.cd.Mode, self.cd.TrackLength(1)), ("", "", ""))
        self.assertEqual((self.cd.TotalTracks, self.cd.CurrentTrack, self.cd.CDPresent), (0, 0, False))

    def test_the_alias_is_fixed_while_open_and_one_alias_opens_once(self):
        self.cd.DeviceAlias = "JukeboxCD"
        self.open()
        self.cd.DeviceAlias = "Other"
        self.assertEqual(self.cd.DeviceAlias, "JukeboxCD")
        twin = zorbel.CreateObject("ZorbelKit.AudioCD")
        twin.DeviceAlias = "jukeboxcd"  # aliases compare without letter case
        self.assertEqual(mci_error(twin.OpenCD, "D:"), (289, german(289)))
        self.assertEqual(twin.GetStatus(), 0)
        self.cd.CloseCD()
        twin.OpenCD("D:")
        self.assertEqual(twin.GetStatus(), 1)


PLAYER = textwrap.dedent("""
    import sys, time, zorbel
    cd = zorbel.CreateObject("ZorbelKit.AudioCD")
    cd.OpenCD("D:")
    cd.CurrentTrack = int(sys.argv[1])
    cd.Play()
    deadline = time.monotonic() + 20
    while cd.Mode == "playing" and time.monotonic() < deadline:
        time.sleep(0.05)
    time.sleep(0.2)
    print(cd.Mode)
""")


class PlayToWavTest(unittest.TestCase):
    def test_a_chosen_track_reaches_the_wav_output_bit_for_bit(self):
        output = os.path.join(_ROOT, "cd.wav")
        env = dict(os.environ, ZORBEL_AUDIO_OUTPUT="wav:" + output)
        result = subprocess.run([sys.executable, "-c", PLAYER, "2"], env=env, capture_output=True, text=True,
                                timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.strip(), "stopped")
        with wave.open(output) as w:
            self.assertEqual((w.getframerate(), w.getnchannels(), w.getsampwidth()), (44100, 2, 2))
            heard = array.array("h", w.readframes(w.getnframes()))
        first = next(i for i, s in enumerate(heard) if s != 0)
        # Play runs from track 2 to the end of the disc: tracks 2 and 3, then silence.
        expected = BIN_SAMPLES[TRACK2_INDEX1_SECTOR * SECTOR_SAMPLES:]
        pregap = array.array("h", bytes(75 * SECTOR_SAMPLES * 2))
        track3_start = (150 - TRACK2_INDEX1_SECTOR) * SECTOR_SAMPLES
        expected = expected[:track3_start] + pregap + expected[track3_start:]
        self.assertEqual(first % 2, 0)
        self.assertEqual(heard[first:first + len(expected)], expected)
        self.assertFalse(any(heard[first + len(expected):]))


if __name__ == "__main__":
    unittest.main()
