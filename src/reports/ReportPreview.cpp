/*
 * Shows the report's pages in a nearly full-screen preview and, when a CSV copy is given, adds an
 * EXPORT CSV action that writes that copy whole to a file the operator picks through chooseFile.
 */
#include "reports/ReportPreview.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPrinter>
#include <QScreen>
#include <QToolBar>

#include "ports/WholeFile.h"
#include "reports/Messages.h"

namespace reports {

ReportPreview::ReportPreview(QPrinter* printer, const std::string* csv, ports::Ui& ui, QWidget* parent)
    : QPrintPreviewDialog(printer, parent), csv_(csv), ui_(ui) {
    setWindowTitle(printer->docName());
    // Nearly the whole screen, placed by hand: a display may have no window manager to
    // maximise it.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect g = screen->availableGeometry();
        // Insets the available area by a twentieth on each side: 1920x1080 at 0,0 becomes 1728x972
        // at 96,54.
        setGeometry(g.adjusted(g.width() / 20, g.height() / 20, -g.width() / 20, -g.height() / 20));
    }
    chooseFile = [this] {
        QString path = QFileDialog::getSaveFileName(this, "EXPORT CSV", suggestedName, "CSV (*.csv)");
        // A name typed without the suffix gets it: "daily" becomes "daily.csv", while "DAILY.CSV"
        // is kept as it is.
        if (!path.isEmpty() && !path.endsWith(".csv", Qt::CaseInsensitive)) path += ".csv";
        return path;
    };
    // Without a copy the preview gets no export action and export_ stays nullptr.
    if (!csv_) return;
    QToolBar* bar = findChild<QToolBar*>();
    export_ = new QAction("EXPORT CSV", this);
    export_->setToolTip("Save the report as a CSV file for spreadsheets");
    connect(export_, &QAction::triggered, this, [this] { exportCsv(); });
    if (bar) {
        bar->addSeparator();
        bar->addAction(export_);
    } else {
        addAction(export_);
    }
}

bool ReportPreview::exportCsv() {
    if (!csv_) return false;
    const QString path = chooseFile ? chooseFile() : QString();
    if (path.isEmpty()) return false;
    // A cancelled file dialog has already returned false without a message; only a failed write
    // tells the operator.
    if (ports::writeWhole(QFile::encodeName(path).toStdString(), *csv_)) return true;
    ui_.message(kReportTitle, kCsvNotWritten, ports::MsgKind::Info);
    return false;
}

}  // namespace reports
