// The program's print preview over packed pages, offscreen: one page shown at a time and
// paged by the keys, printing only from PRINT, and copies saved from it under the name
// the job gives, in the folder saved into last.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest/QTest>
#include <filesystem>

#include "PdfCheck.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "ui/PrintPreview.h"

namespace {

using testsupport::TempDir;

// Three pages, each with its number as its only text.
ports::PackedPages threePages() {
    // A 200 by 200 canvas with one font for every page; each word is drawn at the same point, so
    // the pages differ only in their text.
    ports::PackedCanvas c(200, 200);
    c.setFont({"DejaVu Sans", 0, 60});
    for (const char* text : {"ONE", "TWO", "THREE"}) {
        // "ONE" has 'N' as its second letter and "TWO" and "THREE" do not, so only the first word
        // skips newPage() and the loop yields exactly three pages.
        if (text[1] != 'N') c.newPage();
        c.text(100, 100, text, ports::Align::Left);
    }
    return c.take();
}

class PrintPreviewTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the Qt application exists before the QPrinter
    // below is constructed.
    QApplication& app = testsupport::qtApp();  // before the printer
    ports::PackedPages pages = threePages();
    QPrinter printer;
    // Counts calls of the print callback; it is shared by every preview a test makes, so it adds
    // up across them.
    int printedOn = 0;
    // Builds and shows a preview whose print callback counts the call and returns printerAccepts,
    // so a test can make the printer accept or refuse the pages.
    std::unique_ptr<ui::PrintPreview> preview(bool printerAccepts = true) {
        // The printer writes to a PDF file in the test's temporary folder.
        printer.setOutputFileName(QString::fromStdString(dir.file("printer.pdf")));
        auto p = std::make_unique<ui::PrintPreview>(printer, pages, 200, [this, printerAccepts](QPrinter&) {
            ++printedOn;
            return printerAccepts;
        });
        // Every printer choice is accepted, so printing goes straight on to the print callback.
        p->choosePrinter = [](QPrinter&) { return true; };
        p->show();
        // Made the active window so that the key clicks below are handled as in the focused
        // window.
        QApplication::setActiveWindow(p.get());
        return p;
    }
    // Returns the first child label whose text starts with "PAGE", or an empty string when there
    // is none, which then fails every comparison.
    QString label(ui::PrintPreview& p) {
        for (QLabel* l : p.findChildren<QLabel*>())
            if (l->text().startsWith("PAGE")) return l->text();
        return {};
    }
    TempDir dir;
};

TEST_F(PrintPreviewTest, TheKeysPageThroughThePages) {
    auto p = preview();
    ASSERT_EQ(p->view()->pageCount(), 3);
    // A key and the zero-based page expected after it.
    struct Step {
        QKeyCombination key;
        int page;
    } steps[] = {
        {QKeyCombination(Qt::Key_PageDown), 1}, {QKeyCombination(Qt::Key_PageDown), 2},
        {QKeyCombination(Qt::Key_PageDown), 2}, {QKeyCombination(Qt::CTRL | Qt::Key_Home), 0},
        {QKeyCombination(Qt::Key_PageUp), 0},   {QKeyCombination(Qt::CTRL | Qt::Key_End), 2},
        {QKeyCombination(Qt::Key_PageUp), 1},
    };
    // Grabbed on the first page; the steps end on page index 1, so the final grab must differ.
    const QImage first = p->view()->grab().toImage();
    for (const Step& s : steps) {
        // PageDown goes 0 to 1 to 2 and stops at the last page; PageUp stops at 0; Ctrl+Home and
        // Ctrl+End jump to the ends.
        QTest::keyClick(p.get(), s.key.key(), s.key.keyboardModifiers());
        EXPECT_EQ(p->view()->page(), s.page);
        // The label counts from one: page index 1 shows "PAGE 2 / 3".
        EXPECT_EQ(label(*p), QString("PAGE %1 / 3").arg(s.page + 1));
    }
    EXPECT_NE(p->view()->grab().toImage(), first) << "the second page is drawn, not the first";
    EXPECT_EQ(printedOn, 0) << "paging prints nothing";
    EXPECT_FALSE(p->printed());
}

// A report's preview gets its export buttons before it is shown: the page must still fill
// the window's height once it is, not the size the window had while it was being made.
TEST_F(PrintPreviewTest, TheWholePageFillsTheWindowWhenShown) {
    printer.setOutputFileName(QString::fromStdString(dir.file("printer.pdf")));
    ui::PrintPreview p(printer, pages, 200, [](QPrinter&) { return true; });
    p.addExport("EXPORT CSV", "csv", [](const QString&) { return true; });
    p.show();
    // Lets the layout and resizing that follow show() run before anything is measured.
    QApplication::processEvents();
    // The visible height of the scroll area is the room the page has to fill.
    const int room = p.findChild<QScrollArea*>()->viewport()->height();
    EXPECT_GT(p.view()->height(), room * 3 / 4) << "room " << room;
    EXPECT_LE(p.view()->height(), room);
}

TEST_F(PrintPreviewTest, OnlyAPrintThatWentThroughCounts) {
    {
        // The inner block destroys this refused preview before the accepted one is made.
        auto p = preview(false);  // the printer refuses the pages
        QTest::keyClick(p.get(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(printedOn, 1);
        EXPECT_FALSE(p->printed());
        EXPECT_TRUE(p->isVisible()) << "the preview stays for another try";
    }
    auto p = preview();
    QTest::keyClick(p.get(), Qt::Key_P, Qt::ControlModifier);
    // Two, not one, because the refused print in the block above was counted too.
    EXPECT_EQ(printedOn, 2);
    EXPECT_TRUE(p->printed());
    EXPECT_FALSE(p->isVisible());
}

TEST_F(PrintPreviewTest, ACopyIsOfferedUnderTheJobsNameInTheLastFolder) {
    auto p = preview();
    p->setFileName("WDAILY_2024-03-01_2024-03-31");
    std::vector<QString> written;
    // addExport returns the button it adds; its callback gets the chosen path and reports success.
    QPushButton* csv = p->addExport("EXPORT CSV", "csv", [&](const QString& path) {
        written.push_back(path);
        return true;
    });
    // The callback is only for a PDF that could not be written, so any call fails the test.
    QPushButton* pdf = p->addPdfExport([](const QString&) { ADD_FAILURE() << "the PDF could not be written"; });
    EXPECT_EQ(csv->text(), "EXPORT CSV");
    EXPECT_EQ(pdf->text(), "EXPORT PDF");
    QString offered;
    QString answer;
    // Replaces the file dialog: records the path offered as its second argument and returns
    // whatever answer holds.
    p->chooseFile = [&](const QString&, const QString& path, const QString&) {
        offered = path;
        return answer;
    };
    ui::PrintPreview::lastFolder() = QString::fromStdString(dir.path());
    // An empty answer is a cancel: exportCopy returns false and the CSV callback is never called.
    answer = "";  // cancelled
    EXPECT_FALSE(p->exportCopy(csv));
    // The offered path is the last folder, the job's file name and the button's suffix.
    EXPECT_EQ(offered, QString::fromStdString(dir.file("WDAILY_2024-03-01_2024-03-31.csv")));
    EXPECT_TRUE(written.empty());

    std::filesystem::create_directory(dir.file("month"));
    // No suffix is typed, so ".csv" is expected to be appended before the callback gets the path.
    answer = QString::fromStdString(dir.file("month/march"));  // the suffix is added
    EXPECT_TRUE(p->exportCopy(csv));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], QString::fromStdString(dir.file("month/march.csv")));

    answer = QString::fromStdString(dir.file("month/march.pdf"));
    pdf->click();
    // After saving into "month", the PDF is offered there, under the job's name rather than the
    // "march" just typed.
    EXPECT_EQ(offered, QString::fromStdString(dir.file("month/WDAILY_2024-03-01_2024-03-31.pdf")))
        << "the folder saved into last";
    std::vector<std::string> words;
    // Reads the saved PDF back; its words must be the three pages' words in page order.
    for (const auto& w : testsupport::pdfWords(dir.file("month/march.pdf"))) words.push_back(w.text);
    EXPECT_EQ(words, (std::vector<std::string>{"ONE", "TWO", "THREE"}));
    EXPECT_EQ(printedOn, 0) << "a copy is not a print";
    EXPECT_FALSE(p->printed());
}

}  // namespace
