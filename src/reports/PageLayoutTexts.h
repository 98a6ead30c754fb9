#pragma once
// The titles and messages of the page-layout reports (the weighing report's "D" codes,
// the in-process report, the code-table reports), the system's own texts as they stand.
#include <string>
#include <string_view>

#include "xbase/Text.h"

namespace reports {

// "REPORT FORMAT FILE:" + the trimmed report code + " NOT FOUND !"
inline std::string formatFileNotFound(std::string_view code) {
    return "REPORT FORMAT FILE:" + std::string(xbase::trimBlanks(code)) + " NOT FOUND !";
}
inline constexpr const char* kConditionIncomplete = "CONDITION INCOMPLETED !";
inline constexpr const char* kOutOfData = "OUT OF DATA !";
// The report printer (page-layout and columnar reports): the one named REPORT, else one
// whose name holds it.
inline constexpr const char* kReportPrinter = "REPORT";

// The in-process report.
// The format file: this + ".txt" in the table folder.
inline constexpr const char* kInProcFile = "inproc";
inline constexpr const char* kInProcNotFound = "REPORT FORMAT FILE:InProc.txt NOT FOUND !";
inline constexpr const char* kInProcOutOfData = "Out of data !";
inline constexpr const char* kInProcTitle = "  In-Process Truck Report";
inline constexpr const char* kInProcJobName = "IN-PROCESS TRUCK Report";
inline constexpr const char* kInProcName = "TRUCK IN-PROCESS REPORT";

// The code-table report.
inline constexpr const char* kCodeReportDialogTitle = "    CODE TABLE REPORT SECTION";
inline constexpr const char* kCodeReportTitle = "  CODE TABLE REPORT";
inline constexpr const char* kIncorrectCodeReport = "INCORRECT REPORT CODE !";

}  // namespace reports
