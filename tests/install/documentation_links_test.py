"""Checks that every relative link of the README and of the pages in docs/
leads to a file of the checkout, and to one of its headings where the link
names one (as GitHub makes a heading's anchor).

Usage: documentation_links_test.py SOURCE_DIR
"""

import os
import re
import sys

source_dir = sys.argv[1]
failures = []

# [text](target) outside code; an image's ![text](target) alike.
link = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")
fenced = re.compile(r"^```.*?^```", re.S | re.M)
inline_code = re.compile(r"`[^`\n]*`")


def anchor(heading):
    """GitHub's anchor of a heading: lower case, punctuation left out,
    blanks as hyphens."""
    text = inline_code.sub(lambda code: code.group(0).strip("`"), heading.strip()).lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    with open(path) as file:
        text = fenced.sub("", file.read())
    return {anchor(heading) for heading in re.findall(r"^#+ (.*)$", text, re.M)}


def links(path):
    with open(path) as file:
        text = inline_code.sub("", fenced.sub("", file.read()))
    return link.findall(text)


def pages():
    found = [os.path.join(source_dir, "README.md")]
    for folder, _, names in os.walk(os.path.join(source_dir, "docs")):
        found += [os.path.join(folder, name) for name in sorted(names) if name.endswith(".md")]
    return found


def check(page):
    checked = 0
    for target in links(page):
        if re.match(r"^[a-z][a-z0-9+.-]*:", target):
            continue  # an address of the web or of mail
        path, _, fragment = target.partition("#")
        resolved = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
        where = f"{os.path.relpath(page, source_dir)}: {target}"
        checked += 1
        if not os.path.exists(resolved):
            failures.append(f"{where}: no such file")
        elif fragment and (not resolved.endswith(".md") or fragment not in anchors(resolved)):
            failures.append(f"{where}: no such heading")
    return checked


def main():
    checked = sum(check(page) for page in pages())
    if checked == 0:
        failures.append("no relative link found")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{checked} links checked" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


sys.exit(main())
