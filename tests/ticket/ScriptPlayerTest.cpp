// The script language on the recording canvas: where texts, lines, pictures and paper
// sizes land in device units, fonts and pens, and the edge cases of the commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "Pictures.h"
#include "TicketFixture.h"
#include "ticket/Proprn.h"
#include "ticket/ScriptLine.h"
#include "ticket/ScriptPlayer.h"
#include "xbase/Cp874.h"
#include "xbase/Expression.h"

namespace {

using namespace tickettest;
using K = ports::CanvasOp::Kind;

// Fixture for playing script lines straight onto a recording canvas, without going through PROPRN,
// with the ticket fonts and pens taken from the settings.
class ScriptPlayerTest : public TicketFixture {
protected:
    ports::RecordingCanvas canvas{200, 200};

    // Plays the lines directly, with the ticket fonts and pens of the settings.
    const std::vector<ports::CanvasOp>& play(const std::vector<std::string>& lines) {
        // A fresh player is made for each call, but the canvas is shared, so ops from earlier
        // calls stay on the page unless a test resets canvas.pages first.
        ticket::ScriptPlayer p(cx, canvas, ticket::ticketStyle(cx.rt()));
        for (const std::string& l : lines) p.play(l);
        // The reference is into the canvas's last page, so it stays valid only until canvas.pages
        // is reassigned or grows.
        return canvas.pages.back().ops;
    }
    // n counts from 1, like the digit after a command word, so ticket font 1 is fonts[0].
    ports::Font ticketFont(int n) { return ticket::ticketStyle(cx.rt()).fonts[static_cast<size_t>(n - 1)]; }
};

TEST_F(ScriptPlayerTest, TheExampleScriptLandsAtTheConvertedPositions) {
    // A final ticket with a grand total, printed through PROPRN; an uneven resolution
    // shows that rows follow the vertical and columns the horizontal dots per inch.
    script("ticket2.txt", {
                              "PSIZE 00850 01100",
                              "SAYC3 00030 00400 CHADDR1",
                              "SAYR1 00100 00050 'TICKET No. '+WDATA->TICKET2",
                              "SAYL2 00150 00700 TRANSFORM(WDATA->W2,'999,999')+' Kg.'",
                              "LINE2 00180 00050 00180 00750",
                              "SAYR1 00200 00050 BAHT(GTOTAL)",
                              "REMARK any text",
                          });
    addTransaction(
        {{"STAT", Value::text("2")}, {"TICKET2", Value::text("0000000077")}, {"W2", Value::integer(12500, 6)}});
    publishExampleFigures();
    const std::string baht = xbase::evaluate(cx.rt(), "BAHT(GTOTAL)").str();

    // An uneven resolution separates the two axes: at 180x360, col(50) is 90 and row(100) is 360,
    // while at 200x200 both are 100 and 200.
    for (auto [dx, dy] : {std::pair{200, 200}, std::pair{180, 360}}) {
        SCOPED_TRACE(std::to_string(dx) + "x" + std::to_string(dy));
        printing.dpiX = dx;
        printing.dpiY = dy;
        // Logs in again before each pass, because the second pass prints the same ticket a second
        // time.
        logIn("SUP", rightsWith({11}));
        ASSERT_EQ(ticket::PROPRN(cx, printing, weighing::TicketFormat::First), ticket::TicketOutcome::Printed);
        const ports::RecordedPage& page = printing.last()->pages.at(0);
        ASSERT_EQ(printing.last()->pages.size(), 1u);
        // PSIZE width scales with the vertical resolution and length with the horizontal one: at
        // 180x360 the width is 850*360/100 = 3060 and the length is 1100*180/100 = 1980.
        EXPECT_EQ(page.widthTenthsMm, 850 * dy / 100);
        EXPECT_EQ(page.lengthTenthsMm, 1100 * dx / 100);
        ASSERT_EQ(page.ops.size(), 5u);

        auto col = [&](int c) { return c * dx / 100; };
        auto row = [&](int r) { return r * dy / 100; };
        const ports::CanvasOp& addr = page.ops[0];
        EXPECT_EQ(addr.bytes, "1 WEIGHBRIDGE ROAD");
        EXPECT_EQ(addr.font, ticketFont(3));
        // At 200 dpi, col(400) is 800, and centring the 18-character address in font 3 subtracts
        // 216, so the text starts at 584.
        EXPECT_EQ(addr.x, col(400) - 18 * 24 / 2);  // centred: 18 characters of width 24
        EXPECT_EQ(addr.y, row(30));

        const ports::CanvasOp& number = page.ops[1];
        EXPECT_EQ(number.bytes, "TICKET No. 0000000077");
        EXPECT_EQ(number.font, ticketFont(1));
        EXPECT_EQ(number.x, col(50));
        EXPECT_EQ(number.y, row(100));

        const ports::CanvasOp& weight = page.ops[2];
        EXPECT_EQ(weight.bytes, " 12,500 Kg.");
        EXPECT_EQ(weight.font, ticketFont(2));
        // TRANSFORM pads to seven places, giving 11 characters; at 16 units each the text ends at
        // col(700), so at 200 dpi it starts at 1400 - 176 = 1224.
        EXPECT_EQ(weight.x, col(700) - 11 * 16);  // ends at the column
        EXPECT_EQ(weight.y, row(150));

        const ports::CanvasOp& rule = page.ops[3];
        EXPECT_EQ(rule.kind, K::Line);
        EXPECT_EQ(std::vector<int>({rule.x, rule.y, rule.x2, rule.y2}),
                  std::vector<int>({col(50), row(180), col(750), row(180)}));
        EXPECT_EQ(rule.pen.width, 3);

        const ports::CanvasOp& words = page.ops[4];
        EXPECT_EQ(words.bytes, baht);
        EXPECT_EQ(words.x, col(50));
        EXPECT_EQ(words.y, row(200));
    }
    // Checked once, after the loop, against the CP874 bytes of the expected Thai words; the same
    // string was compared with each page's fifth op.
    EXPECT_EQ(baht, xbase::utf8ToCp874("สี่พันแปดร้อยสิบห้าบาทถ้วน"));
}

TEST_F(ScriptPlayerTest, FontDigitsAndPens) {
    cx.setText("CPEN1", "2");
    cx.setText("CPEN3", "9");
    // FONT1 draws like SAYR1. A digit of 9, a letter or a blank falls back to font 3. LINE4 and a
    // blank LINE draw nothing, which leaves seven ops. LINE1 and LINE3 take the widths set in
    // CPEN1 and CPEN3.
    const auto& ops = play({
        "FONT1 00010 00010 'a'",
        "SAYR2 00010 00010 'b'",
        "SAYR9 00010 00010 'c'",
        "SAYRx 00010 00010 'd'",
        "SAYR  00010 00010 'e'",
        "LINE1 00010 00010 00020 00020",
        "LINE3 00010 00010 00020 00020",
        "LINE4 00010 00010 00020 00020",
        "LINE  00010 00010 00020 00020",
    });
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_EQ(ops[0].font, ticketFont(1));
    EXPECT_EQ(ops[1].font, ticketFont(2));
    for (int i : {2, 3, 4}) EXPECT_EQ(ops[static_cast<size_t>(i)].font, ticketFont(3)) << i;
    EXPECT_EQ(ops[5].pen.width, 2);
    EXPECT_EQ(ops[6].pen.width, 9);
    // Ticket font 1 is the "Font4" slot as stored, after the height check.
    EXPECT_EQ(ticketFont(1), (ports::Font{"EucrosiaUPC", 8, 30}));
    EXPECT_EQ(ticketFont(3).height, 80);
}

// Each expected x is the device position at 200 dpi: a column of 100 is 200 units, and font 1 is 8
// units per character. Left and centred texts that would start before 0 are pulled to 0; a
// right-aligned text is not.
TEST_F(ScriptPlayerTest, EdgeCasesOfTheTextCommands) {
    struct Case {
        const char* line;
        int x;  // expected left edge (font 1: 8 units a character at 200 dpi)
        const char* text;
    } cases[] = {
        {"sayc1 00010 00100 'ABCD'", 200 - 16, "ABCD"},  // lower-case word
        {"SAYL1 00010 00010 'WIDER THAN ITS COLUMN'", 0, "WIDER THAN ITS COLUMN"},
        {"SAYC1 00010 00001 'CENTRED PAST THE EDGE'", 0, "CENTRED PAST THE EDGE"},
        {"SAYL1 00010 00100 'A   '", 200 - 8, "A"},  // trailing blanks go first
        {"SAYC1 00010 00100 'ABC'", 188, "ABC"},     // 200 - 12
        {"SAYR1 00010 -0020 'X'", -40, "X"},         // SAYR keeps its column
        {"SAYR1   10.5  7.25  'X'", 14, "X"},        // numbers as VAL reads them
    };
    for (const Case& c : cases) {
        // Each case gets a single empty page, so its one op is ops[0].
        canvas.pages.assign(1, {});
        const auto& ops = play({c.line});
        ASSERT_EQ(ops.size(), 1u) << c.line;
        EXPECT_EQ(ops[0].x, c.x) << c.line;
        EXPECT_EQ(ops[0].bytes, c.text) << c.line;
    }
    // Thai vowels and tone marks above and below take no room in the test measure, so
    // a Thai text ends exactly at its column.
    const auto& ops = play({"SAYL1 00010 00100 BAHT(21)"});
    // Here the text is not reset first, so the op is taken with back(); BAHT(21) has to end
    // exactly at column 100, which is 200 units.
    EXPECT_EQ(ops.back().x + canvas.textWidth(ops.back().bytes), 200);
}

// Every line here becomes a comment: REMARK, a blank line, a star line, SAY with no digit and LINE
// with no digit. The page is still printed and counted once.
TEST_F(ScriptPlayerTest, CommentsOnlyGiveAnEmptyPage) {
    script("ticket1.txt", {"REMARK a ticket of comments", "", "* nothing", "SAY  00010 00010 'X'", "LINE 1"});
    addTransaction({});
    ASSERT_EQ(ticket::PROPRN(cx, printing, weighing::TicketFormat::First), ticket::TicketOutcome::Printed);
    ASSERT_EQ(printing.last()->pages.size(), 1u);
    EXPECT_TRUE(printing.last()->pages[0].ops.empty());
    EXPECT_EQ(printing.printed(), 1);
}

TEST_F(ScriptPlayerTest, ImagesRawDataAndPaper) {
    std::filesystem::create_directories(site.folder() + "bitmaps");
    testsupport::TempDir::write(site.folder() + "bitmaps/Logo.bmp", makeBmp(40, 12));
    testsupport::TempDir::write(site.folder() + "stamp.bmp", makeBmp(7, 3));
    testsupport::TempDir::write(site.folder() + "notabmp.bmp", "GIF89a....");
    // The escapes are split into separate literals so that a hex escape does not take in the
    // letter after it, and the explicit length of 6 keeps the embedded zero byte.
    testsupport::TempDir::write(site.folder() + "ESC.PRN", std::string("\x1b"
                                                                       "@"
                                                                       "\x1b"
                                                                       "C"
                                                                       "\x00"
                                                                       "\x0b",
                                                                       6));
    // CDRV1 points at the site folder, and IMAGE 'logo' is looked up under its bitmaps folder.
    cx.setText("CDRV1", site.folder());
    std::string dir = site.folder();
    const auto& ops = play({
        "IMAGE 00010 00020 '" + dir + "STAMP.BMP'",    // a file (any letter case)
        "IMAGE 00030 00040 'logo'",                    // one of the site's pictures
        "IMAGE 00030 00040 'NOSUCH'",                  // neither: nothing
        "IMAGE 00030 00040 '" + dir + "notabmp.bmp'",  // not a bitmap: nothing
        "RAWIM   " + dir + "esc.prn   ",
        "RAWIM " + dir + "missing.prn",
        "PSIZE 01000 00550",
    });
    // Only three ops are drawn: the stamp, the logo and the raw bytes. Missing files, a file that
    // is not a bitmap and PSIZE add no op.
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[0].describe(), "bitmap 40,20 7x3 (" + std::to_string(makeBmp(7, 3).size()) + " bytes)");
    EXPECT_EQ(ops[1].kind, K::Bitmap);
    // For a bitmap, x and y are the position, 60 units down and 80 across for row 30 and column
    // 40, and x2 and y2 hold the picture's own 40x12 size.
    EXPECT_EQ(std::vector<int>({ops[1].x, ops[1].y, ops[1].x2, ops[1].y2}), std::vector<int>({80, 60, 40, 12}));
    EXPECT_EQ(ops[2].kind, K::Raw);
    EXPECT_EQ(ops[2].bytes, std::string("\x1b"
                                        "@"
                                        "\x1b"
                                        "C"
                                        "\x00"
                                        "\x0b",
                                        6));
    // PSIZE 01000 00550 at 200 dpi gives 2000 and 1100, the same rule as in the first test with
    // both resolutions equal.
    EXPECT_EQ(canvas.pages.back().widthTenthsMm, 2000);
    EXPECT_EQ(canvas.pages.back().lengthTenthsMm, 1100);
}

TEST_F(ScriptPlayerTest, ValuesThatAreNotTextAreErrors) {
    // A number, a logical value or a date where text is expected throws EG_ARG, so nothing is
    // drawn.
    for (const char* line : {"SAYR1 00010 00010 1+1", "IMAGE 00010 00010 .T.", "SAYC2 00010 00010 DATE()"}) {
        try {
            play({line});
            ADD_FAILURE() << line << " did not fail";
        } catch (const xbase::Error& e) {
            EXPECT_EQ(e.genCode, xbase::EG_ARG) << line;
        }
    }
    EXPECT_TRUE(canvas.pages.back().ops.empty());
}

// Lines use fixed columns: the command word with its digit comes first, then numbers starting at
// columns 7 and 13, and the rest is the expression. The font defaults to 3 and the pen to 1. A
// LINE digit sets both font and pen, and LINE0, a four-letter SAY or a leading blank make a
// comment.
TEST(ScriptLineParse, ColumnsOfALine) {
    using ticket::ScriptOp;
    struct Case {
        const char* line;
        ScriptOp op;
        int font, pen;
        double row, col, row2, col2;
        const char* expression;
    } cases[] = {
        {"SAYR1 00100 00050 'A'+B   ", ScriptOp::SayR, 1, 1, 100, 50, 0, 0, "'A'+B"},
        {"font2 00001 00002 x", ScriptOp::SayR, 2, 1, 1, 2, 0, 0, "x"},
        {"SayL3 00010 00020 y", ScriptOp::SayL, 3, 1, 10, 20, 0, 0, "y"},
        {"SAYC", ScriptOp::SayC, 3, 1, 0, 0, 0, 0, ""},
        {"LINE3 00180 00050 00190 00750", ScriptOp::Line, 3, 3, 180, 50, 190, 750, "00190 00750"},
        {"line2 1     2     3     4", ScriptOp::Line, 2, 2, 1, 2, 3, 4, "3     4"},
        {"PSIZE 00850 01100", ScriptOp::PaperSize, 3, 1, 850, 1100, 0, 0, ""},
        {"IMAGE 00005 00006 'LOGO'", ScriptOp::Image, 3, 1, 5, 6, 0, 0, "'LOGO'"},
        {"LINE0 00001 00001 00001 00001", ScriptOp::Comment, 3, 1, 0, 0, 0, 0, ""},
        {"SAY1 00001 00001 'A'", ScriptOp::Comment, 3, 1, 0, 0, 0, 0, ""},
        {" SAYR1 00001 00001 'A'", ScriptOp::Comment, 3, 1, 0, 0, 0, 0, ""},
        {"", ScriptOp::Comment, 3, 1, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        ticket::ScriptLine l = ticket::parseScriptLine(c.line);
        EXPECT_EQ(l.op, c.op) << c.line;
        if (l.op == ScriptOp::Comment) continue;
        EXPECT_EQ(l.font, c.font) << c.line;
        EXPECT_EQ(l.pen, c.pen) << c.line;
        EXPECT_EQ(std::vector<double>({l.row, l.column, l.row2, l.column2}),
                  std::vector<double>({c.row, c.col, c.row2, c.col2}))
            << c.line;
        EXPECT_EQ(l.expression, c.expression) << c.line;
    }
    // File names: columns 7 to 200, blanks removed at both ends; beyond 200 is cut.
    EXPECT_EQ(ticket::parseScriptLine("WMFIM    C:\\FORMS\\TICKET.WMF  ").file, "C:\\FORMS\\TICKET.WMF");
    // "RAWIM " takes six columns, so 194 characters fill columns 7 to 200 and "bcd" falls past the
    // cut.
    std::string longName = "RAWIM " + std::string(194, 'a') + "bcd";
    EXPECT_EQ(ticket::parseScriptLine(longName).file, std::string(194, 'a'));
    // toDevice scales hundredths by the dpi and cuts toward zero: 850*200/100 = 1700, 33*180/100 =
    // 59.4 gives 59, and -59.4 gives -59.
    EXPECT_EQ(ticket::toDevice(850, 200), 1700);
    EXPECT_EQ(ticket::toDevice(33, 180), 59);  // 59.4 cut
    EXPECT_EQ(ticket::toDevice(-33, 180), -59);
}

}  // namespace
