#pragma once
// The print preview of a printed job: the pages as the printer will print them, one at a
// time (PgDn/PgUp, Ctrl+Home/End), drawn from the job's packed pages when shown so that a
// preview of thousands of pages costs the memory of the packed pages and one page.
// PRINT (Ctrl+P, or Enter: it is the default button) prints on the preview's printer, or
// asks for a printer or a file when the preview has none; PRINTER always asks (another
// printer, or a file); CLOSE (Esc) closes without printing. Whether anything was printed
// is what the job's copy counts on.
//
// A job may offer copies of itself from the preview (addExport: EXPORT PDF, EXPORT CSV,
// ...): each asks where to save with a file name made for the job (setFileName) in the
// folder last saved into, and saving a copy is not printing.
#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "ports/PackedPages.h"

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace ui {

// One page of packed pages, scaled to the widget.
class PageView final : public QWidget {
    Q_OBJECT
public:
    // `pages` laid out at `dpi`; a page without paper of its own is `fallback` dots large.
    PageView(const ports::PackedPages& pages, int dpi, QSize fallback, QWidget* parent = nullptr);
    int pageCount() const { return static_cast<int>(pages_.size()); }
    int page() const { return page_; }
    void setPage(int page);
    // Pixels of the screen per dot of the page.
    void setScale(double scale);
    double scale() const { return scale_; }
    // The page's size in dots.
    QSize pageSize(int page) const;
    QSize sizeHint() const override;

signals:
    void pageChanged(int page);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const ports::PackedPages& pages_;
    int dpi_;
    QSize fallback_;
    int page_ = 0;
    double scale_ = 0.25;
};

class PrintPreview final : public QDialog {
    Q_OBJECT
public:
    // `pages` laid out at `dpi`; `print` puts them on the printer it is given, false when
    // the printer refused them.
    PrintPreview(QPrinter& printer, const ports::PackedPages& pages, int dpi, std::function<bool(QPrinter&)> print,
                 QWidget* parent = nullptr);

    // True once the pages went to a printer or a file.
    bool printed() const { return printed_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* printerButton() const { return choose_; }
    PageView* view() const { return view_; }

    // The printer dialog; false when cancelled. Replaceable in tests.
    std::function<bool(QPrinter&)> choosePrinter;
    // The save dialog: its title, the path offered and the filter; "" when cancelled.
    // Replaceable in tests.
    std::function<QString(const QString& title, const QString& offered, const QString& filter)> chooseFile;

    // Prints on the preview's printer (asking first when it has none); PRINTER's action
    // when `ask`.
    void print(bool ask = false);

    // The name the copies are offered under, without its suffix ("WDAILY 01-01-2022").
    void setFileName(const QString& name) { fileName_ = name; }
    // A button `label` ("EXPORT CSV") that saves a copy as a `suffix` file ("csv"):
    // `write` writes it into the path chosen, false when it could not (it tells the
    // operator).
    QPushButton* addExport(const QString& label, const QString& suffix, std::function<bool(const QString&)> write);
    // EXPORT PDF: the pages as a PDF file; `failed` tells the operator when it could not
    // be written.
    QPushButton* addPdfExport(std::function<void(const QString& error)> failed);
    // Runs an export: asks where, saves; false when cancelled or not written.
    bool exportCopy(QPushButton* button);

    // The folder the last copy was saved into (the next save dialog opens there).
    static QString& lastFolder();

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Export {
        QPushButton* button;
        QString label, suffix;
        std::function<bool(const QString&)> write;
    };
    void showPage(int page);
    void zoom(double factor);
    void fit();

    QPrinter& printer_;
    const ports::PackedPages& pages_;
    std::function<bool(QPrinter&)> printPages_;
    QScrollArea* scroll_;
    PageView* view_;
    QLabel* pageLabel_;
    QPushButton* print_;
    QPushButton* choose_;
    std::vector<Export> exports_;
    QString fileName_;
    bool printed_ = false;
    bool fitted_ = false;  // the page fitted to the window as first shown
};

}  // namespace ui
