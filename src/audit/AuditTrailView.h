#pragma once
// The audit trail screen: the record list with TOP, BOTTOM, PRINT, BACKUP, DELETE, EXIT,
// the search field and SEARCH below it; the date range dialog and the file dialog of the
// backup. Every action goes to the AuditTrailSession.
#include <QDialog>
#include <QList>
#include <optional>

#include "audit/AuditTrail.h"
#include "ui/PrinterChoice.h"

class QLineEdit;
class QPushButton;

namespace ui {
class RecordListView;
}

namespace audit {

class AuditTrailDialog : public QDialog, private AuditQuestions {
    Q_OBJECT
public:
    // The session must be open.
    AuditTrailDialog(core::Context& cx, ports::Printing& printing, QWidget* parent = nullptr);
    ~AuditTrailDialog() override;
    bool opened() const { return session_.isOpen(); }

    AuditTrailSession& session() { return session_; }
    ui::RecordListView* list() const { return list_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* button(const QString& caption) const;

    // The file dialog, replaceable in tests.
    std::function<QString(const QString& title, const QString& folder, const QString& filter)> chooseFile;

private:
    std::optional<DateRange> dateRange(std::string_view title) override;
    std::string backupFile(std::string_view title, const std::string& folder, std::string_view filterName,
                           const std::string& pattern) override;
    // Runs an action of the session, then shows what it left (or closes when the table
    // could not be opened again).
    void act(const std::function<void()>& action);

    core::Context& cx_;
    AuditTrailSession session_;
    ui::RecordListView* list_ = nullptr;
    QLineEdit* search_ = nullptr;
    QList<QPushButton*> buttons_;
};

// AUDITLIST from the main window: the screen over `parent`, its report in the preview.
void runAuditTrail(core::Context& cx, QWidget* parent, const ui::PrinterChoices* choices);

}  // namespace audit
