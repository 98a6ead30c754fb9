/*
 * Shows a window of rows around the table's current record without a model. refill steps back up
 * to anchor_ records, then forward to fill the view. It keeps each row's record number, paints the
 * rows, and puts the table back on its current record. move, goTop and goBottom shift the table
 * and anchor_, then refill; a click jumps to a shown record number. The 20-pixel row height set
 * here must match the one in visibleRows.
 */
#include "weighing/RecordBrowse.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "ui/Colours.h"

namespace weighing {

RecordBrowse::RecordBrowse(store::Table& table, std::vector<Column> columns,
                           std::function<bool(store::Table&)> inScope, QWidget* parent)
    : QTableWidget(parent), table_(table), columns_(std::move(columns)), scope_(std::move(inScope)) {
    setColumnCount(static_cast<int>(columns_.size()));
    QStringList headings;
    for (const Column& c : columns_) headings << c.heading;
    setHorizontalHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(columns_.size()); ++i) setColumnWidth(i, columns_[static_cast<std::size_t>(i)].width);
    horizontalHeader()->setStyleSheet("QHeaderView::section { background: rgb(255,0,0); color: white; }");
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setVisible(false);
    // Must equal the divisor in visibleRows, or the painted rows and the row count disagree.
    verticalHeader()->setDefaultSectionSize(20);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::StrongFocus);
    setShowGrid(true);
    // The columns have the widths of the original lists; a slightly smaller face fits them.
    QFont f = font();
    f.setPixelSize(11);
    setFont(f);
}

// End of file is never in scope; with no scope function, every record is.
bool RecordBrowse::inScope() { return !table_.eof() && (!scope_ || scope_(table_)); }

bool RecordBrowse::hasCurrent() { return inScope(); }

int RecordBrowse::visibleRows() const {
    int h = viewport()->height();
    // At least one row, even before the layout gives the viewport a height; a 205-pixel viewport
    // gives 10 rows.
    return std::max(1, h / 20);
}

void RecordBrowse::refill() {
    const int rows = visibleRows();
    recnos_.clear();
    if (!inScope()) {
        setRowCount(0);
        return;
    }
    const std::uint32_t current = table_.recno();
    // Keeps the current row inside the view, for example after the view shrinks.
    anchor_ = std::clamp(anchor_, 0, rows - 1);
    // Back from the current record to the first row shown.
    int back = 0;
    while (back < anchor_) {
        table_.skip(-1);
        if (table_.bof()) break;  // stayed on the first record
        if (!inScope()) {
            // Stepped onto a record outside the scope, so it steps forward again to the first
            // record in scope.
            table_.skip(1);
            break;
        }
        ++back;
    }
    // The row the current record really lands on: with anchor_ 5 but only 2 earlier records, it
    // becomes 2.
    anchor_ = back;
    for (int i = 0; i < rows && inScope(); ++i) {
        recnos_.push_back(table_.recno());
        table_.skip(1);
    }
    // Near the end of the list, earlier records fill the rows left over.
    if (static_cast<int>(recnos_.size()) < rows) {
        // recnos_ is not empty here, since the current record was in scope and was pushed first.
        table_.goTo(recnos_.front());
        while (static_cast<int>(recnos_.size()) < rows) {
            table_.skip(-1);
            if (table_.bof() || !inScope()) break;
            recnos_.insert(recnos_.begin(), table_.recno());
            ++anchor_;
        }
    }
    setRowCount(static_cast<int>(recnos_.size()));
    for (int r = 0; r < static_cast<int>(recnos_.size()); ++r) {
        table_.goTo(recnos_[static_cast<std::size_t>(r)]);
        const bool deleted = table_.deleted();
        for (int c = 0; c < static_cast<int>(columns_.size()); ++c) {
            const Column& col = columns_[static_cast<std::size_t>(c)];
            auto* item = new QTableWidgetItem(col.text(table_));
            item->setTextAlignment(col.align);
            item->setForeground(ui::colourOf(ui::SELCOLOR(deleted)));
            if (r == anchor_) item->setBackground(QColor(0, 255, 0));
            setItem(r, c, item);
        }
    }
    // Painting moved the table, so the current record is restored.
    table_.goTo(current);
}

void RecordBrowse::move(int rows) {
    if (!inScope()) return;
    int moved = 0;
    // The last record still in scope, returned to when a step runs off either end or out of the
    // scope.
    std::uint32_t last = table_.recno();
    const int step = rows > 0 ? 1 : -1;
    while (moved != rows) {
        table_.skip(step);
        if (table_.eof() || table_.bof() || !inScope()) {
            table_.goTo(last);
            break;
        }
        last = table_.recno();
        moved += step;
    }
    // refill clamps anchor_, so with 10 rows and anchor_ 9, move(1) gives 10, clamped to 9, and
    // the list scrolls.
    anchor_ += moved;
    refill();
}

void RecordBrowse::goTop() {
    // The first record of the scope: step back until it ends.
    if (!inScope()) return;
    // A count this large walks to the scope's first record, because move stops at the boundary;
    // anchor_ 0 then puts that record on the top row.
    move(-1000000);
    anchor_ = 0;
    refill();
}

void RecordBrowse::goBottom() {
    if (!inScope()) return;
    move(1000000);
    // The last record goes on the bottom row, and refill fills the rows above it from earlier
    // records.
    anchor_ = visibleRows() - 1;
    refill();
}

void RecordBrowse::keyPressEvent(QKeyEvent* e) {
    const int page = visibleRows();
    switch (e->key()) {
        case Qt::Key_Up: move(-1); break;
        case Qt::Key_Down: move(1); break;
        case Qt::Key_PageUp: move(-page); break;
        case Qt::Key_PageDown: move(page); break;
        case Qt::Key_Home: goTop(); break;
        case Qt::Key_End: goBottom(); break;
        case Qt::Key_Return:
        case Qt::Key_Enter: emit activated(); break;
        // Returns here so that keys handled above never reach the base class.
        default: QTableWidget::keyPressEvent(e); return;
    }
}

// Each wheel notch up moves three records back; down moves three forward.
void RecordBrowse::wheelEvent(QWheelEvent* e) { move(e->angleDelta().y() > 0 ? -3 : 3); }

void RecordBrowse::mousePressEvent(QMouseEvent* e) {
    setFocus();
    int row = rowAt(e->position().toPoint().y());
    // A click below the last filled row changes nothing.
    if (row >= 0 && row < static_cast<int>(recnos_.size())) {
        table_.goTo(recnos_[static_cast<std::size_t>(row)]);
        anchor_ = row;
        refill();
    }
}

void RecordBrowse::mouseDoubleClickEvent(QMouseEvent* e) {
    // Positions on the clicked row first, so activated() acts on that record.
    mousePressEvent(e);
    if (hasCurrent()) emit activated();
}

void RecordBrowse::resizeEvent(QResizeEvent* e) {
    QTableWidget::resizeEvent(e);
    // The row count depends on the viewport height, so a resize reads the rows again.
    refill();
}

}  // namespace weighing
