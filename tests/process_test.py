#!/usr/bin/env python3
"""surname-first as a process: the bytes it writes, its write calls, and its
exit status when writes fail or an interrupt arrives.

Usage: process_test.py PATH_TO_PROGRAM [unittest options]

Write calls are observed, failed and interrupted with strace.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

PROGRAM = None  # set from the command line

from report import REPORT, TEXTS

TIMEOUT = 20  # seconds; a run that retries failed writes forever hits it


def run(args=(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
        input=None, env=None, close=()):
    """Runs `args` (the program when empty) and returns (status, stdout,
    stderr). Descriptors in `close` are closed in the child before exec."""
    def close_fds():
        for fd in close:
            os.close(fd)

    done = subprocess.run(list(args) or [PROGRAM],
                          stdin=stdin if input is None else None,
                          stdout=stdout, stderr=subprocess.PIPE, input=input,
                          env=env, preexec_fn=close_fds, timeout=TIMEOUT)
    return done.returncode, done.stdout, done.stderr


class Report(unittest.TestCase):

    def test_same_report_whatever_the_arguments_input_and_environment(self):
        odd_env = {
            "LANG": "C", "LC_ALL": "POSIX", "LANGUAGE": "de", "TERM": "dumb",
            "POSIXLY_CORRECT": "1", "MALLOC_PERTURB_": "165",
            b"\xff\xfe": b"\x80", "X": "y" * 100000,
        }
        cases = [
            ("no arguments, stdin /dev/null", {}),
            ("arguments", {"args": [PROGRAM, "--help", "-h", "--version", "",
                                    "%s%n", "Иван Иванов", b"\xff\xfe"]}),
            ("stdin closed", {"close": [0]}),
            ("stdin with data", {"input": "Пётр Петров\n".encode() * 10000}),
            ("empty environment", {"env": {}}),
            ("odd environment", {"env": odd_env}),
        ]
        for name, kwargs in cases:
            with self.subTest(name):
                self.assertEqual(run(**kwargs), (0, REPORT, b""))

    def test_unusable_stdout_changes_nothing_else(self):
        for name, kwargs in unusable_stdouts():
            with self.subTest(name):
                status, _, stderr = run(**kwargs)
                self.assertEqual((status, stderr), (0, b""))


def unusable_stdouts():
    """(name, run() arguments) for each stdout that every write fails on."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        with open("/dev/full", "wb") as full:
            yield "closed", {"stdout": None, "close": [1]}
            yield "/dev/full", {"stdout": full}
            # Python's child processes start with SIGPIPE at its default, so
            # the program itself must keep it from ending the run.
            yield "pipe without reader", {"stdout": write_end}
    finally:
        os.close(write_end)


# One line of `strace -xx` output for a call that writes; -f may put a
# process id in front, and a failed call ends in its errno and its text.
WRITE_CALLS = "write,writev,pwrite64,pwritev,pwritev2"
WRITE_START = re.compile(rb"(?:\d+ +)?(?:%s)\(" % WRITE_CALLS.replace(
    ",", "|").encode())
WRITE_LINE = re.compile(
    rb'(?:\d+ +)?write\((?P<fd>\d+), "(?P<data>(?:\\x[0-9a-f]{2})*)", '
    rb'\d+\) += (?P<result>-?\d+)(?: (?P<errno>E[A-Z0-9]+) \(.*)?')


def parse_writes(trace):
    """Returns [(fd, data, result, errno)] for the write calls of a trace."""
    writes = []
    for line in trace.splitlines():
        if not WRITE_START.match(line):
            continue  # exit notices and the like
        m = WRITE_LINE.fullmatch(line)
        if not m:  # another call, a cut string, a call split in two
            raise AssertionError(f"unexpected trace line: {line!r}")
        data = bytes.fromhex(m["data"].replace(b"\\x", b"").decode())
        errno = m["errno"].decode() if m["errno"] else None
        writes.append((int(m["fd"]), data, int(m["result"]), errno))
    return writes


def traced(*strace_args, **kwargs):
    """Runs the program under strace, its stdout a regular file unless
    kwargs say otherwise. Returns (status, stdout, stderr, writes)."""
    env = dict(os.environ)
    # A sanitized build: LeakSanitizer cannot run under ptrace. Other
    # builds ignore the setting.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    with tempfile.TemporaryDirectory() as tmp:
        trace_path = os.path.join(tmp, "trace")
        out_path = os.path.join(tmp, "out")
        args = ["strace", "-f", "-qq", "-e", "signal=none", "-xx", "-s",
                "1048576", "-e", "trace=" + WRITE_CALLS,
                *strace_args, "-o", trace_path, PROGRAM]
        with open(out_path, "wb") as out:
            kwargs.setdefault("stdout", out)
            status, _, stderr = run(args, env=env, **kwargs)
        with open(out_path, "rb") as f:
            stdout = f.read()
        with open(trace_path, "rb") as f:
            writes = parse_writes(f.read())
    return status, stdout, stderr, writes


@unittest.skipUnless(shutil.which("strace"),
                     "strace is not installed (Debian package strace); "
                     "write calls cannot be observed")
class WriteCalls(unittest.TestCase):

    def assertWrites(self, writes, texts):
        """Each of `texts` went to stdout in one write call, in order, and
        nothing else was written."""
        self.assertEqual([w[:2] for w in writes], [(1, t) for t in texts])

    def test_one_write_per_text(self):
        status, stdout, stderr, writes = traced()
        self.assertEqual((status, stdout, stderr), (0, REPORT, b""))
        self.assertWrites(writes, TEXTS)
        self.assertEqual([w[2] for w in writes], [len(t) for t in TEXTS])

    def test_failed_write_is_not_repeated(self):
        for k in range(1, len(TEXTS) + 1):
            with self.subTest(failing_write=k):
                status, stdout, stderr, writes = traced(
                    "-e", f"inject=write:error=EIO:when={k}")
                self.assertEqual(status, 0)
                self.assertEqual(stderr, b"")
                self.assertEqual(stdout, b"".join(TEXTS[:k - 1] + TEXTS[k:]))
                self.assertWrites(writes, TEXTS)
                self.assertEqual(writes[k - 1][2:], (-1, "EIO"))

    def test_every_write_fails_on_unusable_stdout(self):
        errnos = {"closed": "EBADF", "/dev/full": "ENOSPC",
                  "pipe without reader": "EPIPE"}
        for name, kwargs in unusable_stdouts():
            with self.subTest(name):
                status, _, stderr, writes = traced(**kwargs)
                self.assertEqual((status, stderr), (0, b""))
                self.assertWrites(writes, TEXTS)
                self.assertEqual({w[2:] for w in writes},
                                 {(-1, errnos[name])})

    def test_interrupt_ends_the_run_at_once(self):
        # strace raises the signal as the chosen write begins; the write
        # still completes, and the signal arrives as it returns.
        for k in range(1, len(TEXTS) + 1):
            with self.subTest(interrupted_write=k):
                status, stdout, stderr, writes = traced(
                    "-e", f"inject=write:signal=SIGINT:when={k}")
                self.assertEqual((status, stdout, stderr),
                                 (2, b"".join(TEXTS[:k]), b""))
                self.assertWrites(writes, TEXTS[:k])


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    unittest.main()
