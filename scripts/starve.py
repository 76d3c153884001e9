#!/usr/bin/python3
"""Runs the window and simulator test binaries as a starved CI machine would.

COPIES copies of a binary start at once, all pinned to one core, and this is repeated ROUNDS
times. A long binary is split into gtest shards, each shard's copies on a core of its own, so
that it ends sooner while every test still shares its core with COPIES-1 copies of itself.
The environment and working folder of each binary are the ones ctest gives its tests.

Prints one line per binary (runs passed / runs, the failing tests) and exits non-zero when any
run failed. Logs of failed runs are kept in the log folder.

  scripts/starve.py [--build build] [--copies 12] [--rounds 2] [--cores 0,1]
                    [--shard-seconds 60] [--logs DIR] [binary-name ...]
"""
import argparse
import collections
import json
import math
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time

# Binaries that open windows or talk to a device simulator; the others are plain logic.
DEFAULT_BINARIES = [
    "app_tests", "display_forms_tests", "display_tests", "drive_forms_tests", "drive_links_tests",
    "engine_tests", "links_forms_tests", "links_tests", "mainwindow_forms_tests", "manual_tests",
    "parameters_forms_tests", "parameters_screen_tests", "parameters_tests", "platform_forms_tests",
    "roughing_property_tests", "threading_property_tests", "tooling_tests", "tools_forms_tests",
    "tools_path_tests", "tools_tests", "wizards_forms_tests", "wizards_tests",
]


def ctest_binaries(build):
    out = subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"], check=True,
                         capture_output=True, text=True).stdout
    cost = {}
    cost_file = os.path.join(build, "Testing", "Temporary", "CTestCostData.txt")
    if os.path.exists(cost_file):
        for line in open(cost_file):
            parts = line.split()
            if len(parts) == 3:
                cost[parts[0]] = float(parts[2])
    found = {}
    for test in json.loads(out)["tests"]:
        command = test.get("command") or []
        if not command:
            continue
        name = os.path.basename(command[0])
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        entry = found.setdefault(name, {"path": command[0], "env": {}, "cwd": None, "seconds": 0.0})
        for item in props.get("ENVIRONMENT") or []:
            key, _, value = item.partition("=")
            entry["env"][key] = value
        entry["cwd"] = entry["cwd"] or props.get("WORKING_DIRECTORY")
        entry["seconds"] += cost.get(test["name"], 0.0)
    return found


def run_job(job, core, copies, logs):
    """Starts `copies` copies of one shard pinned to `core`; returns (passed, failed tests)."""
    env = dict(os.environ)
    env.update(job["env"])
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    if job["shards"] > 1:
        env["GTEST_TOTAL_SHARDS"] = str(job["shards"])
        env["GTEST_SHARD_INDEX"] = str(job["shard"])
    procs = []
    for copy in range(copies):
        log = tempfile.NamedTemporaryFile("w+", prefix=f"{job['name']}-", suffix=".log",
                                          dir=logs, delete=False)
        procs.append((subprocess.Popen(
            ["taskset", "-c", str(core), job["path"], "--gtest_also_run_disabled_tests"],
            cwd=job["cwd"], env=env, stdout=log, stderr=subprocess.STDOUT), log))
    passed = 0
    failed = collections.Counter()
    for proc, log in procs:
        rc = proc.wait()
        log.seek(0)
        text = log.read()
        log.close()
        names = set(re.findall(r"^\[  FAILED  \] (\S+\.\S+)", text, re.M))
        if rc == 0 and not names:
            passed += 1
            os.unlink(log.name)
        else:
            failed.update(names or {f"(exit {rc})"})
    return passed, failed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--copies", type=int, default=12)
    parser.add_argument("--rounds", type=int, default=2)
    parser.add_argument("--cores", default=None, help="comma list; default: every core")
    parser.add_argument("--shard-seconds", type=float, default=60.0,
                        help="split a binary whose tests took longer than this under ctest")
    parser.add_argument("--logs", default=None)
    parser.add_argument("binaries", nargs="*")
    args = parser.parse_args()

    cores = ([int(c) for c in args.cores.split(",")] if args.cores
             else sorted(os.sched_getaffinity(0)))
    logs = args.logs or tempfile.mkdtemp(prefix="starve-")
    os.makedirs(logs, exist_ok=True)
    known = ctest_binaries(args.build)
    names = args.binaries or [b for b in DEFAULT_BINARIES if b in known]

    jobs = []
    for name in names:
        if name not in known:
            sys.exit(f"starve: {name} is not a test binary of {args.build}")
        info = known[name]
        shards = max(1, math.ceil(info["seconds"] / args.shard_seconds))
        for shard in range(shards):
            for round_no in range(args.rounds):
                jobs.append(dict(info, name=name, shard=shard, shards=shards, round=round_no))
    # Longest binaries first, so that the cores end together.
    jobs.sort(key=lambda j: -known[j["name"]]["seconds"] / j["shards"])
    work = queue.Queue()
    for job in jobs:
        work.put(job)

    results = collections.defaultdict(lambda: {"runs": 0, "passed": 0, "failed": collections.Counter(),
                                               "seconds": 0.0})
    lock = threading.Lock()

    def worker(core):
        while True:
            try:
                job = work.get_nowait()
            except queue.Empty:
                return
            started = time.monotonic()
            passed, failed = run_job(job, core, args.copies, logs)
            with lock:
                r = results[job["name"]]
                r["runs"] += args.copies
                r["passed"] += passed
                r["failed"].update(failed)
                r["seconds"] = max(r["seconds"], time.monotonic() - started)
                print(f"  {job['name']} shard {job['shard'] + 1}/{job['shards']} round "
                      f"{job['round'] + 1}: {passed}/{args.copies} on core {core}", flush=True)

    threads = [threading.Thread(target=worker, args=(c,)) for c in cores]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    print(f"\n{args.copies} copies at once on one core, {args.rounds} rounds (logs of failed runs: {logs})")
    bad = False
    for name in names:
        r = results[name]
        line = f"{name:28s} {'pass' if not r['failed'] else 'FAIL'}  slowest round {r['seconds']:.0f} s"
        if r["failed"]:
            bad = True
            line += "  failed runs: " + ", ".join(f"{t} x{n}" for t, n in r["failed"].most_common())
        else:
            line += f"  each test {args.copies * args.rounds} runs"
        print(line)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
