"""Runs the data file recipes of the files' page of the manual and of
chartrec's manual page on recordings that chartrec makes, and checks the
values each recipe reads.

Usage: data_file_recipes_test.py CHARTREC FILES_PAGE MANUAL_PAGE
"""

import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np

from recipe_support import check, manual_examples, markdown_blocks, report, run_python as run_recipe

chartrec, page_path, manual_path = sys.argv[1:4]


def record(folder, sim, keys):
    subprocess.run([chartrec, "--display=headless", "--clock=virtual", "--sim=" + sim, "--keys=" + keys],
                   cwd=folder, check=True)


# The demo instrument's square wave of 20 V on two channels, one sample a
# scan: its -20000 mV readings are too wide for their field.
demo_beyond_the_field = "sigrok:demo:analog_channels=2:logic_channels=0:samplerate=10:amplitude=20"


def record_over_wide_readings(folder):
    """Two channels of readings that overflow their fields, from the demo
    instrument on the real clock; False where the build has no instruments."""
    if subprocess.run([chartrec, "--list-devices"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
        print("chartrec reads no instruments: the over-wide readings are not tried")
        return False
    subprocess.run([chartrec, "--display=headless", "--board=" + demo_beyond_the_field, "--channels=0,1",
                    "--keys={Enter}over-wide.txt{Enter}{wait 3}E{Esc}"], cwd=folder, check=True)
    return True


def make_recordings(folder):
    """Two two-channel recordings appended to one file, and a one-channel
    recording (channel 1) at an hour's interval that runs past 100000 s."""
    record(folder, "ch0=dc:1.234,ch1=dc:-0.5", "1{Enter}appended.txt{Enter}{wait 60}E{Esc}")
    record(folder, "ch0=dc:2,ch1=dc:-1.5", "1{Enter}appended.txt{Enter}{wait 5}E{Esc}")
    record(folder, "ch1=dc:-2.5", "012" + "3600{Enter}{Enter}long.txt{Enter}{wait 100900}E{Esc}")


def field_width(text, places):
    """A field's width with its blank: its places, or the number whole after
    the overflow mark when it does not fit them."""
    over_wide = text.startswith("%")
    number = text[1:] if over_wide else text
    check(over_wide == (len(number) > places), f"% mark on {text!r}")
    return (len(text) if over_wide else places) + 1


def read_records(path):
    """The file's records as rows of numbers, checking the layout on the way."""
    with open(path, "rb") as file:
        text = file.read().decode("ascii")
    lines = text.split("\r\n")
    check(lines[-1] == "", f"{path}: does not end with CR LF")
    rows = []
    for line in lines[:-1]:
        fields = line.split()
        check(len(fields) in (2, 3) and "\n" not in line, f"{path}: not a record: {line!r}")
        width = field_width(fields[0], 8) + sum(field_width(field, 9) for field in fields[1:])
        check(len(line) == width and line.endswith(" "), f"{path}: fields out of place in {line!r}")
        rows.append([float(field.lstrip("%")) for field in fields])
    return np.array(rows)


def split_recordings(rows):
    return np.split(rows, np.flatnonzero(np.diff(rows[:, 0]) < 0) + 1)


def check_known_values(appended, long):
    """What the simulated inputs and the key scripts must have produced."""
    first, second = split_recordings(appended) if check(len(split_recordings(appended)) == 2,
                                                        "appended file does not hold two recordings") else (None, None)
    if first is not None:
        check(59 <= first[-1, 0] <= 60.1, f"first recording ends at {first[-1, 0]} s")
        check(np.allclose(first[:, 1:], [1234, -500], atol=0.01), "first recording's readings")
        check(np.allclose(second[:, 1:], [2000, -1500], atol=0.01), "second recording's readings")
        check(second[0, 0] == 0 and 4 <= second[-1, 0] <= 5.1, "second recording's times")
    # The elapsed time is single precision: a scan can be stamped a hundredth late.
    check(long.shape[0] == 29 and np.allclose(long[:, 0], 3600.0 * np.arange(29), rtol=0, atol=0.015),
          "long recording's times")
    check(np.allclose(long[:, 1], -2500, atol=0.01), "long recording's readings")


def page_recipes():
    return markdown_blocks(page_path, "The data file", ("python", "gnuplot"))


def manual_recipes():
    return [("python" if "import " in code else "gnuplot", code)
            for code in manual_examples(manual_path, "THE DATA FILE")]


def same_rows(read, expected):
    try:
        read = np.asarray(read, dtype=float)
    except (TypeError, ValueError):  # a field read as text
        return False
    return read.shape == expected.shape and np.allclose(read, expected, rtol=0, atol=1e-6)


def run_python(recipe, folder, rows, name):
    namespace = run_recipe(recipe, folder, name)
    check("data" in namespace or "recordings" in namespace, f"{name}: reads into neither data nor recordings")
    if "data" in namespace:
        check(same_rows(namespace["data"], rows), f"{name}: data differs from the file")
    if "recordings" in namespace:
        expected = split_recordings(rows)
        got = namespace["recordings"]
        check(len(got) == len(expected) and all(same_rows(g, e) for g, e in zip(got, expected)),
              f"{name}: recordings differ from the file's {len(expected)}")


def gnuplot_curves(recipe, folder):
    """The points of each curve the recipe plots, as gnuplot read them."""
    with open(os.path.join(folder, "recipe.gp"), "w") as file:
        file.write(recipe)
    run = subprocess.run(["gnuplot", "-e", 'set table "read.txt"; set format x "%.6f"; set format y "%.6f"',
                          "recipe.gp"], cwd=folder, stderr=subprocess.PIPE, text=True)
    # A plot of a recording that the file does not hold has no points at all.
    if run.returncode != 0 and "undefined" in run.stderr:
        return []
    run.check_returncode()
    curves = []
    with open(os.path.join(folder, "read.txt")) as file:
        for line in file:
            if line.startswith("# Curve"):
                curves.append([])
            fields = line.split()
            if len(fields) == 3 and fields[2] == "i":
                curves[-1].append([float(fields[0]), float(fields[1])])
    return [np.array(curve).reshape(-1, 2) for curve in curves]


def run_gnuplot(recipe, folder, rows, name, shown):
    """Each curve must be a reading column of the whole file or of one
    recording; which ones were shown is noted for the checks over all."""
    parts = {"whole": rows}
    for index, part in enumerate(split_recordings(rows)):
        parts[f"recording {index}"] = part
    for curve in gnuplot_curves(recipe, folder):
        if len(curve) == 0:
            continue
        matches = [label for label, part in parts.items()
                   for column in range(1, part.shape[1]) if same_rows(curve, part[:, [0, column]])]
        check(matches, f"{name}: a curve matches no reading column")
        shown.update(matches)


def fits_fixed_widths(path, rows):
    with open(path, "rb") as file:
        return rows.shape[1] == 3 and b"%" not in file.read()


def main():
    recipes = [("files.md", kind, code) for kind, code in page_recipes()]
    recipes += [("chartrec.1", kind, code) for kind, code in manual_recipes()]
    for source, least_python, least_gnuplot in (("files.md", 3, 2), ("chartrec.1", 2, 1)):
        kinds = [kind for where, kind, _ in recipes if where == source]
        check(kinds.count("python") >= least_python and kinds.count("gnuplot") >= least_gnuplot,
              f"{source}: recipes missing: {kinds}")

    folder = tempfile.mkdtemp()
    try:
        make_recordings(folder)
        names = ["appended.txt", "long.txt"] + (["over-wide.txt"] if record_over_wide_readings(folder) else [])
        files = {name: read_records(os.path.join(folder, name)) for name in names}
        check_known_values(files["appended.txt"], files["long.txt"])
        if "over-wide.txt" in files:
            check((files["over-wide.txt"][:, 1:] < -9999.9995).any(), "no over-wide reading from the demo instrument")
        for file_name, rows in files.items():
            shown = set()
            for number, (source, kind, code) in enumerate(recipes):
                name = f"{source} {kind} recipe {number} on {file_name}"
                if "widths=" in code and not fits_fixed_widths(os.path.join(folder, file_name), rows):
                    continue
                work = os.path.join(folder, "run")
                os.makedirs(work)
                shutil.copy(os.path.join(folder, file_name), os.path.join(work, "recording.txt"))
                if kind == "python":
                    run_python(code, work, rows, name)
                else:
                    run_gnuplot(code, work, rows, name, shown)
                shutil.rmtree(work)
            wanted = {"whole", "recording 1"} if file_name == "appended.txt" else {"whole"}
            check(wanted <= shown, f"gnuplot recipes on {file_name} showed {sorted(shown)}, not {sorted(wanted)}")
    finally:
        shutil.rmtree(folder)

    return report(len(recipes))


sys.exit(main())
