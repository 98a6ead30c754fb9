#pragma once
// The rows of a RecordList as a Qt table model: only the lines the list shows, never
// the table. Text of a deleted record in red, others in black (SELCOLOR); headings and
// alignments from the list's columns.
#include <QAbstractTableModel>

#include "ui/RecordList.h"

namespace ui {

class RecordListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordListModel(RecordList& window, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The window's rows changed: the view draws them again.
    void reload();

private:
    RecordList& window_;
};

}  // namespace ui
