"""Tests of the module's window functions and host forms: finding windows, posting and
sending messages from other Python threads while the owner waits in a modal loop of the
library, visibility and rectangles."""

import gc
import threading
import time
import unittest

from support import private_root

_ROOT = private_root("zorbel-python-windows-")

import zorbel  # noqa: E402  (after the environment is set)

WM_KEYDOWN, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_USER, WM_CLOSE = 0x100, 0x201, 0x202, 0x400, 0x10
VK_ESCAPE = 0x1B
MODAL_CLASS = "frmTestModal"


def wait_for_window(class_name, seconds=10.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        hwnd = zorbel.FindWindow(class_name)
        if hwnd and zorbel.IsWindowVisible(hwnd):
            return hwnd
        time.sleep(0.005)
    return 0


class ModalHelper:
    """Runs `script(hwnd)` on another Python thread once the test class's modal window is
    shown, while this thread waits in the modal loop."""

    def __init__(self, script):
        self.script, self.error, self.results = script, None, {}
        self.thread = threading.Thread(target=self._run)

    def _run(self):
        try:
            hwnd = wait_for_window(MODAL_CLASS)
            if not hwnd:
                raise AssertionError("the modal window did not appear")
            self.script(hwnd, self.results)
        except BaseException as e:  # reported on the test's thread
            self.error = e

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.thread.join(30)
        if self.error:
            raise self.error


class ModalLoopTest(unittest.TestCase):
    def setUp(self):
        self.source = zorbel._make_test_event_source()
        self.clicks = []
        self.connection = zorbel.connect(self.source, "Tick", self.clicks.append)

    def tearDown(self):
        zorbel.disconnect(self.connection)

    def test_posted_click_and_escape_reach_a_window_in_a_modal_loop(self):
        def script(hwnd, results):
            results["visible"] = zorbel.IsWindowVisible(hwnd)
            results["posted"] = [zorbel.PostMessage(hwnd, WM_LBUTTONDOWN, 1, 0x00050004),
                                 zorbel.PostMessage(hwnd, WM_LBUTTONUP, 0, 0x00050004),
                                 zorbel.PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 1)]

        with ModalHelper(script) as helper:
            clicks = self.source.ShowModal(20000)
        self.assertEqual(helper.results, {"visible": True, "posted": [True, True, True]})
        self.assertEqual(clicks, 1, "one down/up pair is one click")
        self.assertEqual(self.clicks, [1], "the click event ran on the owner thread")
        self.assertEqual(zorbel.FindWindow(MODAL_CLASS), 0, "the window went with the modal loop")

    def test_sent_message_is_answered_by_the_owner_inside_its_modal_loop(self):
        def script(hwnd, results):
            results["answers"] = [zorbel.SendMessage(hwnd, WM_USER, 40, 2),
                                  zorbel.SendMessage(hwnd, WM_USER, -2**40, 1)]
            results["rect"] = zorbel.GetWindowRect(hwnd)
            zorbel.PostMessage(hwnd, WM_KEYDOWN, VK_ESCAPE, 1)

        with ModalHelper(script) as helper:
            self.assertEqual(self.source.ShowModal(20000), 0)
        self.assertEqual(helper.results["answers"], [42, 1 - 2**40])
        self.assertEqual(helper.results["rect"], (100, 80, 420, 280))

    def test_the_modal_loop_ends_at_its_timeout(self):
        self.assertEqual(self.source.ShowModal(50), -1)


class WindowFunctionTest(unittest.TestCase):
    def test_unknown_windows(self):
        self.assertEqual(zorbel.FindWindow("NoSuchWindowClass"), 0)
        self.assertEqual(zorbel.FindWindow("NoSuchWindowClass", "title"), 0)
        self.assertIs(zorbel.PostMessage(0xDEAD, WM_USER, 0, 0), False)
        self.assertEqual(zorbel.SendMessage(0xDEAD, WM_USER, 1, 2), 0)
        self.assertIs(zorbel.IsWindowVisible(0xDEAD), False)
        with self.assertRaises(zorbel.Error):
            zorbel.GetWindowRect(0xDEAD)
        self.assertEqual(getattr(self.error_of(zorbel.IsWindowVisible, 2**40), "number", None), 6)

    @staticmethod
    def error_of(call, *args):
        try:
            call(*args)
        except zorbel.Error as e:
            return e
        return None


class HostFormTest(unittest.TestCase):
    def test_a_form_is_a_visible_top_level_window_of_the_requested_client_size(self):
        form = zorbel.CreateForm(300, 200)
        hwnd = form.hwnd
        self.assertNotEqual(hwnd, 0)
        self.assertEqual(zorbel.FindWindow("ZorbelHostForm"), hwnd)
        self.assertIs(zorbel.IsWindowVisible(hwnd), True)
        left, top, right, bottom = zorbel.GetWindowRect(hwnd)
        self.assertEqual((right - left, bottom - top), (300, 200))
        self.assertEqual(zorbel.invoke(form, "hwnd", "get"), hwnd)  # late-bound, by name
        del form
        gc.collect()
        self.assertIs(zorbel.IsWindowVisible(hwnd), False)
        self.assertEqual(zorbel.FindWindow("ZorbelHostForm"), 0, "the window goes with the object")

    def test_back_colour_is_kept_and_starts_as_the_button_face_colour(self):
        form = zorbel.CreateForm(10, 10)
        self.assertEqual(form.BackColor, -2147483633)  # &H8000000F
        form.BackColor = 0x00FF8000
        self.assertEqual(form.BackColor, 0x00FF8000)
        with self.assertRaises(zorbel.Error):
            form.hwnd = 5  # read-only

    def test_a_form_answers_messages_sent_from_another_thread_while_its_owner_pumps(self):
        form = zorbel.CreateForm(64, 48)
        answers = []
        sender = threading.Thread(target=lambda: answers.append(zorbel.SendMessage(form.hwnd, WM_USER, 1, 2)))
        sender.start()
        deadline = time.monotonic() + 10
        while sender.is_alive() and time.monotonic() < deadline:
            zorbel.wait(0.01)
        sender.join(1)
        self.assertEqual(answers, [0], "the form's own procedure answers 0")
        self.assertIs(zorbel.PostMessage(form.hwnd, WM_CLOSE, 0, 0), True)
        zorbel.pump()
        self.assertEqual(zorbel.FindWindow("ZorbelHostForm"), 0, "closing destroys the form's window")

    def test_sizes_that_no_window_can_have(self):
        for width, height in ((-1, 10), (10, -1), (40000, 10)):
            with self.subTest(width=width, height=height):
                with self.assertRaises(zorbel.Error) as raised:
                    zorbel.CreateForm(width, height)
                self.assertEqual(raised.exception.number, 5)


if __name__ == "__main__":
    unittest.main()
