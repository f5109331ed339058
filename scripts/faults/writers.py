"""The file writers of the library that the fault suite puts through its faults.

A writer has two halves. The driver half (open, write, release) runs in the driver process,
which has the zorbel module loaded, and makes write number n. The harness half (state,
next_state, compare, leftovers) runs in the harness, which never loads the library: it reads
what is on disk and says what it should be after write n.

Each writer is one row of WRITERS. A writer that replaces one file is a FileWriter: give it
the file name, how to make its object, how to change the object for write n and how to save
it. Write n of a FileWriter depends on n % STEPS only, and two neighbouring writes always
differ, so the harness knows the complete content every write must leave (it records them
in a fault-free reference run). A picture saver, for example, is one more row of the same kind
as the JPEG row: a name, a file name, new_picture, paint_noise and its save call.
"""

import collections
import hashlib
import os
import random
import sqlite3
import subprocess

STEPS = 16


def step_random(n):
    return random.Random(n % STEPS)


class FileWriter:
    """A writer that replaces one file of the target folder. Its state is (size, digest)
    of the file, or None while the file does not exist."""

    def __init__(self, name, file_name, make, change, save, seed=None, folder_env=None, also_allowed=()):
        self.name = name
        self.file_name = file_name
        self.make = make            # make(zorbel, path) -> the object that writes
        self.change = change        # change(obj, n): puts the content of write n into the object
        self.save = save            # save(obj, path): writes; False or an exception is a failure
        self.seed = seed            # bytes the file holds before the first write, or None
        self.folder_env = folder_env  # environment variable that points the library at the target folder
        self.allowed = {file_name, *also_allowed}  # names that may stand in the target folder
        self.reference = []         # state after each of the STEPS writes, from the reference run
        self._obj = None

    # --- driver half ---
    def open(self, zorbel, target):
        self._zorbel = zorbel
        self._path = os.path.join(target, self.file_name)

    def write(self, n):
        if self._obj is None:
            self._obj = self.make(self._zorbel, self._path)
        self.change(self._obj, n)
        if self.save(self._obj, self._path) is False:
            raise RuntimeError("the save answered False")

    def release(self):
        self._obj = None

    # --- harness half ---
    def prepare(self, target):
        if self.seed is not None:
            with open(os.path.join(target, self.file_name), "wb") as f:
                f.write(self.seed)

    def state(self, target):
        try:
            with open(os.path.join(target, self.file_name), "rb") as f:
                data = f.read()
        except FileNotFoundError:
            return None
        return (len(data), hashlib.sha256(data).hexdigest()[:16])

    def initial_state(self):
        if self.seed is None:
            return None
        return (len(self.seed), hashlib.sha256(self.seed).hexdigest()[:16])

    def next_state(self, state, n):
        return self.reference[n % STEPS]

    def compare(self, actual, old, new):
        """What a state that is neither old nor new is: here always a torn file."""
        return "torn"

    def size_hint(self, target, n):
        return self.reference[n % STEPS][0]

    def describe(self, state):
        return "missing" if state is None else "%d bytes %s" % state


class SongDatabase:
    """MediaLibrary.Add: write n adds the song with the identifier g<n>. Its state is the
    result of the database's own integrity check and the sorted identifiers of all rows."""

    name = "database"
    folder_env = "XDG_DATA_HOME"
    file_name = os.path.join("MediaData", "MusicDB.mdb")
    allowed = {file_name, file_name + "-wal", file_name + "-shm"}
    reference = []

    def __init__(self):
        self._library = None

    # --- driver half ---
    def open(self, zorbel, target):
        self._zorbel = zorbel

    def write(self, n):
        if self._library is None:
            library = self._zorbel.CreateObject("ZorbelKit.MediaLibrary")
            if not library.Connect():
                raise RuntimeError("Connect answered False")
            self._library = library
        song = self._zorbel.MusicEntry(ID=song_id(n), Title="Song %d" % n, Artist="Fault suite",
                                       Genre=17, Album="Faults", Year=1999, MediaType=1,
                                       MediaID="m%d" % n, MediaLocation="/music/song-%d.mp3" % n)
        self._library.Add(song)

    def release(self):
        self._library = None  # the last reference: the connection closes

    # --- harness half ---
    def prepare(self, target):
        pass

    def state(self, target):
        path = os.path.join(target, self.file_name)
        if not os.path.exists(path):
            return (True, ())
        try:
            db = sqlite3.connect(path, timeout=10)
        except sqlite3.Error as e:
            return (False, ("unopenable: %s" % e,))
        try:
            verdict = db.execute("PRAGMA integrity_check").fetchone()[0]
            ids = tuple(sorted(str(row[0]) for row in db.execute("SELECT ID FROM Music")))
        except sqlite3.Error as e:
            return (False, ("unreadable: %s" % e,))
        finally:
            db.close()
        return (verdict == "ok", ids)

    def initial_state(self):
        return (True, ())

    def next_state(self, state, n):
        return (True, tuple(sorted(state[1] + (song_id(n),))))

    def compare(self, actual, old, new):
        """A damaged file is torn; all rows of the old or the new state and more is a row that
        should not be there; anything else lost a row."""
        if not actual[0]:
            return "torn"
        if holds_all(actual[1], new[1]) or holds_all(actual[1], old[1]):
            return "extra"
        return "lost"

    def size_hint(self, target, n):
        sizes = [os.path.getsize(os.path.join(target, name)) for name in self.allowed
                 if os.path.isfile(os.path.join(target, name))]
        return max(sizes, default=4096)

    def describe(self, state):
        if not state[0]:
            return "integrity check failed: %s" % (state[1][:1],)
        rows = state[1]
        shown = ", ".join(rows) if len(rows) <= 8 else "%s ... %s" % (", ".join(rows[:3]), ", ".join(rows[-4:]))
        return "%d rows: %s" % (len(rows), shown)


def song_id(n):
    return "g%d" % n


def holds_all(rows, wanted):
    """Whether rows holds every row of wanted, as often as wanted holds it."""
    return not collections.Counter(wanted) - collections.Counter(rows)


# --- the registry hive, written by the registry tool ---

REGISTRY_TOOL = os.environ.get("ZORBEL_FAULTS_REG", "zorbel-reg")


def hive_payload(n):
    r = step_random(n)
    return "step %d " % (n % STEPS) + "".join(r.choice("abcdefghijklmnopqrstuvwxyz0123456789") for _ in range(16000 + 64 * (n % STEPS)))


class RegistryTool:
    """Sets one value of the current user's hive with the registry tool, in a process of its own."""

    def __init__(self, _zorbel, _path):
        self.step = 0

    def set_step(self, n):
        self.step = n

    def add(self, _path):
        result = subprocess.run([REGISTRY_TOOL, "add", r"HKCU\Software\FaultSuite", "/v", "Payload",
                                 "/d", hive_payload(self.step), "/f"],
                                stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                restore_signals=False)  # keeps SIGXFSZ ignored in the tool
        if result.returncode != 0:
            raise RuntimeError("zorbel-reg: " + (result.stderr.strip() or "exit %d" % result.returncode))


# --- playlists ---

def playlist_entries(n):
    r = step_random(n)
    return ["music/album-%02d/song-%04d.mp3" % (n % STEPS, r.randrange(10000)) for _ in range(300 + 13 * (n % STEPS))]


def load_playlist(zorbel, path):
    playlist = zorbel.CreateObject("ZorbelKit.Playlist")
    if not playlist.LoadPlaylist(path, False):
        raise RuntimeError("LoadPlaylist answered False")
    return playlist


def new_playlist(zorbel, _path):
    return zorbel.CreateObject("ZorbelKit.Playlist")


def set_entries(playlist, n):
    for index in range(playlist.PlaylistEntryCount, 0, -1):
        playlist.PlaylistEntryRemove(index)
    for entry in playlist_entries(n):
        playlist.PlaylistEntryAdd(entry)


# --- pictures ---

PICTURE_SIZE = (256, 192)


def new_picture(zorbel, _path):
    picture = zorbel.CreateObject("ZorbelKit.DIBSection")
    if not picture.Create(*PICTURE_SIZE):
        raise RuntimeError("Create answered False")
    return picture


def paint_noise(picture, n):
    """Fills the pixels with noise of write n, straight into the picture's pixel memory."""
    import ctypes
    size = picture.BytesPerScanLine * picture.Height
    pixels = step_random(n).randbytes(size)
    ctypes.memmove(int(picture.DIBSectionBitsPtr), pixels, size)


WRITERS = [
    FileWriter("registry", "HKCU.hive", RegistryTool, RegistryTool.set_step,
               lambda tool, path: tool.add(path), folder_env="ZORBEL_ROOT", also_allowed=["HKCU.hive.lock"]),
    FileWriter("playlist", "list.m3u", load_playlist, set_entries,
               lambda playlist, path: playlist.SavePlaylist(False),
               seed=b"# the first list\r\nmusic/first.mp3\r\n"),
    FileWriter("playlist-final", "final.m3u", new_playlist, set_entries,
               lambda playlist, path: playlist.SaveFinalPlaylist(path, "", True)),
    SongDatabase(),
    FileWriter("jpeg", "picture.jpg", new_picture, paint_noise,
               lambda picture, path: picture.SaveJPEG(path, 90)),
]


def writer_named(name):
    for writer in WRITERS:
        if writer.name == name:
            return writer
    raise KeyError(name)
