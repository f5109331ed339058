#!/usr/bin/env python3
"""Plays a tracker module for a moment and prints the ID3v1 tag of an MP3 file, with the
installed zorbel module. Every class is created by its program identifier.

    play_and_tag.py <module> <mp3>

With ZORBEL_AUDIO_OUTPUT=wav:<path> the module's sound goes to that WAV file."""

import sys

import zorbel


def play_module(path):
    player = zorbel.CreateObject("ZorbelKit.MODFile")
    if not player.OpenFile(path):
        raise SystemExit("cannot open %s" % path)
    print('module "%s", %d channels' % (player.SongTitle, player.ChannelCount))
    player.Play()
    zorbel.wait(0.5)  # pumps the message queue meanwhile
    player.StopPlay()
    player.ShutdownSoundSystem()


def print_tag(path):
    info = zorbel.CreateObject("ZorbelKit.ExtendedSongInfo")
    if not info.ReadInfo(path, 1):
        raise SystemExit("no ID3v1 tag in %s" % path)
    for field in ("Title", "Artist", "Album", "Year"):
        print("%s: %s" % (field, getattr(info, field)))


def main():
    if len(sys.argv) != 3:
        raise SystemExit("usage: play_and_tag.py <module> <mp3>")
    print("Zorbel %s" % zorbel.library_version)
    play_module(sys.argv[1])
    print_tag(sys.argv[2])


if __name__ == "__main__":
    main()
