/*
 * Presents only the RecordList's visible rows and its columns to Qt views and never reads the
 * table. data() and headerData() read the list live. reload() is how views learn that a refresh
 * changed the rows.
 */
#include "ui/RecordListModel.h"

#include <QBrush>

#include "ui/Colours.h"
#include "ui/Text.h"

namespace ui {

namespace {

Qt::Alignment alignmentOf(Align a) {
    switch (a) {
        case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
        case Align::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
        case Align::Left: break;
    }
    // Align::Left, and any value the switch does not name, give left alignment.
    return Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

RecordListModel::RecordListModel(RecordList& window, QObject* parent) : QAbstractTableModel(parent), window_(window) {}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(window_.visible().size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(window_.columns().size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    // The bounds are checked against the list's current rows, so an index that outlived a refresh
    // yields nothing.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
    const ListRow& row = window_.visible()[static_cast<std::size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole: return qtext(row.cells[static_cast<std::size_t>(index.column())]);
        // The colour depends only on the record's deleted flag.
        case Qt::ForegroundRole: return QBrush(colourOf(SELCOLOR(row.deleted)));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignmentOf(window_.columns()[static_cast<std::size_t>(index.column())].align));
        default: return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    const ListColumn& c = window_.columns()[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole) return qtext(c.heading);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(alignmentOf(c.align));
    return {};
}

void RecordListModel::reload() {
    // The list has already changed when this runs; the empty reset makes views drop what they hold
    // and ask again.
    beginResetModel();
    endResetModel();
}

}  // namespace ui
