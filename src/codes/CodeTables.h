#pragma once
// The seven code tables as the browser and the editors know them: table number, the file
// that is also the alias and the index name, the window title and the list columns.
#include <string>
#include <string_view>
#include <vector>

#include "ui/RecordList.h"

namespace codes {

// The seven code tables by the system's numbers (the pick lists, the CODE TABLE menu,
// the code-table reports); 0 where a field has no pick list.
enum TableNo : int {
    kNoTable = 0,
    kCompanyTable = 1,
    kProductTable = 2,
    kCartypeTable = 3,
    kTruckTable = 4,
    kFifthTable = 5,  // named by the site (CTABLE)
    kReportTable = 6,
    kUserTable = 7,
};
inline constexpr int kFirstTable = kCompanyTable;
inline constexpr int kLastTable = kUserTable;

// Titles of the browser's message boxes.
inline constexpr std::string_view kBrowserTitle = "  CODE TABLE SECTION";
inline constexpr std::string_view kSearchTitle = "  SEARCHING...";
inline constexpr std::string_view kConfirmTitle = "  PLEASE CONFIRMATION";
inline constexpr std::string_view kUpdateTitle = "  DATA UPDATING...";

struct CodeTable {
    int number = 0;
    std::string file;  // "Company": the table file in CDRV1, its alias and its index
    std::string title;
    std::vector<ui::ListColumn> columns;
};

// Table `number` (1..7); `ctable` is the fifth table's name (CTABLE), which names its
// window and its NAME column. std::out_of_range for another number.
CodeTable codeTable(int number, std::string_view ctable);

// The text as "@!" makes it: ASCII letters in upper case, everything else (Thai) kept.
std::string upperCode(std::string_view text);

}  // namespace codes
