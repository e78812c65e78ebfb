#!/usr/bin/env python3
"""Runs the benchmarks built in BUILD and prints their tables.

    python3 bench/report.py BUILD [REGEX_BENCH FLAGS...]

1. Throughput: BUILD/bench/regex_bench (flags such as --benchmark_filter=
   are passed on to it), MiB/s of every engine on every input as the median
   of its repetitions, run in a random order, in CPU time; ours against each
   peer; and the time on the 16x input over the time on the 1x input (16 is
   linear).
2. Peak memory: each engine on the smallest and the largest input of each
   kind, once, in a fresh process (regex_bench --once), above the memory the
   process held with the input made.
3. The whole job: BUILD/surname-first against BUILD/bench/floor, the same ten
   writes and nothing else: instructions under callgrind, and the median
   wall time of alternating runs with standard output on /dev/null.
"""

import json
import os
import shutil
import statistics
import subprocess
import sys
import time

ENGINES = ["ours", "pcre2-jit", "re2"]
INPUTS = ["names", "word", "chain", "dotted", "marked"]
PEERS = ENGINES[1:]
ONCE_TIMEOUT_SECONDS = 120
JOB_RUNS = 200
# The whole job runs in a fixed environment: C start-up reads every variable,
# at a cost that grows with their number, so the instruction counts are given
# for this one and, as a second figure, for the caller's.
JOB_ENV = {"PATH": os.defpath}


def machine():
    model = "?"
    for line in subprocess.run(["lscpu"], capture_output=True,
                               text=True).stdout.splitlines():
        if line.startswith("Model name:"):
            model = line.split(":", 1)[1].strip()
    return f"{model}, {os.cpu_count()} cores"


def input_rank(name):
    return INPUTS.index(name) if name in INPUTS else len(INPUTS)


class Footnotes:
    def __init__(self):
        self.notes = []

    def mark(self, text):
        if text not in self.notes:
            self.notes.append(text)
        return f"fail[{self.notes.index(text) + 1}]"

    def print(self):
        for i, text in enumerate(self.notes, 1):
            print(f"  [{i}] {text}")


def run_benchmarks(build, flags):
    out = os.path.join(build, "bench.json")
    subprocess.run([os.path.join(build, "bench", "regex_bench"),
                    f"--benchmark_out={out}", "--benchmark_out_format=json",
                    # Repetitions of all rows in a random order, so that the
                    # machine's load changing during the run bears on every
                    # row alike, not on whichever rows ran at that moment.
                    "--benchmark_enable_random_interleaving=true",
                    *flags], check=True)
    return load_rows(out)


def load_rows(path):
    with open(path) as f:
        data = json.load(f)
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    rows = {}
    for b in data["benchmarks"]:
        name, size, engine = b["run_name"].split("/")[:3]
        key = (name, int(size.removesuffix("MiB")), engine)
        if b.get("error_occurred"):
            rows[key] = {"error": b["error_message"]}
        elif b.get("aggregate_name") == "median":
            rows.setdefault(key, {}).update(
                seconds=b["cpu_time"] * scale[b["time_unit"]],
                mibps=b["bytes_per_second"] / 2**20)
        elif b.get("aggregate_name") == "cv":
            rows.setdefault(key, {})["cv"] = b["cpu_time"]
    return rows


def print_throughput(rows):
    inputs = {}
    for name, mib, _ in sorted(rows, key=lambda key: (input_rank(key[0]),
                                                      key[0])):
        inputs.setdefault(name, set()).add(mib)
    notes = Footnotes()

    def cell(row):
        if row is None:
            return "-"
        if "error" in row:
            return notes.mark(row["error"])
        return f"{row['mibps']:.1f} ±{row['cv'] * 100:.0f}%"

    print("Throughput, MiB/s (median of the repetitions, CPU time; ± their "
          "coefficient of variation)")
    print(f"{'input':8} {'size':>7} " +
          " ".join(f"{e:>13}" for e in ENGINES) + "   " +
          " ".join(f"{'ours/' + p:>14}" for p in PEERS))
    for name, sizes in inputs.items():
        for mib in sorted(sizes):
            got = {e: rows.get((name, mib, e)) for e in ENGINES}
            line = f"{name:8} {str(mib) + ' MiB':>7} "
            line += " ".join(f"{cell(got[e]):>13}" for e in ENGINES)
            ratios = []
            for p in PEERS:
                ours, peer = got["ours"], got[p]
                ok = all(r is not None and "error" not in r
                         for r in (ours, peer))
                ratios.append(f"{ours['mibps'] / peer['mibps']:.2f}x"
                              if ok else "-")
            print(line + "   " + " ".join(f"{r:>14}" for r in ratios))
    print()
    print("Time on the 16x input over time on the 1x input (16 = linear)")
    print(f"{'input':8} {'sizes':>12} " +
          " ".join(f"{e:>10}" for e in ENGINES))
    for name, sizes in inputs.items():
        small, large = min(sizes), max(sizes)
        if large != 16 * small:
            continue
        cells = []
        for e in ENGINES:
            a, b = rows.get((name, small, e)), rows.get((name, large, e))
            ok = all(r is not None and "error" not in r for r in (a, b))
            cells.append(f"{b['seconds'] / a['seconds']:.1f}" if ok else "-")
        print(f"{name:8} {f'{small}->{large} MiB':>12} " +
              " ".join(f"{c:>10}" for c in cells))
    notes.print()
    print()
    return inputs


def run_once(build, engine, name, mib):
    command = [os.path.join(build, "bench", "regex_bench"), "--once", engine,
               name, str(mib)]
    try:
        done = subprocess.run(command, capture_output=True, text=True,
                              timeout=ONCE_TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return {"error": f"no result in {ONCE_TIMEOUT_SECONDS} s"}
    try:
        return json.loads(done.stdout)
    except ValueError:
        return {"error": f"exit {done.returncode}: {done.stderr.strip()}"}


def print_memory(build, rows, inputs):
    notes = Footnotes()
    print("Peak memory above the input, MiB (one compile and one rewrite, "
          "in a fresh process)")
    print(f"{'input':8} {'engine':>10} {'small':>8} {'extra':>8} "
          f"{'large':>8} {'extra':>8} {'extra/text':>11} {'slope':>7}")
    reset = True
    for name, sizes in inputs.items():
        small, large = min(sizes), max(sizes)
        for engine in ENGINES:
            cells, got = [], []
            for mib in (small, large):
                row = rows.get((name, mib, engine))
                if row is not None and "error" in row:
                    result = {"error": "failed in the benchmark: " +
                              row["error"]}
                else:
                    result = run_once(build, engine, name, mib)
                if result.get("error"):
                    cells.append(notes.mark(result["error"]))
                    got.append(None)
                    continue
                reset = reset and result["peak_reset"]
                extra = (result["peak_kib"] - result["baseline_kib"]) / 1024
                cells.append(f"{extra:.1f}")
                got.append((result["text_bytes"] / 2**20, extra))
            ratio = slope = "-"
            if got[1] is not None:
                ratio = f"{got[1][1] / got[1][0]:.2f}"
            if None not in got and got[1][0] > got[0][0]:
                slope = (f"{(got[1][1] - got[0][1]) / (got[1][0] - got[0][0]):.2f}")
            print(f"{name:8} {engine:>10} {str(small) + ' MiB':>8} "
                  f"{cells[0]:>8} {str(large) + ' MiB':>8} {cells[1]:>8} "
                  f"{ratio:>11} {slope:>7}")
    print("  extra: MiB above the input, which is not counted; the rewritten "
          "text is")
    print("  extra/text: at the large size, over its text; slope: extra MiB "
          "per MiB of text from small to large")
    if not reset:
        print("  (the high-water mark could not be reset: peaks include "
              "making the input)")
    notes.print()
    print()


def callgrind_instructions(program, out_file, env):
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" +
                    out_file, program], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=env, check=True)
    with open(out_file) as f:
        for line in f:
            if line.startswith(("summary:", "totals:")):
                return int(line.split()[1])
    raise RuntimeError(f"no instruction count in {out_file}")


def write_calls(program, trace_file):
    if shutil.which("strace") is None:
        return None
    subprocess.run(["strace", "-e", "trace=write", "-o", trace_file, program],
                   stdout=subprocess.DEVNULL, env=JOB_ENV, check=True)
    with open(trace_file) as f:
        return sum(line.startswith("write(1,") for line in f)


def wall_seconds(program, null_actions):
    start = time.perf_counter_ns()
    pid = os.posix_spawn(program, [program], JOB_ENV,
                         file_actions=null_actions)
    _, status = os.waitpid(pid, 0)
    elapsed = (time.perf_counter_ns() - start) / 1e9
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"{program} exited with status {status}")
    return elapsed


def print_job(build):
    program = os.path.join(build, "surname-first")
    floor = os.path.join(build, "bench", "floor")
    outputs = [subprocess.run([p], capture_output=True, env=JOB_ENV,
                              check=True).stdout for p in (program, floor)]
    print("The whole job: surname-first against the floor program")
    if outputs[0] != outputs[1]:
        print(f"  the outputs differ ({len(outputs[0])} and "
              f"{len(outputs[1])} bytes): no figures")
        return
    writes = [write_calls(p, os.path.join(build, name))
              for p, name in ((program, "strace.program"),
                              (floor, "strace.floor"))]
    if None not in writes:
        print(f"  same {len(outputs[0])} bytes; write calls: "
              f"{writes[0]} and {writes[1]}")
    for env, label, suffix in (
            (JOB_ENV, "PATH alone", ""),
            (os.environ, f"the caller's {len(os.environ)} variables",
             ".caller")):
        counts = [callgrind_instructions(p, os.path.join(build, name + suffix),
                                         env)
                  for p, name in ((program, "callgrind.program"),
                                  (floor, "callgrind.floor"))]
        print(f"  instructions (callgrind), environment {label}: "
              f"{counts[0]:,} against {counts[1]:,}: "
              f"{counts[0] / counts[1]:.2f}x")
    null_actions = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    times = {program: [], floor: []}
    for _ in range(JOB_RUNS):
        for p in (program, floor):
            times[p].append(wall_seconds(p, null_actions))
    medians = [statistics.median(times[p]) for p in (program, floor)]
    print(f"  wall time, environment PATH alone, median of {JOB_RUNS} "
          f"alternating runs each: "
          f"{medians[0] * 1e6:.0f} us against {medians[1] * 1e6:.0f} us: "
          f"{medians[0] / medians[1]:.2f}x")
    print()


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, flags = sys.argv[1], sys.argv[2:]
    rows = run_benchmarks(build, flags)
    print()
    print(f"Machine: {machine()}")
    print()
    inputs = print_throughput(rows)
    print_memory(build, rows, inputs)
    print_job(build)


if __name__ == "__main__":
    main()
