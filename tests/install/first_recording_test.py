"""Follows the README's first recording on the run command's simulated
board, headless on the virtual clock: the keys it names turn channel 1 on
and set its interval, and what it promises holds (both channels move, no
scan is late, two scans a second, the mark in the events file).

Usage: first_recording_test.py CHARTREC README RUN_COMMAND
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

from recipe_support import check, report, section

chartrec, readme_path, run_command_path = sys.argv[1:4]
seconds = 60


def walkthrough():
    with open(readme_path) as file:
        return section(file.read(), "\n## A first recording\n", "\n## ")


def run_command_wiring():
    with open(run_command_path) as file:
        return re.search(r"(--sim=ch\S+) ", file.read()).group(1)


def main():
    steps = walkthrough()
    check("Press 1: channel 1 turns ON" in steps, "the walkthrough does not turn channel 1 on")
    interval = re.search(r"Press 2, type `([0-9.]+)` at `ENTER INTERVAL` and Enter", steps)
    name = re.search(r"type a file name, `([^`]+)`, and Enter", steps)
    rate = re.search(r"the scan count\s+rises by (\w+) a second", steps)
    if not (check(interval, "the walkthrough sets no interval") and check(name, "the walkthrough names no file")
            and check(rate, "the walkthrough tells no scan rate")):
        return report(0)
    folder = tempfile.mkdtemp()
    try:
        keys = f"12{interval.group(1)}{{Enter}}{{Enter}}{name.group(1)}{{Enter}}{{wait {seconds}}}1{{wait 1}}E{{Esc}}"
        subprocess.run([chartrec, "--display=headless", "--clock=virtual", run_command_wiring(), "--keys=" + keys],
                       cwd=folder, check=True)
        data_file = os.path.join(folder, name.group(1))
        with open(data_file) as file:
            rows = [[float(field) for field in line.split()] for line in file]
        with open(data_file + ".events") as file:
            events = [json.loads(line) for line in file]
    finally:
        shutil.rmtree(folder)
    check(all(len(row) == 3 for row in rows), "not both channels recorded")
    for channel in (1, 2):
        readings = [row[channel] for row in rows]
        check(max(readings) - min(readings) > 1000, f"channel {channel - 1} does not move")
    per_second = {"one": 1, "two": 2, "five": 5, "ten": 10}.get(rate.group(1), 0)
    check(abs(len(rows) - per_second * (seconds + 1)) <= per_second, f"{len(rows)} scans in {seconds + 1} s")
    kinds = [event["event"] for event in events]
    check("missed" not in kinds, f"scans late: {kinds}")
    check([event.get("mark") for event in events if event["event"] == "mark"] == [1], f"no mark 1: {kinds}")
    return report(1)


sys.exit(main())
