"""The shipped module: it carries no test support, and the window functions, forms and
whole-number addresses are there."""

import os
import shutil
import tempfile
import unittest

_ROOT = tempfile.mkdtemp(prefix="zorbel-python-shipped-")
for _name in ("ZORBEL_ROOT", "TMPDIR", "HOME"):
    os.environ[_name] = _ROOT

import zorbel  # noqa: E402  (after the environment is set)


class ShippedModuleTest(unittest.TestCase):
    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(_ROOT, True)

    def test_no_test_support_in_the_shipped_module(self):
        for name in ("_make_test_event_source", "_TestRecord", "_live_objects"):
            self.assertFalse(hasattr(zorbel, name), name)

    def test_the_public_surface_is_there(self):
        for name in ("CreateObject", "FindWindow", "PostMessage", "SendMessage", "IsWindowVisible",
                     "GetWindowRect", "CreateForm", "pump", "wait", "connect", "Error"):
            self.assertTrue(callable(getattr(zorbel, name)), name)
        image = zorbel.CreateObject("ZorbelKit.DIBSection")
        self.assertTrue(image.Create(2, 2))
        self.assertIs(type(image.DIBSectionBitsPtr), int)
        form = zorbel.CreateForm(20, 10)
        self.assertEqual(zorbel.FindWindow("ZorbelHostForm"), form.hwnd)


if __name__ == "__main__":
    unittest.main()
