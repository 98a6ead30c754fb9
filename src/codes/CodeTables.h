#pragma once
// The seven code tables as the browser and the editors know them: table number, the file
// that is also the alias and the index name, the window title and the list columns.
#include <string>
#include <string_view>
#include <vector>

#include "ui/RecordWindow.h"

namespace codes {

inline constexpr int kFirstTable = 1;
inline constexpr int kLastTable = 7;
inline constexpr int kUserTable = 7;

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
