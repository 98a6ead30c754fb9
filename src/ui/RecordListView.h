#pragma once
// The record list on the screen: a RecordList's rows in a table with a light grey
// background, headings white on red, the highlighted row green, deleted records in red
// text, grid lines, column widths in pixels; a scroll bar at the current record's
// estimated place. As many rows are read as fit, whatever the table's size.
//
// Keys: Up, Down, PgUp, PgDn, Home, End (Ctrl+Home and Ctrl+End too); the wheel; a click
// makes a row current; Enter and a double click are left to the screen (activated,
// doubleClicked). Screens that move the table themselves call refresh().
#include <QStyledItemDelegate>
#include <QWidget>

#include "ui/RecordList.h"
#include "ui/RecordListModel.h"

class QScrollBar;
class QTableView;

namespace ui {

// The colours of every record list.
inline constexpr int kListBackground = 0xC0C0C0;  // light grey (192,192,192)
inline constexpr int kListHighlight = 0x00FF00;   // green (stored as red in the low byte)

class RecordListView : public QWidget {
    Q_OBJECT
public:
    explicit RecordListView(RecordList& window, QWidget* parent = nullptr);
    ~RecordListView() override;

    RecordList& window() { return window_; }
    QTableView* table() const { return table_; }
    QScrollBar* scrollBar() const { return bar_; }
    RecordListModel* model() const { return model_; }

    // Reads the rows again around the table's current record.
    void refresh() { window_.refresh(); }
    // How many lines fit now.
    int linesThatFit() const;

signals:
    void activated();      // Enter on the list
    void doubleClicked();  // on a row, once it is current
    void moved();          // the rows were read again (a move, a refresh)

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void redraw();
    void fitRows();
    void onScrollAction(int action);
    void applyColumnWidths();

    RecordList& window_;
    RecordListModel* model_;
    QTableView* table_;
    QScrollBar* bar_;
    int wheelRest_ = 0;
};

}  // namespace ui
