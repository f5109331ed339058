#!/usr/bin/env python3
"""Writes a small four-channel module: a looped square wave on every channel, 16 rows of speed 2
a pattern, three orders. Usage: write_module.py <path> [title]"""

import sys


def write_module(path, title, orders=(0, 1, 0)):
    header = bytearray(1084)
    header[0:len(title)] = title.encode("cp1252")
    sample = bytes((100 if i % 16 < 8 else 156) for i in range(64))
    header[20:24] = b"wave"
    header[42:44] = (32).to_bytes(2, "big")  # length in words
    header[45] = 64  # volume
    header[48:50] = (32).to_bytes(2, "big")  # loop length
    for s in range(1, 31):
        header[20 + 30 * s + 28:20 + 30 * s + 30] = (1).to_bytes(2, "big")
    header[950] = len(orders)
    header[951] = 127
    header[952:952 + len(orders)] = bytes(orders)
    header[1080:1084] = b"M.K."
    patterns = bytearray()
    for _ in range(max(orders) + 1):
        rows = bytearray(64 * 4 * 4)
        for ch in range(4):
            rows[ch * 4:ch * 4 + 4] = bytes((0x01, 0xAC, 0x10 | (0xF if ch == 0 else 0), 2 if ch == 0 else 0))
        at = (15 * 4 + 1) * 4
        rows[at + 2] = 0x0D  # pattern break
        patterns += rows
    with open(path, "wb") as f:
        f.write(bytes(header) + bytes(patterns) + sample)


if __name__ == "__main__":
    write_module(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else "Install Tune")
