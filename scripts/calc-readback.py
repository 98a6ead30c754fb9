#!/usr/bin/env python3
"""Reads the demo reports' copies back as people and programs would.

    scripts/calc-readback.py [BUILD_DIR]

Takes the demo reports the reports_pdf_test leaves in BUILD_DIR/tests/reports
(demo-CODE.pdf, .csv and .xlsx; run that test first), converts each workbook with
LibreOffice Calc (soffice --headless --convert-to csv) and checks that
  - the workbook's headings are the CSV copy's (the CSV's first column, the row kind, aside),
  - every ticket number (ten digits) of the CSV copy is the same text in the workbook,
    zeros kept,
  - the figures of the last row are the same in both, and those the PDF prints on its
    GRAND TOTAL line are among the grand total's (a columnar report's last row) or among
    the sums of the transactions' columns (a page-layout report, whose copy holds its
    transactions alone).
Prints a line per report and exits 1 when anything differs. Needs soffice (libreoffice-calc)
and pdftotext (poppler-utils).
"""
import csv
import glob
import os
import re
import subprocess
import sys
import tempfile


def rows(path, encoding):
    with open(path, newline="", encoding=encoding) as f:
        return list(csv.reader(f))


def number(text):
    t = text.replace(",", "").strip()
    try:
        return float(t)
    except ValueError:
        return None


def grand_total_figures(pdf):
    """The figures the PDF prints on its GRAND TOTAL line (the record count left out)."""
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    for line in text.splitlines():
        if "GRAND TOTAL" in line:
            figures = [number(w) for w in line.split() if number(w) is not None]
            return figures[1:]
    return []


def check(base, work):
    code = os.path.basename(base)[len("demo-"):]
    copy = rows(base + ".csv", "utf-8-sig")
    subprocess.run(["soffice", "--headless", "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76",
                    "--outdir", work, base + ".xlsx"], check=True, capture_output=True)
    book = rows(os.path.join(work, os.path.basename(base) + ".csv"), "utf-8")
    problems = []
    if [h.strip() for h in book[0]] != copy[0][1:]:
        problems.append("headings differ: %s / %s" % (book[0], copy[0][1:]))
    tickets = sum(1 for r in copy[1:] for v in r if re.fullmatch(r"[0-9]{10}", v))
    kept = sum(1 for r in book[1:] for v in r if re.fullmatch(r"[0-9]{10}", v))
    if tickets != kept:
        problems.append("ticket numbers: %d in the CSV, %d kept as ten-digit texts in the workbook" % (tickets, kept))
    last_copy = [number(v) for v in copy[-1][1:]]
    last_book = [number(v) for v in book[-1]]
    for i, (a, b) in enumerate(zip(last_copy, last_book)):
        if (a is None) != (b is None) or (a is not None and abs(a - b) > 0.0005):
            problems.append("last row, column %d: CSV %s, workbook %s" % (i + 1, copy[-1][i + 1], book[-1][i]))
    printed = grand_total_figures(base + ".pdf")
    totals = [v for v in last_book if v is not None]
    if not any(r[0] == "total" for r in copy[1:]):
        # A page-layout report's copy holds its transactions alone: its totals are the sums
        # of their columns.
        sums = [0.0] * len(book[0])
        for r in book[1:]:
            for i, v in enumerate(r):
                if number(v) is not None and not re.fullmatch(r"[0-9]{8,}", v):
                    sums[i] += number(v)
        totals = [round(v, 4) for v in sums if v]
    for p in printed:
        if not any(abs(p - t) < 0.006 for t in totals):
            problems.append("the PDF's total %s is not in the workbook's last row" % p)
    figures = " ".join("%.2f" % t for t in totals)
    print("%-12s %4d rows  %3d ticket numbers kept  totals %s  PDF %s  %s" %
          (code, len(copy) - 1, kept, figures, " ".join("%.2f" % p for p in printed) or "-",
           "OK" if not problems else "DIFFERS"))
    for p in problems:
        print("    " + p)
    return not problems


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    bases = sorted(p[:-5] for p in glob.glob(os.path.join(build, "tests/reports/demo-*.xlsx")))
    if not bases:
        sys.exit("no demo reports in %s/tests/reports: run reports_pdf_test first" % build)
    with tempfile.TemporaryDirectory() as work:
        ok = all([check(b, work) for b in bases])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
