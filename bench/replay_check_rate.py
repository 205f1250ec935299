#!/usr/bin/env python3
"""Replays checked a second per core: `quillenmarsh-headless --check` of one level-5 replay
given many times, in one process on one thread, beside the floor (a program linked to the
same libraries that starts and does nothing) and beside the old way, one --replay process
a replay. Three interleaved rounds of CPU time (user and system); prints each rate, the
ratio to the floor and their ranges, and fails when the goal of 2000 checks a second per
core is missed or the floor is no floor (other libraries than the runner's, or dearer to
start than the runner answering --version).

Usage: bench/replay_check_rate.py RUNNER FLOOR [ROUNDS]"""
import os
import shutil
import subprocess
import sys
import tempfile

GOAL = 2000
CHECKS = 2000
STARTS = 200
# A level-5 game steered left and right until it is lost, a name for the record, and "n".
GAME = ("0.1:Space 3:1 4:5 4.5:a 5:a 5.5:d 6:d 6.5:a 7:d 7.5:d 8:a 30:x 32:Q 32.5:Enter "
        "35:x 37:n")


def cpu_of(args, cwd=None):
    """CPU seconds (user and system) of one run of `args`, which must end with 0."""
    with open(os.devnull, "wb") as quiet:
        child = subprocess.Popen(args, stdout=quiet, stderr=subprocess.PIPE, cwd=cwd)
        _, status, usage = os.wait4(child.pid, 0)
        err = child.stderr.read().decode(errors="replace")
        child.stderr.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"replay_check_rate: {' '.join(args[:3])} ... failed: {err}")
    return usage.ru_utime + usage.ru_stime


def needed(binary):
    out = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True, check=True)
    return sorted(line.split("[")[1].rstrip("]") for line in out.stdout.splitlines()
                  if "(NEEDED)" in line)


def spread(values, unit, digits=0):
    return f"{min(values):.{digits}f} to {max(values):.{digits}f}{unit}"


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    runner, floor = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    work = tempfile.mkdtemp(prefix="qm-check-bench-")
    try:
        replay = os.path.join(work, "level5.rpl")
        game = os.path.join(work, "game")
        os.mkdir(game)
        cpu_of([runner, "--dir", game, "--keys", GAME, "--record", replay])
        check = subprocess.run([runner, "--check", replay], capture_output=True, text=True)
        if check.returncode != 0 or "reached the recorded end" not in check.stdout:
            sys.exit("replay_check_rate: the level-5 replay does not reach its end: " +
                     check.stdout + check.stderr)

        failures = []
        if needed(floor) != needed(runner):
            failures.append(f"the floor needs {needed(floor)}, the runner {needed(runner)}")
        checked, floors, versions, one_each = [], [], [], []
        print("round  checks/s  no-op starts/s  ratio  --version starts/s  --replay a process/s")
        for r in range(1, rounds + 1):
            floor_cpu = sum(cpu_of([floor]) for _ in range(STARTS)) / STARTS
            version_cpu = sum(cpu_of([runner, "--version"]) for _ in range(STARTS)) / STARTS
            check_cpu = cpu_of([runner, "--jobs", "1", "--check"] + [replay] * CHECKS) / CHECKS
            each = 0.0
            for i in range(STARTS):
                folder = os.path.join(work, f"each{i}")
                os.mkdir(folder)
                each += cpu_of([runner, "--dir", folder, "--replay", replay])
                shutil.rmtree(folder)
            each /= STARTS
            checked.append(1 / check_cpu)
            floors.append(1 / floor_cpu)
            versions.append(1 / version_cpu)
            one_each.append(1 / each)
            print(f"{r:5d}  {checked[-1]:8.0f}  {floors[-1]:14.0f}  {checked[-1] / floors[-1]:5.2f}"
                  f"  {versions[-1]:18.0f}  {one_each[-1]:20.0f}")
        ratios = [c / f for c, f in zip(checked, floors)]
        print(f"level-5 replays checked a second per core: {spread(checked, '')} "
              f"(goal {GOAL}); the no-op floor starts {spread(floors, ' a second')}; "
              f"ratio {spread(ratios, '', 2)} over {rounds} rounds; one --replay process "
              f"a replay: {spread(one_each, ' a second')}")
        if min(checked) < GOAL:
            failures.append(f"{min(checked):.0f} checks a second per core, short of {GOAL}")
        # A floor that costs more to start than the runner answering --version is no floor.
        if min(floors) < 0.8 * max(versions):
            failures.append(f"the floor starts {min(floors):.0f} times a second, the runner "
                            f"answers --version {max(versions):.0f} times: the floor is no floor")
        for failure in failures:
            print("replay_check_rate: FAILED: " + failure)
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
