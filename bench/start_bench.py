#!/usr/bin/env python3
"""The window's start against a reference program, run in alternating pairs.

A window program (ours, or bench/treeview_start) runs with TVK_TRACE_START=1
until it writes "list painted" on standard error, and is then killed; a
program that does not write the mark (the sqlite3 walk) runs until it exits.
Each figure is the wall time from just before the process is started to the
mark (or the exit), taken here; the program's own figure (counted from the
process start the system keeps, in 10 ms ticks) is shown beside it. With
--cold the page cache is dropped (sync; echo 3 > /proc/sys/vm/drop_caches,
as root) before every run.

  bench/start_bench.py [--runs N] [--cold] [--warmup N] --ours CMD --ref CMD

CMD is one shell-quoted string; set TVK_HOME and DISPLAY in the environment
or in CMD with env(1).
"""
import argparse
import os
import re
import shlex
import signal
import statistics
import subprocess
import sys
import time

MARK = re.compile(r"tvk start: ([0-9.]+) ms list painted \((\d+) rows\)")


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as f:
        f.write("3\n")


def run_once(cmd, timeout):
    env = dict(os.environ, TVK_TRACE_START="1")
    start = time.monotonic_ns()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    own = None
    rows = None
    deadline = time.monotonic() + timeout
    for raw in proc.stderr:
        m = MARK.search(raw.decode("utf-8", "replace"))
        if m:
            own, rows = float(m.group(1)), int(m.group(2))
            break
        if time.monotonic() > deadline:
            break
    end = time.monotonic_ns()
    if own is None:
        proc.wait(timeout=timeout)
        end = time.monotonic_ns()
        if proc.returncode != 0:
            sys.exit("%s: exit status %d" % (cmd[0], proc.returncode))
    else:
        proc.send_signal(signal.SIGKILL)
        proc.wait()
    proc.stderr.close()
    return (end - start) / 1e6, own, rows


def spread(values):
    return "%.1f / %.1f / %.1f" % (min(values), statistics.median(values), max(values))


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--runs", type=int, default=21)
    p.add_argument("--warmup", type=int, default=2)
    p.add_argument("--cold", action="store_true")
    p.add_argument("--timeout", type=float, default=120)
    p.add_argument("--ours", required=True)
    p.add_argument("--ref", required=True)
    a = p.parse_args()
    ours_cmd, ref_cmd = shlex.split(a.ours), shlex.split(a.ref)
    load_before = os.getloadavg()[0]
    for _ in range(a.warmup):
        run_once(ours_cmd, a.timeout)
        run_once(ref_cmd, a.timeout)
    ours, ref, own, ref_own, ratios = [], [], [], [], []
    rows = None
    for i in range(a.runs):
        pair = {}
        # Alternate which side goes first, so neither always follows the other.
        order = [("ours", ours_cmd), ("ref", ref_cmd)]
        if i % 2:
            order.reverse()
        for name, cmd in order:
            if a.cold:
                drop_caches()
            pair[name] = run_once(cmd, a.timeout)
        ours.append(pair["ours"][0])
        ref.append(pair["ref"][0])
        if pair["ours"][1] is not None:
            own.append(pair["ours"][1])
            rows = pair["ours"][2]
        if pair["ref"][1] is not None:
            ref_own.append(pair["ref"][1])
        ratios.append(pair["ours"][0] / pair["ref"][0])
    load_after = os.getloadavg()[0]
    print("%s, %d pairs, rows %s, load average %.1f-%.1f (min / median / max)"
          % ("cold" if a.cold else "warm", a.runs, rows, load_before, load_after))
    print("  ours       %s ms" % spread(ours))
    if own:
        print("  ours, own  %s ms" % spread(own))
    print("  reference  %s ms" % spread(ref))
    if ref_own:
        print("  ref, own   %s ms" % spread(ref_own))
    print("  ours / reference, per pair  %.2f / %.2f / %.2f"
          % (min(ratios), statistics.median(ratios), max(ratios)))


if __name__ == "__main__":
    main()
