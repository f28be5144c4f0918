#!/usr/bin/env python3
"""Fails when an operator text has no finished translation.

check-translations.py LUPDATE SOURCE_DIR TS_FILE... [-- LUPDATE_OPTIONS...]

Each translation file is copied to a temporary folder and brought up to date from the sources
with lupdate, as `update_translations` would do it. The copy must hold exactly the messages of
the committed file (a text added, changed or removed in the code shows up here), and every one
must have a finished, non-empty translation with the same %1..%9 (or %L1..) arguments and, when the source
has a keyboard accelerator (&X), one of its own.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def messages(path):
    # lupdate writes control characters such as \r as <byte value="xd"/>, which XML parsers drop.
    with open(path, encoding="utf-8") as f:
        text = re.sub(r'<byte value="x([0-9a-fA-F]+)"/>', lambda m: "&#x%s;" % m.group(1), f.read())
    found = {}
    for context in ET.fromstring(text).iter("context"):
        name = context.findtext("name")
        for m in context.iter("message"):
            t = m.find("translation")
            found[(name, m.findtext("source"))] = (t.text or "", t.get("type"))
    return found


def arguments(s):
    return sorted(set(re.findall(r"%L?[1-9]", s)))


def has_accelerator(s):
    return re.search(r"&[^&\s]", s.replace("&&", "")) is not None


def check(lupdate, source_dir, ts, options, scratch):
    problems = []
    copy = os.path.join(scratch, os.path.basename(ts))
    shutil.copyfile(ts, copy)
    subprocess.run([lupdate, *options, source_dir, "-ts", copy], check=True, stdout=subprocess.DEVNULL)
    committed, current = messages(ts), messages(copy)
    for key in sorted(set(current) - set(committed), key=str):
        problems.append("new text without translation: %s %r" % key)
    for key in sorted(set(committed) - set(current), key=str):
        problems.append("translation of a text no longer in the code: %s %r" % key)
    for (context, source), (translation, kind) in sorted(current.items(), key=str):
        where = "%s %r" % (context, source)
        if kind is not None or not translation.strip():
            problems.append("unfinished (%s): %s" % (kind or "empty", where))
        elif arguments(source) != arguments(translation):
            problems.append("arguments %s differ from %s: %s" % (arguments(translation), arguments(source), where))
        elif has_accelerator(source) and not has_accelerator(translation):
            problems.append("keyboard accelerator (&) missing: %s" % where)
    return ["%s: %s" % (os.path.basename(ts), p) for p in problems], len(current)


def main():
    args = sys.argv[1:]
    options = args[args.index("--") + 1:] if "--" in args else []
    args = args[: args.index("--")] if "--" in args else args
    if len(args) < 3:
        sys.exit(__doc__)
    lupdate, source_dir, files = args[0], args[1], args[2:]
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        for ts in files:
            found, count = check(lupdate, source_dir, ts, options, scratch)
            problems += found
            print("%s: %d texts" % (os.path.basename(ts), count))
    for p in problems:
        print(p)
    sys.exit(1 if problems else 0)


main()
