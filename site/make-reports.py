#!/usr/bin/python3
# Writes the demo site's columnar report formats into scripts/ and their rows of the
# report code table into replist.tsv:
#   WDAILY    the day's weighings, one line each, grouped by weigh-out date
#   SCOMPANY  one line per company (a code beginning with S is a summary report)
#   MONTHLY   a month's weighings grouped by product, titled in Thai and English
# Formats are code page 874 text with CR LF line ends, as sites keep them; edit them
# there or here and run this again. replist.tsv is UTF-8: the code, a tab, the name.
#
# A format line: the keyword in columns 1-5, the argument from column 7. Column lines
# carry the column number in columns 4-5 and, on CD lines, the kind in column 3 (1 as it
# is, 2 with the picture of the CP line, 3 with the picture and totalled).
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def column(n, heading, content, kind=1, width=None, picture=None):
    lines = [f"CT {n:02d} {heading}", f"CD{kind}{n:02d} {content}"]
    if picture:
        lines.append(f"CP {n:02d} {picture}")
    if width:
        lines.append(f"CSZ{n:02d} {width}")
    return lines


def columns(specs):
    out = []
    for n, spec in enumerate(specs, 1):
        out += column(n, *spec)
    return out


MONEY = "999,999,999.99"
KG = "9,999,999"

WDAILY = [
    "INDEX DTOS(DAYOUT)+TMOUT+TICKET2",
    "GROUP DTOS(DAYOUT)",
    "GHEAD 'WEIGHED OUT ON '+DTOC(DAYOUT)+'  ('+UPPER(CDOW(DAYOUT))+')'",
    "GFOOT Total of the day",
    "HEAD1 'WEIGHED OUT FROM '+DTOC(dDayBeg)+' '+LEFT(cTimBeg,5)+' TO '+DTOC(dDayEnd)+' '+LEFT(cTimEnd,5)",
] + columns([
    ("TICKET No.", "TICKET2", 1, 9),
    ("OUT", "LEFT(TMOUT,5)", 1, 5),
    ("TRUCK No.", "TRUCK", 1, 7),
    ("COMPANY", "COMNAME", 1, 25),
    ("PRODUCT", "PRONAME", 1, 18),
    ("IN (kg)", "W1", 2, 6, "999,999"),
    ("OUT (kg)", "W2", 2, 6, "999,999"),
    ("NET (kg)", "NET", 3, 7, KG),
    ("AMOUNT", "AMOUNT", 3, 10, MONEY),
    ("VAT", "AMVAT", 3, 8, "99,999,999.99"),
    ("TOTAL", "GTOTAL", 3, 10, MONEY),
])

SCOMPANY = [
    "INDEX COMPANY+DTOS(DAYOUT)+TMOUT",
    "GROUP COMPANY",
    "GFOOT TRIM(COMNAME)",
] + columns([
    ("COMPANY", "COMPANY", 1, 26),
    ("TRIPS", "1", 3, 5, "99,999"),
    ("NET (kg)", "NET", 3, 9, "999,999,999"),
    ("AMOUNT", "AMOUNT", 3, 10, MONEY),
    ("VAT", "AMVAT", 3, 9, "99,999,999.99"),
    ("TOTAL", "GTOTAL", 3, 10, MONEY),
])

MONTHLY = [
    "INDEX PRODUCT+DTOS(DAYOUT)+TMOUT",
    "GROUP PRODUCT",
    "GHEAD TRIM(PRODUCT)+'  '+TRIM(PRONAME)",
    "GFOOT Product total",
    "HEAD1 'รายงานประจำเดือน '+MONTHNAME(MONTH(dDayBeg))+' พ.ศ. '+STR(YEAR(dDayBeg)+543,4)",
    "HEAD2 'MONTH OF '+UPPER(CMONTH(dDayBeg))+STR(YEAR(dDayBeg),5)+'   ('+DTOC(dDayBeg)+' - '+DTOC(dDayEnd)+')'",
] + columns([
    ("DATE", "DTOC(DAYOUT)", 1, 9),
    ("TICKET No.", "TICKET2", 1, 9),
    ("TRUCK No.", "TRUCK", 1, 7),
    ("COMPANY", "COMNAME", 1, 25),
    ("NET (kg)", "NET", 3, 7, KG),
    ("QUANTITY", "QTY", 2, 8, "999,999.999"),
    ("PRICE", "PRICE", 2, 7, "99,999.99"),
    ("AMOUNT", "AMOUNT", 3, 10, MONEY),
    ("VAT", "AMVAT", 3, 8, "99,999,999.99"),
    ("TOTAL", "GTOTAL", 3, 10, MONEY),
])

# The rows of the report code table (Replist) for these formats.
REPLIST = [
    ("WDAILY", "DAILY WEIGHING DETAIL"),
    ("SCOMPANY", "WEIGHING SUMMARY BY COMPANY"),
    ("MONTHLY", "MONTHLY WEIGHING BY PRODUCT"),
]


def write(name, lines):
    with open(os.path.join(HERE, "scripts", name), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp874"))


if __name__ == "__main__":
    write("WDAILY.txt", WDAILY)
    write("SCOMPANY.txt", SCOMPANY)
    write("MONTHLY.txt", MONTHLY)
    with open(os.path.join(HERE, "replist.tsv"), "w", encoding="utf-8") as f:
        f.write("".join(f"{code}\t{name}\n" for code, name in REPLIST))
