#pragma once
// What the weighing session asks of the screens around it: the weight reading, the code
// pick list, the list of trucks in process, the search list and the ticket printer. The
// program passes the Qt dialogs; tests pass scripts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace store {
class Table;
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
    // The list "  TRUCK IN PROCESS" over `wdata` in order 1, positioned on the first
    // record in process: the record chosen, or nothing.
    virtual std::optional<std::uint32_t> pick(store::Table& wdata) = 0;
};

class SearchDialog {
public:
    virtual ~SearchDialog() = default;
    // The dialog "  TRUCK WEIGHING DATA" over WDATA in order 2; it moves the table's
    // current record and calls the session's PROCSEEKS; the session shows the record the
    // list is on when it returns.
    virtual void run(WeighingSession& session) = 0;
};

class TicketPrinter {
public:
    virtual ~TicketPrinter() = default;
    // Prints the ticket of the current WDATA record: variant 1 (left click) or 2 (right).
    virtual void print(int variant) = 0;
};

struct WeighingPorts {
    WeightReader* weights = nullptr;
    CodePicker* codes = nullptr;
    InProcessPicker* inProcess = nullptr;
    SearchDialog* search = nullptr;
    TicketPrinter* tickets = nullptr;
};

}  // namespace weighing
