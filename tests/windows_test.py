"""The 32-bit Windows program as a process, run under Wine.

    windows_test.py WINE PROGRAM.exe

ctest runs it with WINEPREFIX, WINEARCH and WINEDEBUG set and Wine's server
already running (see tests/CMakeLists.txt).
"""

import array
import fcntl
import os
import pty
import re
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

WINE = None
PROGRAM = None

from report import REPORT, TEXTS

TIMEOUT = 60  # seconds; a first start under Wine builds its prefix


def run(stdout, **kwargs):
    return subprocess.run([WINE, PROGRAM], stdin=subprocess.DEVNULL,
                          stdout=stdout, stderr=subprocess.PIPE,
                          timeout=TIMEOUT, **kwargs)


def unread(fd):
    """Bytes waiting in the pipe whose read end is fd."""
    count = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, count)
    return count[0]


class RedirectedOutput(unittest.TestCase):

    def test_file_and_pipe_get_the_report_byte_for_byte(self):
        # UTF-8 as written: no CR before a line feed, no byte-order mark.
        path = os.path.join(os.path.dirname(PROGRAM), "windows_test.out")
        with open(path, "wb") as out:
            result = run(out)
        with open(path, "rb") as out:
            self.assertEqual(out.read(), REPORT)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")

        result = run(subprocess.PIPE)
        self.assertEqual(result.stdout, REPORT)
        self.assertEqual(len(result.stdout), 262)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, b"")

    def test_unusable_output_is_ignored(self):
        # Every write fails; the run goes on, says nothing and ends with 0.
        closed = {"stdout": None, "close_fds": True,
                  "preexec_fn": lambda: os.close(1)}
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            for name, kwargs in [("closed", closed),
                                 ("reader gone", {"stdout": write_end})]:
                with self.subTest(name):
                    result = run(**kwargs)
                    self.assertEqual(result.returncode, 0)
                    self.assertEqual(result.stderr, b"")
        finally:
            os.close(write_end)


class Console(unittest.TestCase):

    def test_console_shows_the_report(self):
        # On a terminal Wine gives the program a console, so the text goes out
        # through WriteConsoleW. Wine's console layer wraps each write in
        # cursor escape sequences and turns a line feed into CR CR LF; those
        # are removed before the characters are compared. Written as bytes in
        # the console's code page, the Cyrillic letters would come out wrong.
        master, slave = pty.openpty()
        process = subprocess.Popen([WINE, PROGRAM], stdin=slave, stdout=slave,
                                   stderr=slave, start_new_session=True)
        os.close(slave)
        shown = b""
        try:
            while select.select([master], [], [], TIMEOUT)[0]:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # EIO: the last writer has closed the terminal
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            os.close(master)
            returncode = process.wait(timeout=TIMEOUT)
        text = re.sub(rb"\x1b\[[0-?]*[ -/]*[@-~]|\r", b"", shown)
        self.assertEqual(text.decode(), REPORT.decode())
        self.assertEqual(returncode, 0)


class Interrupt(unittest.TestCase):

    def test_ctrl_c_ends_the_run_with_status_2(self):
        # Wine turns SIGINT into a Ctrl+C event for the process. The program
        # is held at its second write by a pipe with room for the first one
        # only, so the interrupt comes while main() runs, and what was written
        # before it shows that nothing is added after it.
        read_end, write_end = os.pipe()
        room = len(TEXTS[0]) + len(TEXTS[1]) - 1
        filler = b"x" * (fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ) - room)
        os.write(write_end, filler)
        process = subprocess.Popen([WINE, PROGRAM], stdin=subprocess.DEVNULL,
                                   stdout=write_end)
        os.close(write_end)
        try:
            deadline = time.monotonic() + TIMEOUT
            while unread(read_end) < len(filler) + len(TEXTS[0]):
                self.assertIsNone(process.poll(), "ended before the interrupt")
                self.assertLess(time.monotonic(), deadline, "no first write")
                time.sleep(0.01)
            process.send_signal(signal.SIGINT)
            returncode = process.wait(timeout=TIMEOUT)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            with os.fdopen(read_end, "rb") as pipe:
                written = pipe.read()
        self.assertEqual(returncode, 2)
        self.assertEqual(written, filler + TEXTS[0])


if __name__ == "__main__":
    WINE, PROGRAM = sys.argv[1], os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:])
