/*
 * Connects the main window's file-maintenance entries to their procedures. FILE INDEX closes every
 * work area and then runs the dialog over a fresh session. The backup, deletion and restore
 * entries run their procedure with ScreenDialogs, which answers the MaintDialogs questions with Qt
 * dialogs over the parent. The text editor picks a .txt file from the CDRV2 folder, loads it into
 * a TextEditSession and opens the edit window only when the load succeeds.
 */
#include "maint/MaintScreens.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <memory>

#include "maint/CodeTableCopy.h"
#include "maint/FileIndexDialog.h"
#include "maint/MaintTexts.h"
#include "maint/TextEditWindow.h"
#include "maint/WeighingBackup.h"
#include "ports/Paths.h"
#include "ui/DateRangeFields.h"
#include "ui/Text.h"

namespace maint {

namespace {

// The dialogs of the backup screens over a parent window.
class ScreenDialogs final : public MaintDialogs {
public:
    explicit ScreenDialogs(QWidget* parent) : parent_(parent) {}
    // Closes the progress note, if one was shown, before the unique_ptr deletes it.
    ~ScreenDialogs() override {
        if (note_) note_->close();
    }

    std::optional<DateRange> askDates(std::string_view title, std::int32_t today) override {
        ui::DateRangeDialog d(title, today, parent_);
        if (d.exec() != QDialog::Accepted) return std::nullopt;
        return d.range();
    }

    std::string askFile(const FileQuestion& q) override {
        const QString folder = QString::fromStdString(ports::resolvePath(q.folder));
        const QString filter = ui::qtext(q.filterName) + " (" + QString::fromStdString(q.pattern) + ")";
        const QString title = ui::qtext(q.title);
        // Qt's own file dialog is used rather than the platform's native one.
        const auto options = QFileDialog::DontUseNativeDialog;
        QString file;
        // For saving, the dialog starts on the pattern as a file name (e.g. folder/07032025.dbf)
        // and does not ask before overwriting; for opening, it starts in the folder.
        if (q.forSaving)
            file = QFileDialog::getSaveFileName(parent_, title, folder + "/" + QString::fromStdString(q.pattern),
                                                filter, nullptr, options | QFileDialog::DontConfirmOverwrite);
        else
            file = QFileDialog::getOpenFileName(parent_, title, folder, filter, nullptr, options);
        return file.toStdString();
    }

    void note(std::string_view title, std::string_view caption) override {
        // The note is created once and reused; later calls only change its title and caption.
        if (!note_) {
            note_ = std::make_unique<QDialog>(parent_);
            note_->setModal(false);
            label_ = new QLabel(note_.get());
            (new QVBoxLayout(note_.get()))->addWidget(label_);
            label_->setMinimumWidth(300);
            label_->setAlignment(Qt::AlignCenter);
            label_->setMargin(20);
        }
        note_->setWindowTitle(ui::qtext(title));
        label_->setText(ui::qtext(caption));
        note_->adjustSize();
        // Above the questions that may follow it, over the window's middle.
        if (parent_) note_->move(parent_->geometry().center() - note_->rect().center() - QPoint(0, 140));
        note_->show();
        note_->raise();
        // The caller keeps working on the GUI thread, so pending paint events are handled here to
        // let the note appear at once. User input is excluded in the meantime.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QWidget* parent_;
    std::unique_ptr<QDialog> note_;
    QLabel* label_ = nullptr;
};

}  // namespace

void runFileIndex(core::Context& cx, QWidget* parent) {
    // The tables are closed first so that the session can open each one exclusively.
    cx.areas().closeAll();
    FileIndexSession session(cx);
    FileIndexDialog dialog(session, parent);
    dialog.exec();
}

// A backup screen: its procedure with the dialogs over the window.
template <void (*Procedure)(core::Context&, MaintDialogs&)>
void withDialogs(core::Context& cx, QWidget* parent) {
    // One ScreenDialogs per run, so its note, if any, closes when the procedure returns.
    ScreenDialogs dialogs(parent);
    Procedure(cx, dialogs);
}

void runWeighingBackup(core::Context& cx, QWidget* parent) { withDialogs<FGBACKUP>(cx, parent); }
void runFileDelete(core::Context& cx, QWidget* parent) { withDialogs<FGDELETE>(cx, parent); }
void runWeighingRestore(core::Context& cx, QWidget* parent) { withDialogs<FGRESTORE>(cx, parent); }
void runTableBackup(core::Context& cx, QWidget* parent) { withDialogs<FCBACKUP>(cx, parent); }
void runTableRestore(core::Context& cx, QWidget* parent) { withDialogs<FCRESTORE>(cx, parent); }

void runTextEdit(core::Context& cx, QWidget* parent) {
    const QString folder = QString::fromStdString(ports::resolvePath(cx.text("CDRV2")));
    const QString file =
        QFileDialog::getOpenFileName(parent, ui::qtext(kEditorTitle), folder, ui::qtext(kEditorFilter) + " (*.txt)",
                                     nullptr, QFileDialog::DontUseNativeDialog);
    // An empty name means the operator cancelled, and nothing is loaded.
    if (file.isEmpty()) return;
    TextEditSession session(cx);
    // Any refusal (unreadable, too large, not CP874 text) is shown as a stop message, and the
    // editor does not open.
    if (session.load(file.toStdString()) != TextEditSession::Load::Ok) {
        cx.ui.message(kEditorTitle, session.refusal(), ports::MsgKind::Stop);
        return;
    }
    TextEditWindow window(session, parent);
    window.exec();
}

}  // namespace maint
