"""What the recipe tests share: failures collected as they are found, the
recipes found in a part of a manual page, in Markdown or in man's roff, and
a recipe run in a folder of its own."""

import os
import re

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def report(recipes_run):
    for failure in failures:
        print("FAIL:", failure)
    print(f"{recipes_run} recipes run" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


def section(text, start, end):
    begin = text.index(start)
    stop = text.find(end, begin + len(start))
    return text[begin: stop if stop >= 0 else len(text)]


def markdown_blocks(path, heading, kinds):
    """The code blocks of those kinds under a heading of a Markdown page, as
    (kind, code)."""
    with open(path) as file:
        part = section(file.read(), f"\n## {heading}\n", "\n## ")
    return re.findall(rf"```({'|'.join(kinds)})\n(.*?)```", part, re.S)


def manual_examples(path, heading):
    """The examples of a section of a manual page, as they read unescaped."""
    with open(path) as file:
        part = section(file.read(), f"\n.SH {heading}\n", "\n.SH ")
    return [block.replace("\\-", "-").replace("\\e", "\\")
            for block in re.findall(r"^\.EX\n(.*?)^\.EE$", part, re.S | re.M)]


def run_python(code, folder, name):
    """Runs a Python recipe in the folder and gives the names it defined."""
    namespace = {}
    here = os.getcwd()
    os.chdir(folder)
    try:
        exec(compile(code, name, "exec"), namespace)
    finally:
        os.chdir(here)
    return namespace
