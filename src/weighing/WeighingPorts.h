#pragma once
// What the weighing session asks of the screens around it: the weight reading, the code
// pick list, the list of trucks in process, the search list and the ticket printer. The
// program passes the Qt dialogs; tests pass scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class RecordList;
}

namespace weighing {

class WeighingSession;

struct ReadResult {
    std::optional<std::int64_t> weight;  // set when a weight was accepted
    int scaleNumber = 0;                 // CNOFSCALE after the reading: 1..4, 9 or 0
};

class WeightReader {
public:
    virtual ~WeightReader() = default;
    // READW: reads the weight of row 1 (in) or 2 (out). A reading that ends without a
    // weight has told the operator why.
    virtual ReadResult READW(int row) = 0;
};

class CodePicker {
public:
    virtual ~CodePicker() = default;
    // The pick list of code table `tableNo` (1 Company, 2 Product, 3 Cartype, 5 Subcon),
    // opened because `typed` was not found exactly; the table is open under its alias.
    // The chosen code, or nothing when the list was closed without a choice.
    virtual std::optional<std::string> pick(int tableNo, std::string_view typed) = 0;
};

class InProcessPicker {
public:
    virtual ~InProcessPicker() = default;
    // Shows `list`, the trucks in process (WDATA in order 1, its rows limited to status
    // "1"), on the first of them. True when the operator chose the highlighted row (SELECT
    // or a double click); the row is the table's current record.
    virtual bool pick(ui::RecordList& list) = 0;
};

class SearchDialog {
public:
    virtual ~SearchDialog() = default;
    // Shows `list`, every weighing in order 2, on the shown record. Moving the list moves
    // WDATA's current record; the text field runs the session's PROCSEEKS and refreshes
    // the list. The session shows the record the list is on when the dialog returns.
    virtual void run(WeighingSession& session, ui::RecordList& list) = 0;
};

// The two ticket formats of a site, by the system's numbers: the first (a left click on
// the ticket picture) and the "X" format (a right click, scripts ticket1X/ticket2X).
enum class TicketFormat : int { First = 1, X = 2 };

class TicketPrinter {
public:
    virtual ~TicketPrinter() = default;
    // Prints the ticket of the current WDATA record in one of the two formats.
    virtual void print(TicketFormat format) = 0;
};

struct WeighingPorts {
    WeightReader* weights = nullptr;
    CodePicker* codes = nullptr;
    InProcessPicker* inProcess = nullptr;
    SearchDialog* search = nullptr;
    TicketPrinter* tickets = nullptr;
};

}  // namespace weighing
