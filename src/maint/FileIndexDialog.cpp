/*
 * Builds the FILE INDEX dialog over a FileIndexSession: one check box per label, a sunken status
 * label, and START / CANCEL. Each box starts from lTrus and writes its state back into lTrus
 * whenever it is toggled. While the dialog lives, the session reports its progress through
 * statusChanged, which is pointed at the label. START disables the boxes, runs FGINDEX2, unhooks
 * the callback and closes the dialog with accept.
 */
#include "maint/FileIndexDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "maint/MaintTexts.h"
#include "ui/Text.h"

namespace maint {

FileIndexDialog::FileIndexDialog(FileIndexSession& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(ui::qtext(kIndexTitle));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    const std::vector<std::string> labels = session_.boxLabels();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* b = new QCheckBox(ui::qtext(labels[i]), this);
        // at() throws std::out_of_range if boxLabels() gives more labels than the nine boxes.
        b->setChecked(session_.lTrus.at(i));
        connect(b, &QCheckBox::toggled, this, [this, i](bool on) { session_.lTrus.at(i) = on; });
        layout->addWidget(b);
        boxes_.push_back(b);
    }
    status_ = new QLabel(ui::qtext(session_.cSay), this);
    status_->setFrameShape(QFrame::Panel);
    status_->setFrameShadow(QFrame::Sunken);
    status_->setMinimumWidth(320);
    layout->addWidget(status_);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    row->addStretch(1);
    auto* start = new QPushButton("START", this);
    auto* cancel = new QPushButton("CANCEL", this);
    for (QPushButton* b : {start, cancel}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        row->addWidget(b);
    }
    // The status line shows each table as it is processed.
    session_.statusChanged = [this] {
        status_->setText(ui::qtext(session_.cSay));
        status_->repaint();
        // FGINDEX2 runs on the GUI thread, so without this the label would not be drawn until the
        // run ends. User input is excluded, so the boxes and buttons cannot be clicked partway
        // through.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    connect(start, &QPushButton::clicked, this, &FileIndexDialog::START);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FileIndexDialog::START() {
    for (QCheckBox* b : boxes_) b->setEnabled(false);
    session_.FGINDEX2();
    // In runFileIndex the session outlives the dialog, so the callback, which captures this, is
    // cleared before the dialog closes.
    session_.statusChanged = nullptr;
    accept();
}

}  // namespace maint
