#!/usr/bin/python3
# Writes the demo site's ticket scripts into scripts/: ticket1.txt and ticket2.txt (a
# half-letter ticket, 8.5 x 5.5 inches, for the weigh-in and the completed weighing) and
# ticket1X.txt and ticket2X.txt (a compact 80 mm slip, the second format). Scripts are
# code page 874 text with CR LF line ends, as sites keep them; edit them there or here
# and run this again.
#
# A script line: the command word in columns 1-5, the row in 7-11 and the column in
# 13-17 (hundredths of an inch from the top and the left), then the expression from
# column 19 (text and pictures) or a second row and column (lines). The page has 200
# dots per inch, so PSIZE 01080 00700 makes a page of 216 x 140 mm.
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def say(cmd, row, col, expr):
    return f"{cmd:<5} {row:05d} {col:05d} {expr}"


def line(pen, r1, c1, r2, c2):
    return f"LINE{pen} {r1:05d} {c1:05d} {r2:05d} {c2:05d}"


def box(pen, top, left, bottom, right):
    return [line(pen, top, left, top, right), line(pen, bottom, left, bottom, right),
            line(pen, top, left, bottom, left), line(pen, top, right, bottom, right)]


LOGO = "CDRV1+'bitmaps\\TLogo.bmp'"
COPY = "IIF(WDATA->PRINT{n}=0,'ORIGINAL','COPY '+LTRIM(STR(WDATA->PRINT{n}+1)))"
PRINTED = "'PRINTED '+DTOC(DATE())+' '+TIME()+'  BY '+TRIM(CUSER)"
# A weight taken from the truck's stored tare shows the tare's date and no time, and a
# note says it was not weighed on this visit (LTAREIN, LTAREOUT, DTARE); a weighing
# changed after a ticket of it was printed says so on every later copy (LEDITED).
TARE_DAY = "IIF(EMPTY(DTARE),'-',DTOC(DTARE))"
TARE_NOTE = "IIF(LTAREIN.OR.LTAREOUT,'* STORED TARE OF THE TRUCK, NOT WEIGHED ON THIS VISIT','')"
EDITED = "IIF(LEDITED,'CHANGED AFTER ITS FIRST PRINT','')"


def weighed(flag, day, time):
    """The date and time of a weight, or the stored tare's date and a mark."""
    return (f"IIF({flag},{TARE_DAY},DTOC(WDATA->{day}))", f"IIF({flag},'STORED *',WDATA->{time})")


def header(title_th, title_en, n):
    """The company lines on the left, the ticket's title and numbers in a box on the right."""
    return [
        "REMARK --- company ---",
        say("IMAGE", 15, 25, LOGO),
        say("SAYR3", 12, 180, "TRIM(CHLINE)"),
        say("SAYR2", 56, 180, "TRIM(CHADDR1)+'  '+TRIM(CHADDR2)"),
        say("SAYR2", 80, 180, "TRIM(CHADDR3)+'    TAX ID '+TRIM(CHTAXID)"),
        "REMARK --- title and numbers ---",
        *box(1, 10, 555, 110, 825),
        say("SAYC2", 13, 690, f"'{title_th}'"),
        say("SAYC1", 40, 690, f"'{title_en}'"),
        say("SAYR2", 58, 570, "'IN No.'"),
        say("SAYL2", 58, 812, "WDATA->TICKET1"),
        say("SAYR2", 82, 570, "'OUT No.'"),
        say("SAYL2", 82, 812, "IIF(EMPTY(WDATA->TICKET2),'-',WDATA->TICKET2)"),
        line(3, 117, 25, 117, 825),
    ]


def particulars():
    """Truck, type, company, product, the site's own table and the first remark."""
    rows = [("'TRUCK No.'", "TRIM(WDATA->TRUCK)"),
            ("'TYPE'", "TRIM(WDATA->CARTYPE)+'  '+TRIM(CARTYPE->NAME)"),
            ("'COMPANY'", "TRIM(WDATA->COMPANY)+'  '+LEFT(TRIM(COMPANY->NAME),36)"),
            ("'PRODUCT'", "TRIM(WDATA->PRODUCT)+'  '+LEFT(TRIM(PRODUCT->NAME),36)"),
            ("UPPER(TRIM(CTABLE))", "TRIM(WDATA->SUBCON)+'  '+LEFT(TRIM(SUBCON->NAME),36)"),
            ("UPPER(TRIM(CREMARK1))", "TRIM(WDATA->REMARK1)")]
    out = ["REMARK --- the truck and its load ---"]
    for i, (label, value) in enumerate(rows):
        r = 124 + 26 * i
        out += [say("SAYR2", r, 25, label), say("SAYR2", r, 150, "':'"), say("SAYR2", r, 165, value)]
    return out


def weights(completed):
    """The weighing table: date, time and weight in and out, the net weight."""
    out = ["REMARK --- weights ---",
           say("SAYC1", 126, 630, "'DATE'"), say("SAYC1", 126, 735, "'TIME'"),
           say("SAYL1", 126, 820, "'WEIGHT (Kg.)'"),
           line(1, 143, 510, 143, 825),
           say("SAYR2", 148, 515, "'IN'"),
           say("SAYC2", 148, 630, weighed("LTAREIN", "DAYIN", "TMIN")[0]),
           say("SAYC2", 148, 735, weighed("LTAREIN", "DAYIN", "TMIN")[1]),
           say("SAYL2", 148, 820, "TRANSFORM(WDATA->W1,'999,999')")]
    if completed:
        out += [say("SAYR2", 174, 515, "'OUT'"),
                say("SAYC2", 174, 630, weighed("LTAREOUT", "DAYOUT", "TMOUT")[0]),
                say("SAYC2", 174, 735, weighed("LTAREOUT", "DAYOUT", "TMOUT")[1]),
                say("SAYL2", 174, 820, "TRANSFORM(WDATA->W2,'999,999')"),
                line(1, 202, 510, 202, 825),
                say("SAYR2", 214, 515, "'NET'"),
                say("SAYL3", 206, 820, "TRANSFORM(NET,'999,999')+' Kg.'"),
                say("SAYL2", 248, 820, "'('+TON(NET/1000)+')'"),
                say("SAYR1", 270, 515, TARE_NOTE)]
    else:
        out += [line(1, 176, 510, 176, 825),
                say("SAYC2", 186, 667, "'WAITING FOR WEIGH-OUT'"),
                say("SAYR1", 214, 515, TARE_NOTE)]
    return out


def amounts():
    """Quantity, price, amount and tax on the left; the total in figures and words on the right."""
    rows = [("'QUANTITY'", "TRANSFORM(QTY,'999,999,999.999')"),
            ("'PRICE'", "TRANSFORM(WDATA->PRICE,'999,999.99')"),
            ("'AMOUNT'", "TRANSFORM(AMOUNT,'999,999,999.99')"),
            ("'VAT '+LTRIM(STR(WDATA->VAT_R,6,2))+' %'", "TRANSFORM(AMVAT,'999,999,999.99')")]
    out = ["REMARK --- amounts ---", line(2, 286, 25, 286, 825)]
    for i, (label, value) in enumerate(rows):
        r = 296 + 25 * i
        out += [say("SAYR2", r, 25, label), say("SAYL2", r, 460, value)]
    out += [say("SAYR2", 296, 515, "'TOTAL'"),
            say("SAYL3", 300, 820, "TRANSFORM(GTOTAL,'999,999,999.99')"),
            say("SAYL2", 345, 820, "IIF(GTOTAL>0,'('+BAHT(GTOTAL)+')','')"),
            say("SAYR2", 400, 25, "IIF(EMPTY(WDATA->REMARK2),'',UPPER(TRIM(CREMARK2))+' : '+TRIM(WDATA->REMARK2))"),
            say("SAYR2", 400, 515, "IIF(EMPTY(WDATA->REMARK3),'',UPPER(TRIM(CREMARK3))+' : '+TRIM(WDATA->REMARK3))")]
    return out


def signatures(n, top):
    out = ["REMARK --- signatures and the copy ---"]
    for left, right, label in ((25, 245, "'WEIGHED BY  '+TRIM(WDATA->STAFF)"), (300, 520, "'DRIVER'"),
                               (575, 795, "'RECEIVED BY'")):
        out += [line(1, top, left, top, right), say("SAYC2", top + 5, (left + right) // 2, label)]
    out += [say("SAYR1", top + 45, 25, PRINTED), say("SAYC1", top + 45, 520, EDITED),
            say("SAYL1", top + 45, 825, COPY.format(n=n))]
    return out


def full(completed):
    n = 2 if completed else 1
    lines = ["REMARK Weighing ticket, half letter (8.5 x 5.5 in), for a " +
             ("completed weighing" if completed else "weigh-in"),
             "PSIZE 01080 00700"]
    lines += header("ใบชั่งน้ำหนัก" if completed else "ใบชั่งเข้า",
                    "WEIGHING TICKET" if completed else "WEIGH-IN TICKET", n)
    lines += particulars()
    lines += weights(completed)
    if completed:
        lines += amounts()
    lines += signatures(n, 448)
    return lines


def compact(completed):
    """An 80 mm slip: everything centred or in two columns, 3.15 inches wide."""
    n = 2 if completed else 1
    mid, left, right = 157, 12, 303
    lines = ["REMARK Weighing slip, 80 mm wide, for a " + ("completed weighing" if completed else "weigh-in"),
             "PSIZE",  # set below, once the length is known
             say("IMAGE", 8, mid - 70, LOGO),
             say("SAYC2", 102, mid, "TRIM(CHLINE)"),
             say("SAYC2", 130, mid, "TRIM(CHADDR1)"),
             say("SAYC2", 154, mid, "TRIM(CHADDR3)"),
             say("SAYC2", 178, mid, "'TAX ID '+TRIM(CHTAXID)"),
             line(2, 206, left, 206, right),
             say("SAYC2", 212, mid, "'ใบชั่งน้ำหนัก'" if completed else "'ใบชั่งเข้า'"),
             line(1, 242, left, 242, right)]
    rows = [("'IN No.'", "WDATA->TICKET1")]
    if completed:
        rows.append(("'OUT No.'", "WDATA->TICKET2"))
    rows += [("'TRUCK'", "TRIM(WDATA->TRUCK)"),
             ("'PRODUCT'", "LEFT(TRIM(PRODUCT->NAME),22)"),
             ("'COMPANY'", "LEFT(TRIM(COMPANY->NAME),25)"),
             ("'IN'", "IIF(LTAREIN,'TARE '+" + TARE_DAY + ",DTOC(WDATA->DAYIN)+' '+WDATA->TMIN)"),
             ("'WEIGHT IN'", "TRANSFORM(WDATA->W1,'999,999')+IIF(LTAREIN,' Kg.*',' Kg.')")]
    if completed:
        rows += [("'OUT'", "IIF(LTAREOUT,'TARE '+" + TARE_DAY + ",DTOC(WDATA->DAYOUT)+' '+WDATA->TMOUT)"),
                 ("'WEIGHT OUT'", "TRANSFORM(WDATA->W2,'999,999')+IIF(LTAREOUT,' Kg.*',' Kg.')")]
    r = 250
    for label, value in rows:
        lines += [say("SAYR2", r, left, label), say("SAYL2", r, right, value)]
        r += 25
    if completed:
        lines += [line(1, r + 3, left, r + 3, right),
                  say("SAYR2", r + 14, left, "'NET'"),
                  say("SAYL3", r + 8, right, "TRANSFORM(NET,'999,999')")]
        r += 55
        lines += [say("SAYR2", r, left, "'AMOUNT'"), say("SAYL2", r, right, "TRANSFORM(AMOUNT,'999,999,999.99')"),
                  say("SAYR2", r + 25, left, "'VAT'"), say("SAYL2", r + 25, right, "TRANSFORM(AMVAT,'999,999,999.99')"),
                  line(1, r + 53, left, r + 53, right),
                  say("SAYR2", r + 64, left, "'TOTAL'"),
                  say("SAYL3", r + 58, right, "TRANSFORM(GTOTAL,'999,999,999.99')"),
                  say("SAYC2", r + 100, mid, "IIF(GTOTAL>0,'('+BAHT(GTOTAL)+')','')")]
        r += 135
    else:
        lines += [say("SAYC2", r + 8, mid, "'WAITING FOR WEIGH-OUT'")]
        r += 45
    lines += [say("SAYC1", r - 20, mid, "IIF(LTAREIN.OR.LTAREOUT,'* STORED TARE, NOT WEIGHED NOW','')"),
              line(2, r, left, r, right),
              say("SAYC1", r + 8, mid, PRINTED),
              say("SAYC1", r + 24, mid, COPY.format(n=n)),
              say("SAYC1", r + 40, mid, EDITED)]
    # 80 mm wide (row 400: 800 tenths of a millimetre at 200 dpi), as long as the slip
    # plus a quarter inch (a column value c gives c x 0.2 mm).
    lines[1] = f"PSIZE 00400 {round((r + 81) * 1.27):05d}"
    return lines


def write(name, lines):
    text = "".join(l + "\r\n" for l in lines)
    with open(os.path.join(HERE, "scripts", name), "wb") as f:
        f.write(text.encode("cp874"))


if __name__ == "__main__":
    os.makedirs(os.path.join(HERE, "scripts"), exist_ok=True)
    write("ticket1.txt", full(False))
    write("ticket2.txt", full(True))
    write("ticket1X.txt", compact(False))
    write("ticket2X.txt", compact(True))
