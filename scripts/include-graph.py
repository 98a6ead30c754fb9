#!/usr/bin/env python3
"""Prints the include graph between the folders of src/ and app/, one edge a line with
the number of files that carry it, and fails (exit 1) when an edge runs back up the
layers below or when a subsystem includes the shell.

    scripts/include-graph.py            the graph of src/ and app/
    scripts/include-graph.py --all      tools/, tests/, bench/ and fuzz/ too
"""
import os
import re
import sys
from collections import defaultdict

# The layers, lowest first. A folder may include folders of lower layers only; folders
# of one layer do not include each other.
LAYERS = [
    ["ports"],
    ["platform", "xbase"],
    ["store"],
    ["core"],
    ["ui"],
    ["audit", "scale"],
    ["codes"],
    ["weighing"],
    ["ticket"],
    ["reports", "maint", "link", "headoffice"],
    ["shell"],
    ["app"],
]
RANK = {folder: i for i, layer in enumerate(LAYERS) for folder in layer}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z]+)/')


def folder_of(root, path):
    rel = os.path.relpath(path, root).split(os.sep)
    return rel[1] if rel[0] == "src" else rel[0]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    tops = ["src", "app"] + (["tools", "tests", "bench", "fuzz"] if "--all" in sys.argv else [])
    edges = defaultdict(set)
    for top in tops:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                source = folder_of(root, path)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for line in f:
                        m = INCLUDE.match(line)
                        if m and m.group(1) != source and m.group(1) in RANK:
                            edges[(source, m.group(1))].add(os.path.relpath(path, root))
    bad = []
    for (src, dst), files in sorted(edges.items(), key=lambda e: (RANK.get(e[0][0], 99), e[0])):
        wrong = src in RANK and RANK[dst] >= RANK[src]
        wrong = wrong or (dst == "shell" and src not in ("app", "tests", "tools", "bench", "fuzz"))
        print(f"{src:9} -> {dst:9} {len(files):3} file{'s' if len(files) != 1 else ' '}{'   UP: ' + ', '.join(sorted(files)) if wrong else ''}")
        if wrong:
            bad.append((src, dst))
    if bad:
        print(f"{len(bad)} edge(s) run back up the layers", file=sys.stderr)
        return 1
    print("no edge runs back up the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
