#pragma once
// The FILE INDEX dialog: the nine check boxes, the status line and START / CANCEL, over
// a FileIndexSession.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <vector>

#include "maint/FileIndex.h"

namespace maint {

class FileIndexDialog : public QDialog {
public:
    FileIndexDialog(FileIndexSession& session, QWidget* parent);
    QCheckBox* box(int i) const { return boxes_.at(static_cast<std::size_t>(i)); }
    QLabel* status() const { return status_; }

    // START: the rows with the boxes as they are, then the dialog closes.
    void START();

private:
    FileIndexSession& session_;
    std::vector<QCheckBox*> boxes_;
    QLabel* status_;
};

}  // namespace maint
