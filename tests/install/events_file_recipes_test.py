"""Runs the events file recipes of the files' page of the manual and of chartrec's manual page on
two recordings that chartrec makes into one data file, with marks and an
alarm, and checks what each recipe joins.

Usage: events_file_recipes_test.py CHARTREC FILES_PAGE MANUAL_PAGE
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

import pandas as pd

from recipe_support import check, manual_examples, markdown_blocks, report, run_python

chartrec, page_path, manual_path = sys.argv[1:4]


def record(folder, start, keys):
    subprocess.run([chartrec, "--display=headless", "--clock=virtual:" + start, "--sim=ch0=sine:1:0.05",
                    "--alarm=0:above:500:100", "--keys=" + keys],
                   cwd=folder, check=True, env=dict(os.environ, TZ="UTC0"))


def make_recording(folder):
    """Two recordings into one file, an hour apart, with marks in each."""
    record(folder, "2026-03-07T10:00:00.00", "{Enter}recording.txt{Enter}{wait 5}1{wait 10}2{wait 3}E{Esc}")
    record(folder, "2026-03-07T11:00:00.00", "{Enter}recording.txt{Enter}{wait 4}3{wait 2}E{Esc}")


def recipes():
    found = [("files.md", code) for _, code in markdown_blocks(page_path, "The events file", ("python",))]
    return found + [("chartrec.1", code) for code in manual_examples(manual_path, "THE EVENTS FILE")]


def file_facts(folder):
    """The data file's times, and the events as plain JSON."""
    with open(os.path.join(folder, "recording.txt"), "rb") as file:
        times = [float(line.split()[0]) for line in file.read().decode("ascii").split("\r\n")[:-1]]
    with open(os.path.join(folder, "recording.txt.events")) as file:
        events = [json.loads(line) for line in file]
    return times, events


def check_recipe(name, namespace, times, events):
    joined, marks, data = namespace.get("joined"), namespace.get("marks"), namespace.get("data")
    if not check(joined is not None and marks is not None and data is not None,
                 f"{name}: reads into joined, marks and data"):
        return
    for event, (_, row) in zip(events, joined.iterrows()):
        expected = times[event["record"] - 1] if event["record"] > 0 else None
        got = row[0]
        check((expected is None and pd.isna(got)) or got == expected,
              f"{name}: {event['event']} at record {event['record']} joined to time {got}, not {expected}")
    check(list(marks["mark"]) == [1, 2, 3], f"{name}: marks {list(marks['mark'])}")
    starts = [event for event in events if event["event"] == "start"]
    walls = pd.to_datetime(data["wall_time"], utc=True)
    for index, start in enumerate(starts):
        first = start["record"]
        expected = pd.Timestamp(start["time"]).tz_convert("UTC") + pd.to_timedelta(times[first], unit="s")
        check(walls.iloc[first] == expected, f"{name}: recording {index} starts at {walls.iloc[first]}, not {expected}")
    check(str(walls.iloc[0]).startswith("2026-03-07 10:00:0"), f"{name}: first wall time {walls.iloc[0]}")


def main():
    found = recipes()
    check(sorted(source for source, _ in found) == ["chartrec.1", "files.md"], f"recipes found: {found}")
    folder = tempfile.mkdtemp()
    try:
        make_recording(folder)
        times, events = file_facts(folder)
        kinds = [event["event"] for event in events]
        check(kinds.count("start") == 2 and kinds.count("mark") == 3 and "alarm" in kinds,
              f"the recording's events: {kinds}")
        for number, (source, code) in enumerate(found):
            name = f"{source} recipe {number}"
            check_recipe(name, run_python(code, folder, name), times, events)
    finally:
        shutil.rmtree(folder)
    return report(len(found))


sys.exit(main())
