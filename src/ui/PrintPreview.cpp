/*
 * Shows packed pages one at a time and lets the operator print them or save copies. PageView
 * replays only the current page, each time it paints, through a PainterCanvas onto a painter
 * scaled from page dots to screen pixels, and resizes itself inside the scroll area. PrintPreview
 * wraps the view with buttons and shortcuts, fits the page to the window height before and once
 * after it is first shown, and hands printing to the supplied function. Export buttons are
 * inserted into the button row and looked up by button when clicked.
 */
#include "ui/PrintPreview.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/PageOutput.h"
#include "ui/PainterCanvas.h"

namespace ui {

PageView::PageView(const ports::PackedPages& pages, int dpi, QSize fallback, QWidget* parent)
    : QWidget(parent), pages_(pages), dpi_(dpi), fallback_(fallback) {
    // paintEvent fills its whole rectangle white before drawing, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize PageView::pageSize(int page) const {
    // A page out of range, or one whose paper size is not positive, gets the fallback size.
    if (page < 0 || page >= pageCount()) return fallback_;
    const size_t i = static_cast<size_t>(page);
    const int w = pages_.widthTenthsMm(i), l = pages_.lengthTenthsMm(i);
    if (w <= 0 || l <= 0) return fallback_;
    // Tenths of a millimetre to dots: 2100 at 200 dpi gives 2100 * 200 / 254 + 0.5 = 1654.
    return QSize(static_cast<int>(w * dpi_ / 254.0 + 0.5), static_cast<int>(l * dpi_ / 254.0 + 0.5));
}

QSize PageView::sizeHint() const {
    const QSize s = pageSize(page_);
    return QSize(static_cast<int>(s.width() * scale_ + 0.5), static_cast<int>(s.height() * scale_ + 0.5));
}

void PageView::setPage(int page) {
    // With no pages at all this clamps to 0; an unchanged page returns before pageChanged is
    // emitted.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    if (page == page_) return;
    page_ = page;
    // The scroll area does not size the widget, so the view resizes itself to the new page's
    // scaled size.
    resize(sizeHint());
    update();
    emit pageChanged(page_);
}

void PageView::setScale(double scale) {
    // Zooming stops at 0.02 and 4.0 screen pixels per dot.
    scale_ = std::clamp(scale, 0.02, 4.0);
    resize(sizeHint());
    update();
}

void PageView::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    painter.fillRect(e->rect(), Qt::white);
    // With no pages only the white background is drawn.
    if (page_ >= pageCount()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The scale is set before the canvas is made, so the page is drawn in its own dots and shown
    // in screen pixels.
    painter.scale(scale_, scale_);
    PainterCanvas canvas(painter, dpi_, dpi_);
    ports::replay(pages_.page(static_cast<size_t>(page_)), canvas);
}

QString& PrintPreview::lastFolder() {
    // A function-local static, shared by every preview in the process, starting at the home
    // folder.
    static QString folder = QDir::homePath();
    return folder;
}

PrintPreview::PrintPreview(QPrinter& printer, const ports::PackedPages& pages, int dpi,
                           std::function<bool(QPrinter&)> print, QWidget* parent)
    : QDialog(parent), printer_(printer), pages_(pages), printPages_(std::move(print)) {
    // The title also names exported copies when no file name is set, and titles the PDF.
    setWindowTitle(printer.docName());
    choosePrinter = [this](QPrinter& p) {
        QPrintDialog d(&p, this);
        return d.exec() == QDialog::Accepted;
    };
    chooseFile = [this](const QString& title, const QString& offered, const QString& filter) {
        return QFileDialog::getSaveFileName(this, title, offered, filter);
    };
    // A page without paper of its own is the printer's printable area.
    const QRect area = printer.pageLayout().paintRectPixels(dpi);
    scroll_ = new QScrollArea(this);
    scroll_->setFocusPolicy(Qt::NoFocus);  // the keys stay with the buttons
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // With no printable area the page is 8.27 by 11.69 inches: at 200 dpi that is 1654 by 2338
    // dots.
    view_ = new PageView(pages, dpi, area.size().isEmpty() ? QSize(dpi * 827 / 100, dpi * 1169 / 100) : area.size());
    scroll_->setWidget(view_);
    pageLabel_ = new QLabel(this);
    connect(view_, &PageView::pageChanged, this, [this](int page) { showPage(page); });

    const QString where = !printer.printerName().isEmpty()      ? printer.printerName()
                          : !printer.outputFileName().isEmpty() ? printer.outputFileName()
                                                                : QString("A PRINTER OR A FILE");
    print_ = new QPushButton("PRINT", this);
    print_->setToolTip("PRINT ON " + where + "  [Ctrl+P, Enter]");
    // PRINT is the only default button, so Enter prints; the other buttons are not auto-default
    // and Enter does not fall to them.
    print_->setDefault(true);
    choose_ = new QPushButton("PRINTER...", this);
    choose_->setToolTip("PRINT ON ANOTHER PRINTER OR INTO A FILE");
    choose_->setAutoDefault(false);
    auto* zoomIn = new QPushButton("+", this);
    auto* zoomOut = new QPushButton("-", this);
    auto* close = new QPushButton("CLOSE", this);
    close->setToolTip("CLOSE WITHOUT PRINTING  [Esc]");
    for (QPushButton* b : {zoomIn, zoomOut, close}) b->setAutoDefault(false);
    zoomIn->setToolTip("ZOOM IN  [Ctrl++]");
    zoomOut->setToolTip("ZOOM OUT  [Ctrl+-]");

    connect(print_, &QPushButton::clicked, this, [this] { this->print(false); });
    connect(choose_, &QPushButton::clicked, this, [this] { this->print(true); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { zoom(1.25); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { zoom(0.8); });
    // Closing rejects, and printed_ stays false.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto key = [this](QKeySequence keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { this->print(false); });
    key(QKeySequence::ZoomIn, [this] { zoom(1.25); });
    key(QKeySequence::ZoomOut, [this] { zoom(0.8); });
    // setPage clamps, so PgDn on the last page and Ctrl+End with no pages do nothing harmful.
    key(QKeySequence(Qt::Key_PageDown), [this] { view_->setPage(view_->page() + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { view_->setPage(view_->page() - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { view_->setPage(0); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { view_->setPage(view_->pageCount() - 1); });

    // addExport relies on this row being the layout's second item, with PRINT and PRINTER at
    // indexes 0 and 1 ahead of the stretch.
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addWidget(choose_);
    buttons->addStretch();
    buttons->addWidget(pageLabel_);
    buttons->addWidget(zoomOut);
    buttons->addWidget(zoomIn);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll_, 1);
    layout->addLayout(buttons);
    print_->setFocus();
    showPage(0);

    // Nearly the whole screen, placed by hand: a display may have no window manager to
    // maximise it.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        setGeometry(g.adjusted(g.width() / 20, g.height() / 20, -g.width() / 20, -g.height() / 20));
    }
    // Fitted now with a provisional viewport height; showEvent fits again once the real size is
    // known.
    fit();
}

// The window's size is settled only once it is laid out and shown (a report adds its
// export buttons after it is made): the page is fitted again then, once.
void PrintPreview::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (fitted_) return;
    fitted_ = true;
    // Activating the layout first makes the viewport's height current before fit reads it.
    if (layout()) layout()->activate();
    fit();
}

// The whole page in the window's height.
void PrintPreview::fit() {
    const QSize page = view_->pageSize(view_->page());
    // Example: a viewport 900 high and a page 2338 dots high give room 892 and a scale of about
    // 0.38; room is never below 100.
    const int room = std::max(100, scroll_->viewport()->height() - 8);
    if (page.height() > 0) view_->setScale(static_cast<double>(room) / page.height());
}

// 1.25 and 0.8 undo each other, so zooming in then out returns to the same scale unless a limit
// was hit.
void PrintPreview::zoom(double factor) { view_->setScale(view_->scale() * factor); }

void PrintPreview::showPage(int page) {
    // The count shown is at least 1, so a preview without pages reads "PAGE 1 / 1".
    pageLabel_->setText(QString("PAGE %1 / %2").arg(page + 1).arg(std::max(1, view_->pageCount())));
    scroll_->verticalScrollBar()->setValue(0);
}

void PrintPreview::print(bool ask) {
    // Without a printer of its own (none installed) nor a file chosen, the operator says
    // where the pages go.
    const bool hasPrinter = printer_.outputFormat() == QPrinter::NativeFormat ? !printer_.printerName().isEmpty()
                                                                              : !printer_.outputFileName().isEmpty();
    // Cancelling the printer dialog leaves the preview open with nothing printed.
    if ((ask || !hasPrinter) && !choosePrinter(printer_)) return;
    // When printing fails the preview stays open and printed_ stays false.
    if (!printPages_(printer_)) return;
    printed_ = true;
    accept();
}

QPushButton* PrintPreview::addExport(const QString& label, const QString& suffix,
                                     std::function<bool(const QString&)> write) {
    auto* b = new QPushButton(label, this);
    b->setAutoDefault(false);
    b->setToolTip("SAVE A " + suffix.toUpper() + " COPY");
    exports_.push_back({b, label, suffix, std::move(write)});
    // The first export goes to index 2, right after PRINTER, and each later one follows the
    // previous, all ahead of the stretch.
    if (auto* row = qobject_cast<QHBoxLayout*>(layout()->itemAt(1)->layout()))
        row->insertWidget(2 + static_cast<int>(exports_.size()) - 1, b);
    // The click finds its export by the button pointer, so the lambda keeps no index.
    connect(b, &QPushButton::clicked, this, [this, b] { exportCopy(b); });
    return b;
}

QPushButton* PrintPreview::addPdfExport(std::function<void(const QString&)> failed) {
    return addExport("EXPORT PDF", "pdf", [this, failed](const QString& path) {
        QString error;
        if (writePdf(path, windowTitle(), pages_, &error)) return true;
        if (failed) failed(error);
        return false;
    });
}

bool PrintPreview::exportCopy(QPushButton* button) {
    // A button not added through addExport does nothing and returns false.
    auto it = std::find_if(exports_.begin(), exports_.end(), [&](const Export& e) { return e.button == button; });
    if (it == exports_.end()) return false;
    // Offered as the set file name, else the trimmed title, plus the suffix, in the last folder
    // used.
    const QString name = (fileName_.isEmpty() ? windowTitle().trimmed() : fileName_) + "." + it->suffix;
    QString path =
        chooseFile(it->label, QDir(lastFolder()).filePath(name), it->suffix.toUpper() + " (*." + it->suffix + ")");
    if (path.isEmpty()) return false;
    // The suffix is compared ignoring case, so a path ending ".PDF" is not given ".pdf" too.
    if (!path.endsWith("." + it->suffix, Qt::CaseInsensitive)) path += "." + it->suffix;
    // The folder is remembered even when the write that follows fails.
    lastFolder() = QFileInfo(path).absolutePath();
    return it->write(path);
}

}  // namespace ui
