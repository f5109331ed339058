#!/usr/bin/env python3
"""Checks that every #include "..." of the sources points down the layers, never up.

Usage: scripts/check-layers.py [source-root]

The layers, bottom up, are listed in LAYERS. A file may include files of its own folder and
of any lower layer. Between folders of one layer only the pairs in SIDEWAYS are allowed, and
BARRED lists the lower folders a folder must still stay away from. Every folder that holds
sources must be placed in the table: a new folder is a decision about the layers, not a
default. Prints one line per offending include (file:line) and exits with 1 when there is one.
"""

import os
import re
import sys

# Bottom up. Folders in one inner list form one layer.
LAYERS = [
    ["frame"],
    ["platform/os"],
    ["platform/registry", "platform/window", "platform/system", "platform/gdi", "platform/db",
     "platform/audio", "platform/mixer", "platform/modules", "platform/media"],
    ["server", "resources"],
    ["playback", "jukebox", "mixer", "imaging", "tools", "voices"],
    ["library"],
    ["remote"],
    ["apps"],
    ["bindings"],
]

# Includes between folders of one layer: folder -> the folders of its layer it may include.
SIDEWAYS = {
    "platform/window": {"platform/registry"},
    "platform/system": {"platform/registry", "platform/window"},
    "platform/db": {"platform/system"},
    "platform/audio": {"platform/registry", "platform/window", "platform/system"},
    "platform/mixer": {"platform/audio", "platform/registry", "platform/system"},
    "platform/modules": {"platform/audio", "platform/system", "platform/mixer"},
    "platform/media": {"platform/audio", "platform/mixer", "platform/window", "platform/system"},
    "playback": {"mixer"},
    "jukebox": {"playback"},
    "tools": {"imaging", "jukebox"},
}

# Lower folders a folder may not include although they lie below it.
SUBSYSTEMS = set(LAYERS[4])
BARRED = {
    # The remote-control library carries nothing of the main library.
    "remote": {"resources", "library"} | SUBSYSTEMS,
}

# Folders that are not part of the shipped sources: tests, benchmarks and fuzz targets may
# include any layer; scripts and cmake hold no C++.
UNCHECKED = {"tests", "bench", "fuzz", "scripts", "cmake"}

# Folders whose sub-folders are separate units of one layer (one program, one binding).
GROUPS = {"platform", "apps", "bindings"}

SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".c", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')

RANK = {folder: rank for rank, layer in enumerate(LAYERS) for folder in layer}


def unit_of(path):
    """The folder unit of a root-relative path: 'jukebox', 'platform/db', 'apps/zorbel-reg'."""
    parts = path.split("/")
    if parts[0] in GROUPS and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]


def rank_of(unit):
    """The layer of a unit, or None when the table does not place it."""
    if unit in RANK:
        return RANK[unit]
    top = unit.split("/")[0]
    if top in ("apps", "bindings"):
        return RANK[top]
    return None


def layer_name(unit):
    return unit if unit in RANK else unit.split("/")[0]


def verdict(source_unit, target_unit):
    """None when source_unit may include target_unit, else the reason it may not."""
    if source_unit == target_unit:
        return None
    source_rank, target_rank = rank_of(source_unit), rank_of(target_unit)
    if target_rank is None:
        if target_unit.split("/")[0] in UNCHECKED:
            return f"the sources do not include {target_unit}/"
        return f"{target_unit}/ is not in the layer table"
    if target_rank > source_rank:
        return f"upward include: {layer_name(source_unit)} lies below {layer_name(target_unit)}"
    if target_unit in BARRED.get(source_unit, ()):
        return f"{source_unit} must not include {target_unit}"
    if target_rank == source_rank and target_unit not in SIDEWAYS.get(source_unit, ()):
        return f"sideways include: {source_unit} may not include {target_unit} of its own layer"
    return None


def source_files(root):
    """Root-relative paths of the C and C++ files to check, and folders the table misses."""
    files, unplaced = [], set()
    for top in sorted(os.listdir(root)):
        top_path = os.path.join(root, top)
        if top.startswith(".") or top in UNCHECKED or not os.path.isdir(top_path):
            continue
        if os.path.exists(os.path.join(top_path, "CMakeCache.txt")):
            continue  # a build folder
        for folder, dirs, names in os.walk(top_path):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                    if rank_of(unit_of(path)) is None:
                        unplaced.add(unit_of(path))
                    else:
                        files.append(path)
    return files, unplaced


def check_file(root, path):
    """The offending includes of one file, as messages naming file and line."""
    problems = []
    source_unit = unit_of(path)
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            if "/" not in included:
                continue  # beside the including file
            reason = verdict(source_unit, unit_of(included))
            if reason:
                problems.append(f'{path}:{number}: #include "{included}": {reason}')
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    files, unplaced = source_files(root)
    problems = [f"{unit}/: holds sources but is not in the layer table" for unit in sorted(unplaced)]
    for path in files:
        problems.extend(check_file(root, path))
    for problem in problems:
        print(problem)
    if problems:
        print(f"check-layers: {len(problems)} include(s) against the layer order", file=sys.stderr)
        return 1
    print(f"check-layers: {len(files)} files follow the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
