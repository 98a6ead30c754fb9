// Print jobs on Qt, offscreen: the printer found by name or chosen in the dialog, the
// beep, a cancelled choice, the real print preview with the ticket's page in it, a job
// printed to a file through the printer path, the page fonts, and the font and printer
// dialogs wired to FONTSEL and PRNSET.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>

#include "PdfCheck.h"
#include "QtTestApp.h"
#include "TestContext.h"
#include "TicketFixture.h"
#include "ports/RecordingCanvas.h"
#include "ticket/FontSel.h"
#include "ticket/Proprn.h"
#include "ticket/QtFontDialog.h"
#include "ticket/TicketPrinting.h"
#include "ui/PageOutput.h"
#include "ui/PrintFont.h"
#include "ui/PrintPreview.h"
#include "ui/PrinterChoice.h"
#include "ui/QtPrinting.h"
#include "xbase/Cp874.h"

namespace {

using namespace testsupport;

class QtPrintingTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::qtApp(); }
    testsupport::TempDir dir{"ts-qtprint"};
    ports::RecordingUi ui;
};

TEST(PrinterByName, ExactIgnoringCaseElseTheFirstContainingIt) {
    QStringList names = {"Office Laser", "ticketx-thermal", "TICKET_LX310", "Ticket"};
    struct Case {
        const char* wanted;
        int index;
    } cases[] = {
        {"TICKET", 3},   // the exact name wins over earlier ones that contain it
        {"TICKETX", 1},  // none is exactly it: the first containing it
        {"ticket_lx", 2}, {"REPORT", -1}, {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::findPrinter(names, c.wanted), c.index) << c.wanted;
    EXPECT_EQ(ui::findPrinter({}, "TICKET"), -1);
}

// What a printer queue receives, in order, for pages with raw bytes among their drawing:
// "[n]" a run of n pages (one job), anything else raw bytes.
TEST(PrintOrder, RawBytesKeepTheirPlaceAmongThePages) {
    auto pages = [](const std::vector<std::string>& script) {
        ports::RecordingCanvas c;
        for (const std::string& s : script) {
            if (s == "/")
                c.newPage();
            else if (s == "draw")
                c.text(0, 0, "X", ports::Align::Left);
            else
                c.raw(s);
        }
        return std::move(c.pages);
    };
    auto order = [](const std::vector<ports::RecordedPage>& pp) {
        std::vector<std::string> out;
        for (const ui::PrintPart& part : ui::printOrder(pp)) {
            if (!part.raw.empty()) {
                out.push_back(part.raw);
                continue;
            }
            out.push_back("[" + std::to_string(part.pages.size()) + "]");
            for (const auto& page : part.pages)
                for (const auto& op : page.ops) EXPECT_NE(op.kind, ports::CanvasOp::Kind::Raw);
        }
        return out;
    };
    using V = std::vector<std::string>;
    const struct {
        V script, queue;
    } cases[] = {
        {{"draw"}, {"[1]"}},
        {{"A", "draw"}, {"A", "[1]"}},
        {{"draw", "Z"}, {"[1]", "Z"}},                          // a cutter at the end
        {{"A", "draw", "B", "draw", "C"}, {"A", "[1]", "BC"}},  // raw amid the drawing follows the page
        {{"draw", "/", "draw", "/", "draw"}, {"[3]"}},          // pages without raw: one job
        {{"draw", "B", "/", "C", "draw", "/", "draw"}, {"[1]", "BC", "[2]"}},
        {{"A"}, {"A", "[1]"}},  // a page with raw bytes only is still a page
        {{}, {"[1]"}},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& s : c.script) name += s + " ";
        EXPECT_EQ(order(pages(c.script)), c.queue) << name;
    }
}

TEST_F(QtPrintingTest, ThePrinterSetupsPaperServesThatPrinterOnly) {
    ui::PrinterChoices choices;
    choices.printer = "";  // print to a file was set up, on A5 landscape
    choices.layout = QPageLayout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF());
    QPrinter file;
    file.setOutputFormat(QPrinter::PdfFormat);
    choices.applyTo(file);
    EXPECT_EQ(file.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(file.pageLayout().orientation(), QPageLayout::Landscape);
    choices.printer = "REPORT";
    QPrinter other;
    other.setOutputFormat(QPrinter::PdfFormat);
    choices.applyTo(other);
    EXPECT_NE(other.pageLayout().pageSize().id(), QPageSize::A5);
}

TEST_F(QtPrintingTest, NoPrinterOfThatNameBeepsAndAsksAndACancelPrintsNothing) {
    ui::QtPrinting p(ui);
    p.printerNames = [] { return QStringList{"Office Laser"}; };
    int asked = 0;
    p.choosePrinter = [&](QPrinter&) {
        ++asked;
        return false;
    };
    EXPECT_EQ(p.begin({"TICKET PRINTING", "TICKET", false}), nullptr);
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "beep");
    EXPECT_FALSE(p.end());

    // A printer of that name is taken without asking.
    ui.shown.clear();
    p.printerNames = [] { return QStringList{"Office Laser", "TICKET"}; };
    EXPECT_NE(p.begin({"TICKET PRINTING", "ticket", false}), nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(ui.shown.empty());
    p.abandon();
}

TEST_F(QtPrintingTest, ThePrinterPathWritesThePagesAt200Dpi) {
    // With no printer of that name the operator picks "print to file" in the dialog.
    const std::string out = dir.file("printed.pdf");
    ui::QtPrinting p(ui);
    p.printerNames = [] { return QStringList{}; };
    p.choosePrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(out));
        return true;
    };
    std::string raw;
    p.sendRaw = [&](const QString&, std::string_view bytes, const QString&) {
        raw = std::string(bytes);
        return true;
    };
    ports::Canvas* c = p.begin({"TICKET PRINTING", "TICKET", false});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->dpiX(), 200);
    c->setPaperSize(800, 1200);
    c->setFont({"EucrosiaUPC", 0, -40});
    c->text(100, 100, "WEIGH-OUT 12,380 Kg.");
    c->raw("\x1b@");
    ASSERT_TRUE(p.end());
    EXPECT_TRUE(raw.empty()) << "raw printer data does not go into a file";
    auto [w, h] = pdfPageSize(out);
    EXPECT_NEAR(w, 80 / 25.4 * 72, 0.5);
    EXPECT_NEAR(h, 120 / 25.4 * 72, 0.5);
    auto words = pdfWords(out);
    ASSERT_FALSE(words.empty());
    EXPECT_EQ(words[0].text, "WEIGH-OUT");
    EXPECT_NEAR(words[0].xMin, 100 * 0.36, 1.0);
    EXPECT_NEAR(words[0].yMin, 100 * 0.36, 1.0);
}

TEST_F(QtPrintingTest, ThePreviewShowsThePageAndMayPrintIt) {
    ui::QtPrinting p(ui);
    p.printerNames = [] { return QStringList{"TICKET"}; };  // taken without a dialog
    ports::Canvas* c = p.begin({"TICKET PRINTING", "TICKET", true});
    ASSERT_NE(c, nullptr);
    c->setPaperSize(2160, 1400);
    c->setFont({"EucrosiaUPC", 16, 50});
    c->text(100, 100, xbase::utf8ToCp874("ใบชั่งน้ำหนัก WEIGHING TICKET"));
    c->line({100, 160}, {1600, 160}, ports::Pen{3, {}, ports::PenStyle::Solid});
    int pages = -1;
    QString title;
    onNextDialog([&](QWidget* w) {
        auto* preview = w->findChild<QPrintPreviewWidget*>();
        if (preview) pages = preview->pageCount();
        title = w->windowTitle();
        w->grab().save(QString::fromStdString(dir.file("preview.png")));
        w->close();
    });
    EXPECT_TRUE(p.end());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(title, "TICKET PRINTING");
    EXPECT_GT(std::filesystem::file_size(dir.file("preview.png")), 1000u);
    if (const char* keep = std::getenv("TS_KEEP_PREVIEW"))
        std::filesystem::copy_file(dir.file("preview.png"), keep, std::filesystem::copy_options::overwrite_existing);
}

TEST_F(QtPrintingTest, PageFontsHonourHeightsAndWidths) {
    // A character height is the pixel size; a cell height counts ascent and descent.
    QFont em = ui::printFont({"Norasi", 0, -40});
    EXPECT_EQ(em.pixelSize(), 40);
    QFont cell = ui::printFont({"Norasi", 0, 40});
    QFontMetricsF m(cell);
    EXPECT_NEAR(m.ascent() + m.descent(), 40, 1.5);
    // A width is the average character width, met by stretching the face.
    ui::QtFontMeasure measure;
    int narrow = measure.width({"Norasi", 8, -40}, "0000000000");
    int wide = measure.width({"Norasi", 16, -40}, "0000000000");
    EXPECT_NEAR(static_cast<double>(wide) / narrow, 2.0, 0.1);
    // Faces of the other platform are replaced by a Thai face of similar style.
    EXPECT_EQ(ui::printFace("EucrosiaUPC"), "Norasi");
    EXPECT_EQ(ui::printFace("AngsanaUPC"), "Kinnari");
    EXPECT_EQ(ui::printFace("Garuda"), "Garuda");
}

TEST_F(QtPrintingTest, TheFontDialogOffersTheSlotAndStoresTheChoice) {
    testsupport::SiteContext site;
    ticket::QtFontDialog dialog(nullptr);
    int offeredPx = 0;
    onNextDialog([&](QWidget* w) {
        auto* d = qobject_cast<QFontDialog*>(w);
        ASSERT_NE(d, nullptr);
        QFont offered = d->currentFont();
        offeredPx = static_cast<int>(std::lround(offered.pointSizeF() * w->logicalDpiY() / 72.0));
        QFont f("Loma");
        f.setPixelSize(45);
        d->setCurrentFont(f);
        d->accept();
    });
    EXPECT_TRUE(ticket::FONTSEL(site.cx, 5, dialog));
    EXPECT_NEAR(offeredPx, 50, 1) << "the dialog rounds to whole points";
    EXPECT_EQ(site.cx.text("CFONT5"), "Loma");
    EXPECT_EQ(site.cx.text("CHEIGHT5"), "-45");
    EXPECT_EQ(site.cx.text("CWIDTH5"), "0");
}

}  // namespace

namespace {

// A ticket with no TICKET queue goes to the preview, on the default printer or the first
// one, and with no printer at all still without the dialog; a TICKET queue is used as
// asked.
TEST(TicketPrinting, NoTicketQueueMeansThePreviewNotTheDialog) {
    struct Case {
        QStringList installed;
        const char* defaultPrinter;
        const char* wanted;
        bool preview;  // as asked: CPRINTER says "straight"
        const char* printer;
        bool previewed;
    } cases[] = {
        {{"Office Laser", "TICKET"}, "Office Laser", "TICKET", false, "TICKET", false},
        {{"Office Laser", "TICKET"}, "Office Laser", "TICKET", true, "TICKET", true},
        {{"Office Laser", "Back Room"}, "Back Room", "TICKET", false, "Back Room", true},
        {{"Office Laser"}, "", "TICKETX", false, "Office Laser", true},
        {{}, "", "TICKET", false, "", true},
    };
    for (const Case& c : cases) {
        ports::PrintRequest r =
            ticket::TicketPrinting::resolve({"TICKET PRINTING", c.wanted, c.preview}, c.installed, c.defaultPrinter);
        EXPECT_EQ(r.printer, c.printer) << c.wanted << " " << c.installed.join(",").toStdString();
        EXPECT_EQ(r.preview, c.previewed) << c.wanted << " " << c.installed.join(",").toStdString();
        EXPECT_EQ(r.jobName, "TICKET PRINTING");
    }
}

TEST(TicketPrinting, WithNoPrinterAtAllThePreviewOpensWithoutAsking) {
    testsupport::qtApp();
    ports::RecordingUi ui;
    ui::QtPrinting qt(ui);
    qt.printerNames = [] { return QStringList{}; };
    int asked = 0, previews = 0;
    qt.choosePrinter = [&](QPrinter&) {
        ++asked;
        return false;
    };
    qt.showPreview = [&](QPrinter&, const std::function<void(QPrinter*)>&) { ++previews; };
    ticket::TicketPrinting printing(qt);
    ports::Canvas* c = printing.begin({"TICKET PRINTING", "TICKET", false});
    ASSERT_NE(c, nullptr);
    c->text(10, 10, "IN 12,340 Kg.");
    printing.end();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(previews, 1);
    // The operator's own choice stays for the other jobs.
    EXPECT_EQ(qt.begin({"REPORT", "REPORT", false}), nullptr);
    EXPECT_EQ(asked, 1);
}

}  // namespace

namespace {

// The ticket's preview by the keyboard, with the clerk who may print a ticket once: Esc
// closes it and nothing is counted; Ctrl+P, or Enter on PRINT, prints it (here into the
// file the clerk chose) and only that is the copy.
class PreviewCopyTest : public tickettest::TicketFixture {
protected:
    void SetUp() override {
        testsupport::qtApp();
        TicketFixture::SetUp();
        cx.setText("CPRINTER", "N");  // through the preview
        script("ticket1.txt", {"SAYR1 00100 00050 'IN '+WDATA->TICKET1"});
        script("ticket2.txt", {"SAYR1 00100 00050 'OUT '+WDATA->TICKET2"});
        qt.printerNames = [] { return QStringList{}; };
        qt.choosePrinter = [this](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(QString::fromStdString(out));
            return true;
        };
    }
    // Prints the ticket of the shown transaction, pressing `key` in the preview when one
    // opens; whether one did.
    ticket::TicketOutcome printWith(QKeyCombination key, bool* previewed) {
        *previewed = false;
        testsupport::onNextDialog([&](QWidget* w) {
            *previewed = qobject_cast<ui::PrintPreview*>(w) != nullptr;
            QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : w;
            QTest::keyClick(to, key.key(), key.keyboardModifiers());
            if (w->isVisible()) w->close();  // the key did nothing: do not hang
        });
        return ticket::PROPRN(cx, qt, weighing::TicketFormat::First);
    }
    std::string out = site.folder() + "ticket.pdf";
    ui::QtPrinting qt{site.ui};
};

TEST_F(PreviewCopyTest, OnlyAPrintFromThePreviewCountsACopy) {
    using ticket::TicketOutcome;
    addTransaction({});
    const struct {
        const char* what;
        QKeyCombination key;
        TicketOutcome outcome;
        int copies;  // PRINT1 after it
        bool file;   // the ticket was written
    } steps[] = {
        {"Esc", QKeyCombination(Qt::Key_Escape), TicketOutcome::Previewed, 0, false},
        {"Esc again", QKeyCombination(Qt::Key_Escape), TicketOutcome::Previewed, 0, false},
        {"Ctrl+P", Qt::ControlModifier | Qt::Key_P, TicketOutcome::Printed, 1, true},
    };
    for (const auto& s : steps) {
        bool previewed = false;
        EXPECT_EQ(printWith(s.key, &previewed), s.outcome) << s.what;
        EXPECT_TRUE(previewed) << s.what;
        EXPECT_EQ(number("PRINT1"), s.copies) << s.what;
        EXPECT_EQ(std::filesystem::exists(out), s.file) << s.what;
        EXPECT_EQ(site.ui.lastText(), "") << s.what << ": no message, only the beep of no TICKET printer";
    }
    EXPECT_EQ(pdfWords(out).at(0).text, "IN");
    // The copy is had: a further one is a re-print.
    EXPECT_EQ(ticket::PROPRN(cx, qt, weighing::TicketFormat::First), TicketOutcome::NoAuthority);
    EXPECT_EQ(site.ui.lastText(), "YOU HAVE NO AUTHORITY !");

    // Enter presses PRINT, the preview's default button.
    std::filesystem::remove(out);
    addTransaction({{"STAT", xbase::Value::text("2")}, {"TICKET2", xbase::Value::text("0000000077")}});
    bool previewed = false;
    EXPECT_EQ(printWith(QKeyCombination(Qt::Key_Return), &previewed), TicketOutcome::Printed);
    EXPECT_TRUE(previewed);
    EXPECT_EQ(number("PRINT2"), 1);
    EXPECT_EQ(pdfWords(out).at(1).text, "0000000077");
}

}  // namespace
