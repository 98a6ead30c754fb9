#!/usr/bin/env python3
"""Writes a program's manual page from what its --help prints, compressed as Debian wants
manual pages (gzip at the highest level, no name, no time stamp), so that the page says
what the program says.

    man-page.py --name NAME --summary TEXT --version V --date YYYY-MM-DD --output FILE.1.gz \
        -- PROGRAM --help

The help is taken from standard output and standard error whatever the exit code (a
program that only prints its usage does so on stderr), and fails only when it prints
nothing or does not end within a minute.
"""
import argparse
import gzip
import os
import subprocess
import sys


def roff_line(line):
    """One line of help text as a line of no-fill roff: backslashes and minus signs
    escaped, and a leading dot or quote kept from reading as a request."""
    line = line.rstrip().replace("\\", "\\e").replace("-", "\\-")
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def page(name, summary, version, date, help_text):
    title = name.upper().replace("-", "\\-")
    out = [
        f'.TH {title} 1 "{date}" "truckscale {version}" "Truck scale ticketing"',
        ".SH NAME",
        roff_line(name) + " \\- " + summary,
        ".SH DESCRIPTION",
        ".nf",
    ]
    lines = help_text.expandtabs().splitlines()
    while lines and not lines[-1].strip():
        lines.pop()
    out += [roff_line(l) if l.strip() else ".sp" for l in lines]
    out += [".fi", ""]
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--name", required=True)
    ap.add_argument("--summary", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--date", required=True)
    ap.add_argument("--output", required=True)
    ap.add_argument("command", nargs=argparse.REMAINDER)
    a = ap.parse_args()
    command = a.command[1:] if a.command[:1] == ["--"] else a.command
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", LC_ALL="C.UTF-8")
    run = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True, text=True, env=env, timeout=60)
    help_text = run.stdout if run.stdout.strip() else run.stderr
    if not help_text.strip():
        print(f"man-page.py: {command[0]} printed no help", file=sys.stderr)
        return 1
    text = page(a.name, a.summary, a.version, a.date, help_text).encode()
    tmp = a.output + ".part"
    with open(tmp, "wb") as raw:
        with gzip.GzipFile(filename="", mode="wb", compresslevel=9, fileobj=raw, mtime=0) as z:
            z.write(text)
    os.replace(tmp, a.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
