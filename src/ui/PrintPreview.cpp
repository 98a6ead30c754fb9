#include "ui/PrintPreview.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace ui {

PrintPreview::PrintPreview(QPrinter& printer, std::function<void(QPrinter*)> draw, QWidget* parent)
    : QDialog(parent), printer_(printer), draw_(std::move(draw)) {
    setWindowTitle(printer.docName());
    choosePrinter = [this](QPrinter& p) {
        QPrintDialog d(&p, this);
        return d.exec() == QDialog::Accepted;
    };
    preview_ = new QPrintPreviewWidget(&printer_, this);
    preview_->setFocusPolicy(Qt::NoFocus);  // the keys stay with the buttons
    connect(preview_, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { draw_(p); });

    const QString where = !printer.printerName().isEmpty()      ? printer.printerName()
                          : !printer.outputFileName().isEmpty() ? printer.outputFileName()
                                                                : QString("A PRINTER OR A FILE");
    print_ = new QPushButton("PRINT", this);
    print_->setToolTip("PRINT ON " + where + "  [Ctrl+P, Enter]");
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

    connect(print_, &QPushButton::clicked, this, [this] { print(false); });
    connect(choose_, &QPushButton::clicked, this, [this] { print(true); });
    connect(zoomIn, &QPushButton::clicked, preview_, [this] { preview_->zoomIn(); });
    connect(zoomOut, &QPushButton::clicked, preview_, [this] { preview_->zoomOut(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* printKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(printKey, &QShortcut::activated, this, [this] { print(false); });
    connect(new QShortcut(QKeySequence::ZoomIn, this), &QShortcut::activated, preview_, [this] { preview_->zoomIn(); });
    connect(new QShortcut(QKeySequence::ZoomOut, this), &QShortcut::activated, preview_,
            [this] { preview_->zoomOut(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addWidget(choose_);
    buttons->addStretch();
    buttons->addWidget(zoomOut);
    buttons->addWidget(zoomIn);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(preview_, 1);
    layout->addLayout(buttons);
    print_->setFocus();

    // Nearly the whole screen, placed by hand: a display may have no window manager to
    // maximise it.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        setGeometry(g.adjusted(g.width() / 20, g.height() / 20, -g.width() / 20, -g.height() / 20));
    }
}

void PrintPreview::print(bool ask) {
    // Without a printer of its own (none installed) nor a file chosen, the operator says
    // where the pages go.
    const bool hasPrinter = printer_.outputFormat() == QPrinter::NativeFormat ? !printer_.printerName().isEmpty()
                                                                              : !printer_.outputFileName().isEmpty();
    if ((ask || !hasPrinter) && !choosePrinter(printer_)) return;
    draw_(&printer_);
    printed_ = true;
    accept();
}

}  // namespace ui
