"""The layer check, on small source trees made for each case and on the project's own tree."""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.normpath(os.path.join(HERE, "..", ".."))
SCRIPT = os.path.join(PROJECT, "scripts", "check-layers.py")


def run_check(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.make_tree()

    def make_tree(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = folder.name
        # A tree that keeps the order: every layer includes only below itself.
        self.write("frame/error.hpp", "#pragma once\n#include <string>\n")
        self.write("platform/registry/registry.hpp", '#include "frame/error.hpp"\n')
        self.write("platform/system/paths.cpp", '#include "platform/registry/registry.hpp"\n')
        self.write("server/server.cpp", '#include "platform/registry/registry.hpp"\n')
        self.write("jukebox/playlist.cpp", '#include "playback/mod_file.hpp"\n#include "server/server.hpp"\n')
        self.write("playback/mod_file.hpp", '#include "frame/error.hpp"\n')
        self.write("library/zorbel_library.cpp", '#include "jukebox/playlist.hpp"\n#include "local.hpp"\n')
        self.write("apps/zorbel-reg/main.cpp", '#include "apps/zorbel-reg/main.hpp"\n#include "library/x.hpp"\n')
        self.write("tests/jukebox/playlist_tests.cpp", '#include "library/zorbel_library.hpp"\n')

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as out:
            out.write(text)

    def assertRefused(self, path, text, line, reason):
        self.write(path, text)
        code, out = run_check(self.root)
        self.assertEqual(code, 1, out)
        self.assertIn(f"{path}:{line}:", out)
        self.assertIn(reason, out)

    def test_a_tree_in_order_passes(self):
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_refuses_what_breaks_the_order(self):
        cases = [
            # (file, its text, line of the offence, the reason given)
            ("frame/object.cpp", '#include "frame/error.hpp"\n#include "jukebox/playlist.hpp"\n', 2, "upward include"),
            ("frame/server.cpp", '#include "platform/registry/registry.hpp"\n', 1, "upward include"),
            ("platform/gdi/bitmap.cpp", '#include "platform/system/paths.hpp"\n', 1, "sideways include"),
            ("platform/registry/hive.cpp", '#include "platform/system/paths.hpp"\n', 1, "sideways include"),
            ("imaging/dib.cpp", '#include "jukebox/playlist.hpp"\n', 1, "sideways include"),
            ("resources/strings.cpp", '#include "server/server.hpp"\n', 1, "sideways include"),
            ("remote/braxtel.cpp", '#include "server/server.hpp"\n#include "resources/strings.hpp"\n', 2,
             "remote must not include resources"),
            ("apps/zorbel-reg/tool.cpp", '#include "apps/zorbel-jukebox/host.hpp"\n', 1, "sideways include"),
            ("voices/voice.cpp", '#include "tests/support/errors.hpp"\n', 1, "do not include tests/"),
            ("voices/voice.cpp", '#include "extras/thing.hpp"\n', 1, "extras/ is not in the layer table"),
        ]
        for path, text, line, reason in cases:
            with self.subTest(path=path, reason=reason):
                self.make_tree()
                self.assertRefused(path, text, line, reason)

    def test_allowed_pairs_of_one_layer_pass(self):
        self.write("platform/modules/module_system.cpp",
                   '#include "platform/audio/engine.hpp"\n#include "platform/system/paths.hpp"\n')
        self.write("tools/tools_c.cpp", '#include "imaging/gradient.hpp"\n#include "jukebox/genre_table.hpp"\n')
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_a_folder_outside_the_table_is_named(self):
        self.write("gadgets/gadget.cpp", '#include "frame/error.hpp"\n')
        code, out = run_check(self.root)
        self.assertEqual(code, 1)
        self.assertIn("gadgets/: holds sources but is not in the layer table", out)

    def test_build_folders_are_passed_over(self):
        self.write("build/CMakeCache.txt", "")
        self.write("build/generated.cpp", '#include "library/zorbel_library.hpp"\n')
        code, out = run_check(self.root)
        self.assertEqual(code, 0, out)

    def test_the_project_keeps_the_order(self):
        code, out = run_check(PROJECT)
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
