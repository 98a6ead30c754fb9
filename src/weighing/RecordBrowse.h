#pragma once
// A record list over an open table for the weighing screen's pickers: the rows around the
// table's current record, read by skipping (so a table of any size opens at once), the
// current row green, records marked deleted in red, headings white on red. The list moves
// the table's current record; Up, Down, Page Up, Page Down, Home, End and the wheel move
// it, a click picks a row, a double-click or Enter activates it.
#include <QTableWidget>
#include <functional>
#include <vector>

#include "store/Table.h"

namespace weighing {

class RecordBrowse : public QTableWidget {
    Q_OBJECT
public:
    struct Column {
        QString heading;
        int width;
        std::function<QString(store::Table&)> text;
        Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    };
    // `inScope`: which records belong to the list (all when empty); the table must be
    // positioned on one of them, or at end of file for an empty list.
    RecordBrowse(store::Table& table, std::vector<Column> columns,
                 std::function<bool(store::Table&)> inScope = {}, QWidget* parent = nullptr);

    // Reads the rows again around the current record.
    void refill();
    void goTop();
    void goBottom();
    void move(int rows);
    // True when the list has a record to act on.
    bool hasCurrent();

signals:
    void activated();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool inScope();
    int visibleRows() const;

    store::Table& table_;
    std::vector<Column> columns_;
    std::function<bool(store::Table&)> scope_;
    std::vector<std::uint32_t> recnos_;
    int anchor_ = 0;  // the row the current record is shown on
};

}  // namespace weighing
