#!/usr/bin/python3
# Writes the demo site's page-layout report formats into scripts/ and their rows of the
# report code table into replist-layout.tsv:
#   DAILY       the day's weighings by company in a ruled table, with company and day
#               totals and the amounts in Thai words (a code beginning with D)
#   inproc.txt  the trucks on the site (the in-process report)
#   COD01..07   lists of the seven code tables (the code-table reports)
# Formats are code page 874 text with CR LF line ends, as sites keep them; edit them
# there or here and run this again. replist-layout.tsv is UTF-8: the code, a tab, the name.
#
# A layout line: the section letter in column 1, the command in 3-4, the sub-command in
# 6-10 (SAYxn: x R starts at, L ends at, C centred on the position, n the font; LINEp: the
# pen), the numbers A, B, C in 12-16, 18-22, 24-28 as hundredths of an inch, the
# expression E1 from column 18 (LF, NF, SM, NA) or E2 from column 24 (LO). Line n of a
# page has its top at n line spacings; LH takes the next line and rules its bottom edge,
# so a table row is an LH and the NF texts of that same line. LV draws the columns' rules
# across the rule span, from the last NH to the last LH.
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def hundredths(inches):
    return f"{round(inches * 100):05d}"


def line(section, command, sub="", a=None, rest=""):
    text = f"{section} {command:2} {sub:5} {hundredths(a) if a is not None else '':5} {rest}"
    return text.rstrip()


def setting(name, value):
    return f"{name:8}{value}"


def say(section, x, expr, align="R", font=1, new_line=False):
    return line(section, "LF" if new_line else "NF", f"SAY{align}{font}", x, expr)


def rule(section, left, right, pen=1, x0=0):
    return line(section, "LH", f"LINE{pen}", x0 + left, hundredths(x0 + right))


def verticals(section, xs, pen=1, x0=0):
    return [line(section, "LV", f"LINE{pen}", x0 + x) for x in xs]


def span_top(section):
    return line(section, "NH")


def page_top(width, title, subtitle, x0=0):
    """The page heading: the owner, the report's title, a sub-title, the page number."""
    centre = x0 + width / 2
    return [
        say("H", centre, "TRIM(CHLINE)", "C", 3, True),
        say("H", centre, title, "C", 2, True),
        say("H", centre, subtitle, "C", 1, True),
        say("H", x0 + width, "'PAGE '+LTRIM(STR(nPage))", "L", 1),
        say("H", 0, "''", new_line=True),
    ]


def table_head(width, columns, x0=0):
    """The box's top rule, the rule span's start and the row of column headings."""
    out = [rule("H", 0, width, 2, x0), span_top("H"), rule("H", 0, width, 2, x0)]
    for (heading, x, align) in columns:
        out.append(say("H", x0 + x, f"'{heading}'", align, 1))
    return out


def band(section, width, xs, text, font=2, pen=1, x=0.08):
    """A row across the whole table (its own span: only the outer rules cross it)."""
    return (verticals(section, xs) + [span_top(section), rule(section, 0, width, pen),
                                      say(section, x, text, "R", font)] +
            verticals(section, [0, width]) + [span_top(section)])


# -- DAILY ---------------------------------------------------------------------------------

DAILY_WIDTH = 7.25
# Column rules; the texts stand just right of a rule or just left of the next.
DAILY_X = [0, 0.95, 1.55, 2.55, 4.20, 5.00, 5.85, DAILY_WIDTH]
DAILY_TOTAL_X = [0, 4.20, 5.00, 5.85, DAILY_WIDTH]  # total rows: the figures' rules only
MONEY = "'999,999,999.99'"
TOTAL_MONEY = "'99,999,999,999.99'"  # totals: a year of a busy site runs into billions


def total_row(section, label, net, amount, pen=1):
    return (verticals(section, DAILY_X) + [span_top(section), rule(section, 0, DAILY_WIDTH, pen),
                                           say(section, 0.08, label, "R", 2),
                                           say(section, 4.92, f"TRANSFORM({net},'9,999,999,999')", "L", 2),
                                           say(section, 7.17, f"TRANSFORM({amount},{TOTAL_MONEY})", "L", 2)] +
            verticals(section, DAILY_TOTAL_X) + [span_top(section)])


DAILY = [
    setting("I,INDEX", "DTOS(DAYOUT)+COMPANY+TMOUT+TICKET2"),
    setting("I,GROUP", "DTOS(DAYOUT)"),
    setting("I,BLOCK", "DTOS(DAYOUT)+COMPANY"),
    setting("I,LEFTM", "50"),
    setting("I,STYLE", "1"),
] + page_top(DAILY_WIDTH, "'DAILY WEIGHING REPORT   รายงานการชั่งน้ำหนักประจำวัน'",
             "'WEIGHED OUT '+DTOC(dDayBeg)+' '+LEFT(cTimBeg,5)+' - '+DTOC(dDayEnd)+' '+LEFT(cTimEnd,5)") + \
    table_head(DAILY_WIDTH, [("TICKET No.", 0.08, "R"), ("TIME", 1.03, "R"), ("TRUCK No.", 1.63, "R"),
                             ("PRODUCT", 2.63, "R"), ("NET (kg)", 4.92, "L"), ("PRICE", 5.77, "L"),
                             ("AMOUNT + VAT", 7.17, "L")]) + \
    band("G", DAILY_WIDTH, DAILY_X,
         "'DATE '+DTOC(wdata->DAYOUT)+'   '+UPPER(CDOW(wdata->DAYOUT))+'   '+BCYEAR(wdata->DAYOUT)") + \
    band("B", DAILY_WIDTH, DAILY_X, "TRIM(wdata->COMPANY)+'   '+TRIM(Company->NAME)", font=1, x=0.30) + [
    # D: the sums (slot 1 the net weight, 2 the amount with VAT) and the company's name for
    # its subtotal row (E is printed when the next company's first record is current).
    line("D", "SM", "", 1, "nNet"),
    line("D", "SM", "", 2, "nGTotal"),
    line("D", "NA", "", 1, "Company->NAME"),
    rule("D", 0, DAILY_WIDTH),
    say("D", 0.08, "wdata->TICKET2"),
    say("D", 1.03, "LEFT(wdata->TMOUT,5)"),
    say("D", 1.63, "TRIM(wdata->TRUCK)"),
    say("D", 2.63, "LEFT(TRIM(Product->NAME),20)"),
    say("D", 4.92, "TRANSFORM(nNet,'99,999,999')", "L"),
    say("D", 5.77, "TRANSFORM(wdata->PRICE,'99,999.99')", "L"),
    say("D", 7.17, f"TRANSFORM(nGTotal,{MONEY})", "L"),
] + total_row("E", "'TOTAL '+TRIM(cDName[1])+'  ('+LTRIM(STR(nSub))+IIF(nSub=1,' TICKET)',' TICKETS)')",
              "cSub[1]", "cSub[2]") + \
    total_row("S", "'TOTAL OF THE DAY  ('+LTRIM(STR(nSum))+' TICKETS)'", "cSum[1]", "cSum[2]", 2) + \
    band("S", DAILY_WIDTH, DAILY_X, "'('+BAHT(cSum[2])+')'", font=1) + \
    verticals("F", DAILY_X) + \
    total_row("T", "'GRAND TOTAL  ('+LTRIM(STR(nItem))+' TICKETS)'", "cTot[1]", "cTot[2]", 2) + \
    band("T", DAILY_WIDTH, DAILY_X, "'('+BAHT(cTot[2])+')'", font=1, pen=2)

# -- inproc.txt --------------------------------------------------------------------------

IN_WIDTH = 7.67
IN_X = [0, 0.35, 1.20, 3.35, 4.95, 5.60, 6.55, 7.15, IN_WIDTH]
INPROC = [
    setting("I,LEFTM", "30"),
    setting("I,STYLE", "1"),
] + page_top(IN_WIDTH, "cRepName+'   รายงานรถที่ยังไม่ชั่งออก'", "'AS AT '+DTOC(DATE())+'  '+LEFT(TIME(),5)") + \
    table_head(IN_WIDTH, [("No.", 0.28, "L"), ("TRUCK No.", 0.42, "R"), ("COMPANY", 1.27, "R"),
                          ("PRODUCT", 3.42, "R"), ("TICKET", 5.02, "R"), ("IN AT", 5.67, "R"),
                          ("IN (kg)", 7.08, "L"), ("HRS", 7.60, "L")]) + [
    # Minutes on the site, from the weigh-in to now, kept in name slot 1 for the row.
    line("D", "NA", "", 1, "TIME2TIME(wdata->DAYIN,LEFT(wdata->TMIN,5),DATE(),LEFT(TIME(),5))"),
    rule("D", 0, IN_WIDTH),
    say("D", 0.28, "LTRIM(STR(nItem))", "L"),
    say("D", 0.42, "TRIM(wdata->TRUCK)"),
    say("D", 1.27, "LEFT(TRIM(Company->NAME),25)"),
    say("D", 3.42, "LEFT(TRIM(Product->NAME),18)"),
    say("D", 5.02, "RIGHT(wdata->TICKET1,6)"),
    say("D", 5.67, "LEFT(DTOC(wdata->DAYIN),5)+'  '+LEFT(wdata->TMIN,5)"),
    say("D", 7.08, "TRANSFORM(wdata->W1,'999,999')", "L"),
    say("D", 7.60, "LTRIM(STR(INT(cDName[1]/60)))+':'+STRZERO(cDName[1]%60,2)", "L"),
] + verticals("F", IN_X) + verticals("T", IN_X) + [
    say("T", 0, "''", new_line=True),
    say("T", 0.08, "'TRUCKS ON SITE: '+LTRIM(STR(nItem))", "R", 2, True),
]


# -- COD01 .. COD07 --------------------------------------------------------------------------

# The code-table reports read no setting lines (no left offset): their positions hold the
# half inch of margin themselves.
CODE_X0 = 0.50


def code_list(title_thai, columns, rules, rows):
    """A list of one code table: `columns` (heading, x, align), `rules` the column rules,
    `rows` the D texts (expression, x, align)."""
    width, x0 = rules[-1], CODE_X0
    out = page_top(width, f"TRIM(cRepName)+'   {title_thai}'",
                   "'CODES '+IIF(EMPTY(cCodBeg),'(BLANK)',TRIM(cCodBeg))+' TO '+TRIM(cCodEnd)", x0)
    out += table_head(width, columns, x0)
    out.append(rule("D", 0, width, 1, x0))
    out += [say("D", x0 + x, expr, align) for (expr, x, align) in rows]
    out += verticals("F", rules, 1, x0) + verticals("T", rules, 1, x0)
    out += [say("T", 0, "''", new_line=True),
            say("T", x0 + 0.08, "LTRIM(STR(nItem))+IIF(nItem=1,' CODE',' CODES')", "R", 2, True)]
    return out


CODES = {
    "COD01": code_list("รายการประเภทรถ",
                       [("CODE", 0.08, "R"), ("TYPE", 1.08, "R"), ("PRICED", 4.38, "R"), ("COUNT IN", 6.22, "L"),
                        ("COUNT OUT", 7.17, "L")], [0, 1.00, 4.30, 5.30, 6.30, 7.25],
                       [("TRIM(wdata->CODE)", 0.08, "R"), ("LEFT(TRIM(wdata->NAME),38)", 1.08, "R"),
                        ("IIF(wdata->FACTOR='1','PER KG',IIF(wdata->FACTOR='2','PER TON',"
                         "IIF(wdata->FACTOR='3','PER UNIT',IIF(wdata->FACTOR='4','PER TRIP','NONE'))))", 4.38, "R"),
                        ("TRANSFORM(wdata->QIN,'9,999')", 6.22, "L"),
                        ("TRANSFORM(wdata->QOUT,'9,999')", 7.17, "L")]),
    "COD02": code_list("รายการบริษัท",
                       [("CODE", 0.08, "R"), ("COMPANY", 1.08, "R"), ("ADDRESS", 4.08, "R")], [0, 1.00, 4.00, 7.25],
                       [("TRIM(wdata->CODE)", 0.08, "R"), ("LEFT(TRIM(wdata->NAME),34)", 1.08, "R"),
                        ("LEFT(TRIM(TRIM(wdata->ADDR1)+' '+wdata->PLACE1),36)", 4.08, "R")]),
    "COD03": code_list("รายการสินค้า",
                       [("CODE", 0.08, "R"), ("PRODUCT", 1.08, "R"), ("RATE", 3.92, "L"), ("PER KG", 4.72, "L"),
                        ("PER TON", 5.52, "L"), ("PER UNIT", 6.37, "L"), ("PER TRIP", 7.17, "L")],
                       [0, 1.00, 3.20, 4.00, 4.80, 5.60, 6.45, 7.25],
                       [("TRIM(wdata->CODE)", 0.08, "R"), ("LEFT(TRIM(wdata->NAME),24)", 1.08, "R"),
                        ("TRANSFORM(wdata->RATE,'9,999.999')", 3.92, "L"),
                        ("TRANSFORM(wdata->PRICE_K,'9,999.99')", 4.72, "L"),
                        ("TRANSFORM(wdata->PRICE_T,'9,999.99')", 5.52, "L"),
                        ("TRANSFORM(wdata->PRICE_Q,'99,999.99')", 6.37, "L"),
                        ("TRANSFORM(wdata->PRICE_C,'99,999.99')", 7.17, "L")]),
    "COD04": code_list("รายการกลุ่ม",
                       [("CODE", 0.08, "R"), ("NAME", 1.08, "R"), ("DESCRIPTION", 4.08, "R")], [0, 1.00, 4.00, 7.25],
                       [("TRIM(wdata->CODE)", 0.08, "R"), ("LEFT(TRIM(wdata->NAME),34)", 1.08, "R"),
                        ("LEFT(TRIM(wdata->DESCRIP),36)", 4.08, "R")]),
    "COD05": code_list("รายการรถบรรทุก",
                       [("TRUCK No.", 0.08, "R"), ("DESCRIPTION", 1.38, "R"), ("DRIVER", 4.08, "R"),
                        ("TARE (kg)", 7.17, "L")], [0, 1.30, 4.00, 6.30, 7.25],
                       [("TRIM(wdata->CODE)", 0.08, "R"), ("LEFT(TRIM(wdata->NAME),30)", 1.38, "R"),
                        ("LEFT(TRIM(wdata->DRIVER),26)", 4.08, "R"), ("TRANSFORM(wdata->WEIGHT,'999,999')", 7.17, "L")]),
    "COD06": code_list("รายการรายงาน",
                       [("CODE", 0.08, "R"), ("REPORT", 1.08, "R"), ("KIND", 5.38, "R")], [0, 1.00, 5.30, 7.25],
                       [("TRIM(wdata->CODE)", 0.08, "R"), ("LEFT(TRIM(wdata->NAME),48)", 1.08, "R"),
                        ("IIF(LEFT(wdata->CODE,3)='COD','CODE TABLE',IIF(LEFT(wdata->CODE,1)='D','PAGE LAYOUT',"
                         "IIF(LEFT(wdata->CODE,1)='S','SUMMARY','DETAIL')))", 5.38, "R")]),
    "COD07": code_list("รายการผู้ใช้",
                       [("CODE", 0.08, "R"), ("USER", 1.08, "R"), ("RIGHTS 1-14", 3.48, "R"), ("REMARKS", 5.08, "R")],
                       [0, 1.00, 3.40, 5.00, 7.25],
                       [("TRIM(wdata->CODE)", 0.08, "R"), ("LEFT(TRIM(wdata->NAME),28)", 1.08, "R"),
                        # Y for a right granted (chr(2)), a dot for one that is not.
                        ("STRTRAN(STRTRAN(PADR(wdata->TRUSTEE,14),' ','.'),CHR(2),'Y')", 3.48, "R"),
                        ("LEFT(TRIM(wdata->REMARKS),28)", 5.08, "R")]),
}

# The rows of the report code table (Replist) for these formats.
REPLIST = [
    ("DAILY", "DAILY WEIGHING REPORT"),
    ("COD01", "TYPE CODE LIST"),
    ("COD02", "COMPANY CODE LIST"),
    ("COD03", "PRODUCT CODE LIST"),
    ("COD04", "GROUP CODE LIST"),
    ("COD05", "TRUCK CODE LIST"),
    ("COD06", "REPORT CODE LIST"),
    ("COD07", "USER CODE LIST"),
]


def write(name, lines):
    for text in lines:
        assert len(text.encode("cp874")) <= 200, f"{name}: a format line holds 200 characters at most: {text}"
    with open(os.path.join(HERE, "scripts", name), "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode("cp874"))


if __name__ == "__main__":
    write("DAILY.txt", DAILY)
    write("inproc.txt", INPROC)
    for code, lines in CODES.items():
        write(code + ".txt", lines)
    with open(os.path.join(HERE, "replist-layout.tsv"), "w", encoding="utf-8") as f:
        f.write("".join(f"{code}\t{name}\n" for code, name in REPLIST))
