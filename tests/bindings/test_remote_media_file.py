"""MediaFile with the "winamp2" driver first in its list, through the Python module: starting
the driver installs the remote-control library from the main library's resource and registers
it, starts the registered outside player (the stand-in), and an MP3 plays through the remote
engine to the player's WAV output, ending with EndOfMedia."""

import os
import subprocess
import time
import unittest
import wave

from support import private_root

_ROOT = private_root("zorbel-remote-media-test-")
os.environ["XDG_DATA_HOME"] = os.path.join(_ROOT, "data")
PLAYER_WAV = os.path.join(_ROOT, "player-output.wav")
os.environ["ZORBEL_REMOTE_PLAYER_OUTPUT"] = "wav:" + PLAYER_WAV
os.environ["ZORBEL_REGISTER"] = os.environ["ZORBEL_TEST_REGISTER"]

import zorbel  # noqa: E402  (after the environment is set)

REG_TOOL = os.environ["ZORBEL_TEST_REG_TOOL"]
PLAYER = os.environ["ZORBEL_TEST_REMOTE_PLAYER"]
API_CLSID = "{E7B1874E-CB29-4AC4-800A-DC5C156BEC9B}"
PID_FILE = os.path.join(_ROOT, "remote-player.pid")


def register_player(folder):
    command = '"%s" "%%1"' % os.path.join(folder, "winamp.exe")
    for key in (r"HKCR\Winamp.File\shell\open\command", r"HKLM\Applications\Winamp.exe\shell\open\command"):
        subprocess.run([REG_TOOL, "add", key, "/ve", "/d", command, "/f"], check=True, stdout=subprocess.DEVNULL)


def process_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().split(")")[-1].split()[0] != "Z"
    except FileNotFoundError:
        return False


def eventually(condition, timeout=5.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.02)
    return condition()


class RemoteEngineTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = os.path.join(_ROOT, "Winamp Folder")
        os.makedirs(cls.folder)
        os.symlink(PLAYER, os.path.join(cls.folder, "winamp.exe"))
        with open(os.path.join(cls.folder, "winamp.ini"), "w") as ini:
            ini.write("[Winamp]\nextlist=MP3:wav\n")
        register_player(cls.folder)

    def test_an_mp3_plays_through_the_remote_engine_to_its_end(self):
        installed = os.path.join(_ROOT, "system", "Braxtel.dll")
        self.assertFalse(os.path.exists(installed))
        media = zorbel.CreateObject("ZorbelKit.MediaFile")
        drivers = media.OutputDrivers
        drivers.Add("winamp2", Before=1)
        media.NotifyDriverAdded("winamp2")
        self.assertEqual([d for d in drivers], ["winamp2", "MP2", "Midas"])

        # Starting the driver installed and registered the library, and started the player.
        with open(installed, "rb") as f:
            self.assertEqual(f.read(), zorbel._custom_resource("BRAXTEL"))
        self.assertEqual(zorbel._registered_server(API_CLSID), installed)
        self.assertTrue(eventually(lambda: os.path.exists(PID_FILE)))
        with open(PID_FILE) as f:
            pid = int(f.read())

        path = os.path.join(_ROOT, "a tone.mp3")
        with open(path, "wb") as f:
            f.write(zorbel._tone_mp3(440.0, 1.5))
        ended = []
        zorbel.connect(media, "EndOfMedia", lambda: ended.append(media.GetStatus()))
        self.assertEqual(media.OpenFile(path), 1)
        media.Play()
        self.assertEqual(media.GetStatus(), 2)
        self.assertTrue(eventually(lambda: media.PlayState == 2, 1.0))
        self.assertTrue(eventually(lambda: media.Length == 2, 1.0))  # whole seconds, rounded
        start = time.monotonic()
        while not ended and time.monotonic() - start < 10:
            zorbel.wait(0.05)
        self.assertEqual(len(ended), 1)
        self.assertEqual(media.PlayState, 0)
        media.CloseFile()
        self.assertEqual(media.GetStatus(), 0)

        # Releasing the object stops the driver: the player is closed.
        del media, drivers
        self.assertTrue(eventually(lambda: not process_alive(pid)))
        with wave.open(PLAYER_WAV) as heard:
            frames = heard.readframes(heard.getnframes())
        self.assertGreater(len(frames), 44100 * 4)
        self.assertTrue(any(frames))


if __name__ == "__main__":
    unittest.main()
