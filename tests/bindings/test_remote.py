"""The remote-control library's API class through the Python module: it drives the stand-in
player program (started from its registered open command, through a link named winamp.exe)
and reads ID3v1 tags. Runs in its own process with its own registry root."""

import os
import struct
import subprocess
import time
import unittest
import wave

from support import private_root

_ROOT = private_root("zorbel-remote-test-")
os.environ["XDG_DATA_HOME"] = os.path.join(_ROOT, "data")
PLAYER_WAV = os.path.join(_ROOT, "player-output.wav")
os.environ["ZORBEL_REMOTE_PLAYER_OUTPUT"] = "wav:" + PLAYER_WAV

import zorbel  # noqa: E402  (after the environment is set)

BRAXTEL = os.environ["ZORBEL_TEST_BRAXTEL"]
REGISTER = os.environ["ZORBEL_TEST_REGISTER"]
REG_TOOL = os.environ["ZORBEL_TEST_REG_TOOL"]
PLAYER = os.environ["ZORBEL_TEST_REMOTE_PLAYER"]
PID_FILE = os.path.join(_ROOT, "remote-player.pid")
OPEN_COMMAND_KEY = r"HKCR\Winamp.File\shell\open\command"


def set_open_command(command):
    subprocess.run([REG_TOOL, "add", OPEN_COMMAND_KEY, "/ve", "/d", command, "/f"], check=True,
                   stdout=subprocess.DEVNULL)


def eventually(condition, timeout=5.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


def process_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split(")")[-1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def player_processes():
    """The stand-in players of this test's root (other tests may run players of their own)."""
    found = []
    mine = ("ZORBEL_ROOT=" + _ROOT).encode()
    for entry in os.listdir("/proc"):
        if entry.isdigit() and process_alive(int(entry)):
            try:
                if os.path.realpath("/proc/%s/exe" % entry) != os.path.realpath(PLAYER):
                    continue
                with open("/proc/%s/environ" % entry, "rb") as environ:
                    if mine in environ.read().split(b"\0"):
                        found.append(int(entry))
            except OSError:
                pass
    return found


def write_tone_wav(path, seconds):
    rate = 44100
    frames = bytearray()
    for i in range(int(rate * seconds)):
        sample = 8000 if (i // 50) % 2 else -8000  # a 441 Hz square wave
        frames += struct.pack("<hh", sample, sample)
    with open(path, "wb") as raw, wave.open(raw, "wb") as out:
        out.setnchannels(2)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(frames))


def tagged_file(path, title=b"", artist=b"", album=b"", year=b"", comment=b"", genre=0, body=b"\0" * 300):
    def field(value, size):
        return value[:size].ljust(size, b" ")
    tag = b"TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + field(year, 4) + \
        field(comment, 30) + bytes([genre])
    with open(path, "wb") as out:
        out.write(body + tag)
    return path


class RemoteTestBase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        subprocess.run([REGISTER, "/s", BRAXTEL], check=True)
        cls.folder = os.path.join(_ROOT, "Program Files", "Winamp")
        os.makedirs(cls.folder, exist_ok=True)
        cls.link = os.path.join(cls.folder, "winamp.exe")
        if not os.path.lexists(cls.link):
            os.symlink(PLAYER, cls.link)
        set_open_command('"%s" "%%1"' % cls.link)
        cls.api = zorbel.CreateObject("Braxtel.API")


class TagReaderTest(RemoteTestBase):
    def test_fields_of_a_tag(self):
        path = tagged_file(os.path.join(_ROOT, "tagged.mp3"), title=b"  Title", artist=b"Band",
                           album=b" " * 30, year=b"1999", comment=b"Gr\xfc\xdfe", genre=84)
        self.assertEqual(self.api.GetSongName(path), ("Title", path))
        self.assertEqual(self.api.GetBand(path)[0], "Band")
        self.assertEqual(self.api.GetAlbum(path)[0], "")
        self.assertEqual(self.api.GetSongYear(path)[0], "1999")
        self.assertEqual(self.api.GetComment(path)[0], "Grüße")
        self.assertEqual(self.api.GetSongGenre(path)[0], "Fast-Fusion")

    def test_genre_names_of_this_library(self):
        cases = {0: "Blues", 27: "Trip-Hop", 40: "AlternRock", 85: "Bebob", 123: "Acapella",
                 124: "Euro-House", 125: "Kein Genre", 255: "Kein Genre"}
        for number, name in cases.items():
            with self.subTest(number=number):
                path = tagged_file(os.path.join(_ROOT, "genre.mp3"), genre=number)
                self.assertEqual(self.api.GetSongGenre(path)[0], name)

    def test_fallback_texts_without_a_tag(self):
        short = os.path.join(_ROOT, "short.mp3")
        with open(short, "wb") as out:
            out.write(b"TAG" + b"x" * 97)
        untagged = os.path.join(_ROOT, "untagged.mp3")
        with open(untagged, "wb") as out:
            out.write(b"\xff\xfb" + b"\0" * 400)
        expected = [("GetSongName", "Unbekannter Song"), ("GetBand", "Unbekannter Künstler"),
                    ("GetAlbum", "Unbekanntes Album"), ("GetSongYear", "Nicht angegeben"),
                    ("GetComment", "Es steht kein Kommentar zur Verfügung."), ("GetSongGenre", "Kein Genre")]
        for path in (short, untagged, os.path.join(_ROOT, "missing.mp3"), _ROOT):
            for member, text in expected:
                with self.subTest(path=path, member=member):
                    self.assertEqual(getattr(self.api, member)(path)[0], text)
        self.assertFalse(os.path.exists(os.path.join(_ROOT, "missing.mp3")))


class WinampPathTest(RemoteTestBase):
    def tearDown(self):
        set_open_command('"%s" "%%1"' % self.link)

    def test_registered_commands(self):
        cases = [('"/opt/Win Amp/winamp.exe" "%1"', "/opt/Win Amp/winamp.exe"),
                 ("/opt/wa/winamp.exe %1", "/opt/wa/winamp.exe"),
                 ('"/opt/wa/WINAMP.EXE" /play "%1"', "/opt/wa/WINAMP.EXE"),
                 ('"/opt/other/player.exe" "%1"', ""),
                 ("x", "0")]
        for command, path in cases:
            with self.subTest(command=command):
                set_open_command(command)
                self.assertEqual(self.api.WinAmpPfad(), path)

    def test_nothing_registered_starts_nothing(self):
        subprocess.run([REG_TOOL, "delete", OPEN_COMMAND_KEY, "/f"], check=True, stdout=subprocess.DEVNULL)
        self.assertEqual(self.api.WinAmpPfad(), "0")
        self.assertTrue(self.api.StartWinAmp())
        self.assertEqual(self.api.CurPos(), 0)
        self.assertFalse(self.api.StartWinAmpPlay())
        self.assertEqual(self.api.KillWinAmp(), 0)
        self.assertEqual(player_processes(), [])

    def test_a_registered_program_that_cannot_start_raises(self):
        set_open_command('"%s" "%%1"' % os.path.join(_ROOT, "nowhere", "winamp.exe"))
        with self.assertRaises(zorbel.Error) as raised:
            self.api.StartWinAmp()
        self.assertEqual(raised.exception.number, 53)


class DrivingThePlayerTest(RemoteTestBase):
    def tearDown(self):
        for pid in player_processes():
            os.kill(pid, 9)
        self.assertTrue(eventually(lambda: player_processes() == []))
        if os.path.exists(PID_FILE):  # left by a killed player
            os.remove(PID_FILE)

    def start_player(self):
        self.assertFalse(os.path.exists(PID_FILE))
        self.assertTrue(self.api.StartWinAmp())
        self.assertTrue(eventually(lambda: os.path.exists(PID_FILE)))
        with open(PID_FILE) as pid_file:
            return int(pid_file.read())

    def test_load_play_query_pause_stop_kill(self):
        pid = self.start_player()
        # A second start hides the windows and starts no other instance.
        self.assertTrue(self.api.StartWinAmp())
        self.assertFalse(self.api.HideWinAmp())
        self.assertFalse(self.api.ShowWinAmp())
        self.assertFalse(self.api.HideWinAmp())
        time.sleep(0.2)
        self.assertEqual(player_processes(), [pid])

        folder = os.path.join(_ROOT, "music\nfolder")
        os.makedirs(folder, exist_ok=True)
        name = os.path.join(folder, '-a "quoted" tone \u00fc.wav')
        write_tone_wav(name, 3.0)
        result, quoted = self.api.LoadFile(name)
        self.assertEqual(quoted, '"' + name + '"')
        self.assertEqual(self.api.GetPlayListLength(), 1)
        self.assertEqual(self.api.WinAmpIsPlaying(), 0)

        self.assertTrue(self.api.StartWinAmpPlay())
        self.assertTrue(eventually(lambda: self.api.WinAmpIsPlaying() == 1, 0.5))
        self.assertTrue(eventually(lambda: self.api.CurPos() > 200, 2.0))
        self.assertEqual(self.api.GetTrackLength(), 3)
        self.assertEqual(self.api.GetCurPlayListTrack(), 0)
        self.assertEqual(self.api.GetTrackSamples(), 44)
        self.assertEqual(self.api.GoToTime(3001), (False, 3001))
        self.assertEqual(self.api.GoToTime(1500), (True, 1500))
        self.assertTrue(eventually(lambda: self.api.CurPos() >= 1500, 2.0))
        self.assertEqual(self.api.SetVolume(128), (True, 128))

        self.assertTrue(self.api.PauseWinAmpPlay())
        self.assertTrue(eventually(lambda: self.api.WinAmpIsPlaying() == 3))
        held = self.api.CurPos()
        time.sleep(0.3)
        self.assertEqual(self.api.CurPos(), held)
        self.assertFalse(self.api.FWDWinAmp())  # only while playing
        self.assertTrue(self.api.PauseWinAmpPlay())  # paused: nothing posted
        self.assertEqual(self.api.WinAmpIsPlaying(), 3)

        self.assertTrue(self.api.StopWinAmpPlay())
        self.assertTrue(eventually(lambda: self.api.WinAmpIsPlaying() == 0))
        self.assertTrue(self.api.PauseWinAmpPlay())  # stopped: nothing posted
        for dialog in ("AboutWinAmpDLG", "PrefWinAmpDLG", "PopUpKntMenu", "OpenTagEditorDLG",
                       "JumpToTimeDLG", "JupToFileDLG"):
            self.assertTrue(getattr(self.api, dialog)(), dialog)
        self.assertTrue(self.api.FileOpenDLG())
        self.assertEqual(self.api.GetPlayListLength(), 0)

        self.assertEqual(self.api.KillWinAmp(), 1)
        self.assertTrue(eventually(lambda: not process_alive(pid)))
        self.assertFalse(os.path.exists(PID_FILE))
        self.assertEqual(self.api.KillWinAmp(), 0)
        # The player's own output got the tone.
        with wave.open(PLAYER_WAV) as heard:
            frames = heard.readframes(heard.getnframes())
        self.assertGreater(len(frames), 44100)
        self.assertTrue(any(frames))

    def test_names_that_are_not_utf8_reach_the_player_byte_for_byte(self):
        pid = self.start_player()
        self.assertTrue(eventually(lambda: self.api.GetPlayListLength() == 0))
        folder = os.fsencode(os.path.join(_ROOT, "raw"))
        os.makedirs(folder, exist_ok=True)
        name = os.path.join(folder, b"-\xff\xfe 'x' \"y\"\n.wav")
        write_tone_wav(name, 1.0)
        # A second start hands the name over to the running player and ends.
        subprocess.run([os.fsencode(self.link), b"/add", name], check=True, timeout=20)
        self.assertEqual(self.api.GetPlayListLength(), 1)
        self.assertTrue(self.api.StartWinAmpPlay())
        self.assertTrue(eventually(lambda: self.api.WinAmpIsPlaying() == 1, 2.0))
        self.assertEqual(self.api.GetTrackLength(), 1)  # the file itself was opened
        self.assertEqual(self.api.KillWinAmp(), 1)
        self.assertTrue(eventually(lambda: not process_alive(pid)))

    def test_a_query_starts_the_player(self):
        self.assertEqual(player_processes(), [])
        self.api.GetPlayListLength()
        self.assertTrue(eventually(lambda: len(player_processes()) == 1))
        self.assertTrue(eventually(lambda: self.api.GetPlayListLength() == 0))
        # Queries made before its window was published started more programs; they hand
        # over to the first and end.
        self.assertTrue(eventually(lambda: len(player_processes()) == 1))
        self.assertEqual(self.api.KillWinAmp(), 1)
        self.assertTrue(eventually(lambda: player_processes() == []))

    def test_a_hung_player_does_not_hang_the_caller(self):
        pid = self.start_player()
        self.assertTrue(eventually(lambda: self.api.GetPlayListLength() == 0))
        os.kill(pid, 19)  # SIGSTOP
        try:
            start = time.monotonic()
            self.assertEqual(self.api.CurPos(), 0)
            self.assertLess(time.monotonic() - start, 12)
        finally:
            os.kill(pid, 18)  # SIGCONT
        self.assertEqual(self.api.KillWinAmp(), 1)
        self.assertTrue(eventually(lambda: not process_alive(pid)))


if __name__ == "__main__":
    unittest.main()
