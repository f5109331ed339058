"""The fault suite's harness: puts every writer of writers.WRITERS through a full disk, a file
size limit, a read-only mount and kills at random moments, and checks what each leaves.

Usage: harness.py --build FOLDER --work FOLDER [--kills N] [--only WRITER,...]

Runs as root inside a private mount namespace (scripts/faults.sh makes one), and touches
nothing outside the work folder. The writers run in driver processes (driver.py); this
process never loads the library, it only reads what the writers leave on disk.

After every write it checks:
  - the target holds the old or the new complete content (a file by its bytes, the song
    database by its integrity check and its rows);
  - a write reported as done is there, also after a kill;
  - a write reported as failed left nothing: the old content, no file beside the target but
    the writer's own, and no row that comes back with the next write;
  - a temporary file a kill left is gone after the writer's next write of the same file;
  - the writer works again once the fault is gone.
"""

import argparse
import contextlib
import ctypes
import math
import os
import random
import selectors
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from writers import STEPS, WRITERS  # noqa: E402

PAGE = 4096
TMPFS_BYTES = 8 << 20
REPLY_SECONDS = 60
MAX_KILL_WINDOW = 3.0
SUITE_SECONDS = 600
PYTHON_PATH = ""  # where the zorbel module is, set from --build
DRIVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "driver.py")


class SuiteError(Exception):
    """The harness itself could not go on (a driver that does not answer, a mount that fails)."""


class OverTime(SuiteError):
    """The whole suite ran longer than it may."""


# --- counting ---

class Tally:
    """What one writer did under one fault."""

    NOTES_SHOWN = 3

    def __init__(self, writer, fault):
        self.writer, self.fault = writer, fault
        self.runs = self.refused = self.lost = self.torn = self.leftovers = self.wrong = 0
        self.acknowledged = 0  # writes reported done between kills
        self.abandoned = 0     # temporary files left by kills (leftovers if the next write keeps them)
        self.notes = []

    def note(self, text):
        self.notes.append(text)

    def failed(self):
        return self.lost + self.torn + self.leftovers + self.wrong > 0

    def line(self):
        return "%-15s %-10s %4d runs %4d refused %3d lost %3d torn %3d leftovers %3d wrong  %s" % (
            self.writer, self.fault, self.runs, self.refused, self.lost, self.torn, self.leftovers,
            self.wrong, "FAIL" if self.failed() else "ok")


# --- the driver process ---

class Driver:
    """One driver process of a writer, in a session of its own so that a kill takes the
    programs it started too."""

    live = set()  # drivers not killed yet, killed at the end whatever happens

    def __init__(self, writer, target, environment, log):
        with open(log, "ab") as errors:
            self.process = subprocess.Popen(
                [sys.executable, DRIVER, writer.name, target], env=environment, stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=errors, text=True, bufsize=1, start_new_session=True)
        Driver.live.add(self)
        self.selector = selectors.DefaultSelector()
        self.selector.register(self.process.stdout, selectors.EVENT_READ)

    def read_line(self, seconds=REPLY_SECONDS):
        if not self.selector.select(timeout=seconds):
            raise SuiteError("the driver did not answer within %d seconds" % seconds)
        line = self.process.stdout.readline()
        if not line:
            try:
                status = self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                status = "unknown"
            raise SuiteError("the driver ended (exit %s)" % status)
        return line.rstrip("\n")

    def wait_ready(self):
        line = self.read_line()
        if line != "ready":
            raise SuiteError("the driver did not start: %r" % line)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def command(self, command):
        self.send(command)
        return self.read_line()

    def write(self, n):
        """(True, "") when write n was reported done, (False, message) when it was refused."""
        reply = self.command("write %d" % n)
        word, number, *message = reply.split(" ", 2)
        if word not in ("ok", "fail") or int(number) != n:
            raise SuiteError("unexpected answer %r" % reply)
        return word == "ok", " ".join(message)

    def kill(self):
        """Kills the driver and everything it started, and reaps them all."""
        try:
            os.killpg(self.process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.process.wait()
        # This process is a subreaper: programs the driver started come back to it to reap.
        while True:
            try:
                os.waitpid(-self.process.pid, 0)
            except ChildProcessError:
                break
        self.selector.close()
        Driver.live.discard(self)

    def remaining_lines(self):
        return [line.rstrip("\n") for line in self.process.stdout.readlines()]

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=REPLY_SECONDS)
        except (OSError, subprocess.TimeoutExpired):
            pass
        self.kill()


def become_subreaper():
    PR_SET_CHILD_SUBREAPER = 36
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise SuiteError("cannot become a subreaper: errno %d" % ctypes.get_errno())


# --- folders and mounts ---

class Place:
    """Where a writer works in one phase: the target folder it writes into, and folders of its
    own for the registry root, application data, temporary files and home (outside the target
    unless the writer keeps its file in one of them)."""

    def __init__(self, writer, base, target):
        self.writer, self.target = writer, target
        self.log = os.path.join(base, "driver-errors.log")
        os.makedirs(target, exist_ok=True)
        self.environment = dict(os.environ)
        for variable, folder in (("ZORBEL_ROOT", "root"), ("XDG_DATA_HOME", "data"), ("TMPDIR", "tmp"),
                                 ("HOME", "home")):
            path = os.path.join(base, folder)
            os.makedirs(path, exist_ok=True)
            self.environment[variable] = path
        if writer.folder_env:
            self.environment[writer.folder_env] = target
        self.environment.update(PYTHONPATH=PYTHON_PATH, ZORBEL_AUDIO_OUTPUT="none",
                                PYTHONDONTWRITEBYTECODE="1", LC_ALL="C")
        writer.prepare(target)

    def driver(self):
        driver = self.start_driver()
        driver.wait_ready()
        return driver

    def start_driver(self):
        return Driver(self.writer, self.target, self.environment, self.log)

    def state(self):
        return self.writer.state(self.target)

    def start_anew(self):
        """Removes the writer's own files from the target folder (and puts back what it needs
        before its first write) and returns the state then. Files it should not have left
        stay, for its next write to meet."""
        for name in self.writer.allowed:
            path = os.path.join(self.target, name)
            if os.path.isfile(path):
                os.unlink(path)
        self.writer.prepare(self.target)
        return self.state()

    def leftovers(self):
        """Names below the target folder that the writer did not mean to leave."""
        allowed = set(self.writer.allowed)
        for name in list(allowed):
            while os.path.dirname(name):
                name = os.path.dirname(name)
                allowed.add(name)
        found = []
        for folder, folders, files in os.walk(self.target):
            for name in files + folders:
                relative = os.path.relpath(os.path.join(folder, name), self.target)
                if relative not in allowed:
                    found.append(relative)
            folders[:] = [name for name in folders if os.path.relpath(os.path.join(folder, name), self.target) in allowed]
        return sorted(found)

    def remove(self, names):
        for name in names:
            path = os.path.join(self.target, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            elif os.path.lexists(path):
                os.unlink(path)

    def take_leftovers(self):
        """The leftovers, removed so that each is counted once."""
        found = self.leftovers()
        self.remove(found)
        return found


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise SuiteError("%s: %s" % (" ".join(command), result.stderr.strip()))


@contextlib.contextmanager
def tmpfs_mounted(mount_point):
    """A small tmpfs of its own, unmounted again at the end."""
    os.makedirs(mount_point, exist_ok=True)
    run("mount", "-t", "tmpfs", "-o", "size=%d,mode=0755" % TMPFS_BYTES, "tmpfs", mount_point)
    try:
        yield mount_point
    finally:
        run("umount", mount_point)


def free_bytes(folder):
    info = os.statvfs(folder)
    return info.f_bavail * info.f_frsize


@contextlib.contextmanager
def full_disk(mount_point, pages):
    """The tmpfs filled by a filler file up to the given number of free pages."""
    filler = os.path.join(mount_point, "filler")
    chunk = bytes(1 << 20)
    try:
        with open(filler, "ab") as f:
            while free_bytes(mount_point) > pages * PAGE:
                try:
                    f.write(chunk[:min(len(chunk), free_bytes(mount_point) - pages * PAGE)])
                    f.flush()
                except OSError:
                    break
        if free_bytes(mount_point) > pages * PAGE:
            raise SuiteError("cannot fill the tmpfs to %d free pages" % pages)
        yield
    finally:
        os.unlink(filler)


@contextlib.contextmanager
def file_size_limit(driver, limit):
    driver.command("limit %d" % limit)
    try:
        yield
    finally:
        driver.command("limit -1")


@contextlib.contextmanager
def read_only_folder(driver, folder):
    """The folder bound read-only onto itself. A mount with files open for writing cannot
    turn read-only, so the writer lets go of what it holds first."""
    driver.command("release")
    run("mount", "--bind", folder, folder)
    try:
        run("mount", "-o", "remount,bind,ro", folder)
        yield
    finally:
        run("umount", folder)


# --- checks ---

def check_outcome(tally, place, n, old, done, message, actual):
    """Counts what write n left: done or refused, old, new or something else."""
    writer = place.writer
    new = writer.next_state(old, n)
    step = "write %d" % n
    if not done:
        tally.refused += 1
    if actual == (new if done else old):
        pass
    elif done:
        verdict = "lost" if actual == old else writer.compare(actual, old, new)
        count(tally, verdict, "%s reported done, left %s" % (step, writer.describe(actual)))
    elif actual == new:
        tally.wrong += 1
        tally.note("%s reported failed (%s) but the new content is in place" % (step, message))
    else:
        verdict = writer.compare(actual, old, old)
        count(tally, verdict, "%s reported failed (%s), left %s" % (step, message, writer.describe(actual)))
    check_leftovers(tally, place, step)


def count(tally, verdict, text):
    if verdict == "extra":
        tally.leftovers += 1
        tally.note(text + " (a row that should not be there)")
    elif verdict == "lost":
        tally.lost += 1
        tally.note(text)
    else:
        tally.torn += 1
        tally.note(text)


def check_leftovers(tally, place, step):
    leftovers = place.take_leftovers()
    if leftovers:
        tally.leftovers += 1
        tally.note("%s left %s" % (step, ", ".join(leftovers[:4])))


def check_recovery(tally, place, driver, n, old):
    """Write n again once the fault is gone: it must be done and leave exactly the new content
    (a row kept from the failed write would now come back a second time)."""
    done, message = driver.write(n)
    actual = place.state()
    new = place.writer.next_state(old, n)
    if not done:
        tally.wrong += 1
        tally.note("write %d again without the fault failed: %s" % (n, message))
    elif actual != new:
        count(tally, place.writer.compare(actual, old, new),
              "write %d again without the fault left %s" % (n, place.writer.describe(actual)))
    check_leftovers(tally, place, "write %d again" % n)
    return actual


def fault_run(tally, place, driver, n, fault, must_refuse):
    """One write under a fault, then the same write again without it when it was refused."""
    old = place.state()
    tally.runs += 1
    with fault:
        done, message = driver.write(n)
    check_outcome(tally, place, n, old, done, message, place.state())
    if done and must_refuse:
        tally.wrong += 1
        tally.note("write %d was reported done although it could not be made" % n)
    if not done:
        check_recovery(tally, place, driver, n, old)


def fault_phase(tallies, tally, place, n, faults):
    """A write without a fault, so that every fault run replaces an existing file, then one
    run for each fault: (make the fault for driver and write number, must the write fail)."""
    driver = place.driver()
    try:
        old = place.state()
        done, message = driver.write(n)
        check_outcome(tally, place, n, old, done, message, place.state())
        for make_fault, must_refuse in faults:
            n += 1
            fault_run(tally, place, driver, n, make_fault(driver, n), must_refuse)
    finally:
        driver.close()
    tallies.append(tally)
    return n + 1


def disk_full(writer, base, tallies, n):
    """Free pages from none to enough for the new content beside the old one."""
    with tmpfs_mounted(os.path.join(base, "tmpfs")) as mount_point:
        place = Place(writer, os.path.join(base, "tmpfs-side"), os.path.join(mount_point, "target"))

        def fault(share):
            def make(_driver, n):
                pages = math.ceil(writer.size_hint(place.target, n) / PAGE)
                return full_disk(mount_point, sweep_value(share, pages))
            return make, share == 0

        shares = (0, 1, 2, "half", "all but one", "one more", "twice")
        return fault_phase(tallies, Tally(writer.name, "disk-full"), place, n, [fault(s) for s in shares])


def file_limit(writer, base, tallies, n):
    """File size limits from none to twice the size of the new content."""
    place = Place(writer, os.path.join(base, "limit-side"), os.path.join(base, "limit"))

    def fault(share):
        def make(driver, n):
            return file_size_limit(driver, sweep_value(share, writer.size_hint(place.target, n)))
        return make, share == 0

    shares = (0, 1, PAGE, "half", "all but one", "all", "twice")
    return fault_phase(tallies, Tally(writer.name, "ulimit"), place, n, [fault(s) for s in shares])


def read_only(writer, base, tallies, n):
    place = Place(writer, os.path.join(base, "ro-side"), os.path.join(base, "ro"))
    fault = (lambda driver, _n: read_only_folder(driver, place.target), True)
    return fault_phase(tallies, Tally(writer.name, "read-only"), place, n, [fault] * 3)


def sweep_value(share, size):
    """A number of a sweep: given as it is, or as a share of the size of the new content."""
    shares = {"half": size // 2, "all but one": max(size - 1, 0), "all": size, "one more": size + 1,
              "twice": 2 * size + 4}
    return shares.get(share, share)


def kills(writer, base, tallies, n, runs, window):
    """Kills drivers at random moments of a loop of writes. Every fourth run starts from an
    empty target folder, so that kills also meet a writer that creates its file. The next
    driver is started while the current one writes, so its start-up does not count against
    the time budget."""
    tally = Tally(writer.name, "kill")
    place = Place(writer, os.path.join(base, "kill-side"), os.path.join(base, "kill"))
    state, last = place.state(), n - 1
    abandoned = Abandoned(tally, place)
    upcoming = place.start_driver()
    for run_number in range(runs):
        driver = upcoming
        driver.wait_ready()
        if run_number % 4 == 3:
            state = place.start_anew()
        upcoming = place.start_driver() if run_number + 1 < runs else None
        driver.send("loop %d 400" % (last + 1))
        time.sleep(random.uniform(0, window))
        driver.kill()
        replies = driver.remaining_lines()
        tally.runs += 1
        before = last
        state, last = check_kill(tally, place, state, last, replies)
        abandoned.after_kill(last > before, "a kill after write %d" % last)
        window = next_window(window, replies)
    # The writer works again after the last kill, and clears what the kills left.
    driver = place.driver()
    try:
        old = place.state()
        done, message = driver.write(last + 1)
        tally.runs += 1
        if not done:
            tally.wrong += 1
            tally.note("write %d after the kills failed: %s" % (last + 1, message))
        else:
            abandoned.after_kill(True, "")
            check_outcome(tally, place, last + 1, old, done, message, place.state())
    finally:
        driver.close()
    tallies.append(tally)
    return last + 2


class Abandoned:
    """Temporary files of a killed writer. A writer may leave one when it is killed between
    naming its temporary file and renaming it over the target, if its next write of the same
    file removes it; one still there after that next write is a leftover."""

    def __init__(self, tally, place):
        self.tally, self.place = tally, place
        self.waiting = {}  # name -> the kill that left it

    def after_kill(self, wrote, kill):
        """Judges the files earlier kills left once a write was done since, and notes the new ones."""
        found = set(self.place.leftovers())
        if wrote:
            kept = sorted(name for name in self.waiting if name in found)
            if kept:
                self.tally.leftovers += 1
                self.tally.note("%s left %s, still there after the next write" % (
                    self.waiting[kept[0]], ", ".join(kept[:3])))
                self.place.remove(kept)
            found -= set(kept)
            self.waiting = {name: kill for name, kill in self.waiting.items() if name in found}
        for name in sorted(found - set(self.waiting)):
            self.waiting[name] = kill
            self.tally.abandoned += 1


def next_window(window, replies):
    """The time within which the next kill comes: long enough for the driver to get ready for
    writing and make a few writes, as the runs so far have shown; longer after a run that was
    killed before its first write was done."""
    times = [float(line.split()[2]) for line in replies if line.startswith("ok ")]
    if not times:
        return min(window * 1.5, MAX_KILL_WINDOW)
    one_write = (times[-1] - times[0]) / (len(times) - 1) if len(times) > 1 else times[0]
    return min(max(0.8 * window, times[0] + 4 * one_write), MAX_KILL_WINDOW)


def check_kill(tally, place, state, last, replies):
    """After a kill: the state must be the one after the last acknowledged write or after the
    write that followed it. Returns the state and the number of the last write it holds."""
    writer = place.writer
    acknowledged = [int(line.split()[1]) for line in replies if line.startswith("ok ")]
    tally.acknowledged += len(acknowledged)
    for line in replies:
        if line.startswith("fail "):
            tally.wrong += 1
            tally.note("a write without a fault failed: %s" % line)
    chain = [state]
    first = last + 1
    end = acknowledged[-1] if acknowledged else last
    for k in range(first, end + 2):
        chain.append(writer.next_state(chain[-1], k))
    acknowledged_state, following_state = chain[-2], chain[-1]
    actual = place.state()
    if actual == following_state:
        last = end + 1
    elif actual == acknowledged_state:
        last = end
    else:
        verdict = "lost" if actual in chain[:-2] else writer.compare(actual, acknowledged_state, following_state)
        count(tally, verdict, "killed after write %d was acknowledged: left %s" % (end, writer.describe(actual)))
        last = end
    return actual, last


# --- the reference run ---

def reference(writer, base):
    """Writes every step once without faults and keeps the content each leaves; returns the
    mean time of one write and of the first write of a new driver."""
    place = Place(writer, os.path.join(base, "reference-side"), os.path.join(base, "reference"))
    driver = place.driver()
    writer.reference = []
    times = []
    try:
        state = place.state()
        for n in range(STEPS):
            started = time.monotonic()
            done, message = driver.write(n)
            times.append(time.monotonic() - started)
            if not done:
                raise SuiteError("%s: write %d without a fault failed: %s" % (writer.name, n, message))
            state = place.state()
            writer.reference.append(state)
        if place.take_leftovers():
            raise SuiteError("%s: writes without a fault left files beside the target" % writer.name)
    finally:
        driver.close()
    if writer.reference and any(a == b for a, b in zip(writer.reference, writer.reference[1:] + writer.reference[:1])):
        raise SuiteError("%s: two neighbouring writes leave the same content" % writer.name)
    return times[0], sum(times[1:]) / max(len(times) - 1, 1)


def put_through_faults(writer, work, kill_runs, tallies):
    base = os.path.join(work, writer.name)
    first_write, one_write = reference(writer, base)
    n = STEPS
    n = disk_full(writer, base, tallies, n)
    n = file_limit(writer, base, tallies, n)
    n = read_only(writer, base, tallies, n)
    window = first_write + 4 * one_write
    kills(writer, base, tallies, n, kill_runs, window)
    kill_tally = tallies[-1]
    return ("one write %.1f ms, first write of a new driver %.1f ms; %d writes acknowledged between kills, "
            "%d temporary files left by kills") % (one_write * 1e3, first_write * 1e3, kill_tally.acknowledged,
                                                   kill_tally.abandoned)


def driver_errors(folder, lines=10):
    """The last lines the drivers below a folder wrote to standard error."""
    found = []
    for parent, _, files in os.walk(folder):
        if "driver-errors.log" in files:
            with open(os.path.join(parent, "driver-errors.log"), errors="replace") as log:
                found += log.read().splitlines()[-lines:]
    return found


def interrupted(_signal, _frame):
    raise KeyboardInterrupt


def over_time(_signal, _frame):
    raise OverTime("the suite ran longer than %d seconds" % SUITE_SECONDS)


def main():
    global PYTHON_PATH
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--kills", type=int, default=int(os.environ.get("ZORBEL_FAULTS_KILLS", "120")))
    parser.add_argument("--only", default="")
    arguments = parser.parse_args()
    PYTHON_PATH = os.path.join(arguments.build, "bindings", "python")
    os.environ["ZORBEL_FAULTS_REG"] = os.path.join(arguments.build, "apps", "zorbel-reg", "zorbel-reg")
    become_subreaper()
    chosen = [w for w in WRITERS if not arguments.only or w.name in arguments.only.split(",")]
    started = time.monotonic()
    tallies = []
    broken = []
    signal.signal(signal.SIGALRM, over_time)
    signal.alarm(SUITE_SECONDS)
    # Interrupted or terminated, the suite still kills its drivers and lets go of its mounts.
    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    try:
        for writer in chosen:
            try:
                summary = put_through_faults(writer, arguments.work, arguments.kills, tallies)
                print("# %s: %s" % (writer.name, summary), flush=True)
            except SuiteError as error:
                broken.append("%s: %s" % (writer.name, error))
                print("# %s: the suite could not go on: %s" % (writer.name, error), flush=True)
                for line in driver_errors(os.path.join(arguments.work, writer.name)):
                    print("#   " + line)
                if isinstance(error, OverTime):
                    break
    finally:
        signal.alarm(0)
        for driver in list(Driver.live):
            driver.kill()
    print()
    for tally in tallies:
        print(tally.line())
    for tally in tallies:
        for text in tally.notes[:Tally.NOTES_SHOWN]:
            print("  %s %s: %s" % (tally.writer, tally.fault, text))
        if len(tally.notes) > Tally.NOTES_SHOWN:
            print("  %s %s: ... %d more" % (tally.writer, tally.fault, len(tally.notes) - Tally.NOTES_SHOWN))
    for text in broken:
        print("broken: " + text)
    print("# %.0f seconds" % (time.monotonic() - started))
    return 1 if broken or any(t.failed() for t in tallies) else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        print("faults: interrupted", file=sys.stderr)
        sys.exit(130)
