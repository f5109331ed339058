"""Runs one writer of the fault suite in a process of its own, commanded by the harness.

Usage: driver.py WRITER TARGET-FOLDER. Answers "ready" once the library is loaded, then reads
one command a line from standard input:

  write N          makes write N; answers "ok N" or "fail N <message>"
  loop N COUNT     makes writes N, N+1, ... answering "ok K SECONDS" after each one (the time
                   since the command came), then "end"; stops early at a failure, answering
                   "fail K <message>"
  limit BYTES      sets the file size limit of this process and its children (-1: none)
  release          drops the writer's object, closing what it holds open
  quit             ends the driver

File-size signals are ignored, so a write past the limit fails with EFBIG instead of killing.
"""

import os
import resource
import signal
import sys
import time

signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

import zorbel  # noqa: E402  (after the signal disposition that children inherit)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from writers import writer_named  # noqa: E402


def answer(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def one_line(error):
    return " ".join(str(error).split()) or type(error).__name__


def attempt(writer, n):
    try:
        writer.write(n)
    except Exception as error:  # every failure the writer reports, whatever its kind
        return "fail %d %s" % (n, one_line(error))
    return "ok %d" % n


def set_file_limit(limit):
    _, hard = resource.getrlimit(resource.RLIMIT_FSIZE)
    resource.setrlimit(resource.RLIMIT_FSIZE, (resource.RLIM_INFINITY if limit < 0 else limit, hard))


def main():
    writer = writer_named(sys.argv[1])
    writer.open(zorbel, sys.argv[2])
    answer("ready")
    for line in sys.stdin:
        command, *arguments = line.split()
        if command == "write":
            answer(attempt(writer, int(arguments[0])))
        elif command == "loop":
            first, count = int(arguments[0]), int(arguments[1])
            started = time.monotonic()
            for n in range(first, first + count):
                reply = attempt(writer, n)
                if not reply.startswith("ok"):
                    answer(reply)
                    break
                answer("%s %.6f" % (reply, time.monotonic() - started))
            answer("end")
        elif command == "limit":
            set_file_limit(int(arguments[0]))
            answer("ok")
        elif command == "release":
            writer.release()
            answer("ok")
        elif command == "quit":
            break


if __name__ == "__main__":
    main()
