#pragma once
// The titles and messages of the weighing report.

namespace reports {

inline constexpr const char* kReportTitle = "  REPORT SECTION";
inline constexpr const char* kIncorrectCode = "INCORRECT REPORT CODE";
inline constexpr const char* kFormatNotFound = "REPORT FORMAT NOT FOUND !";
inline constexpr const char* kFileBusy = "REPORT FILE BUSY !";
inline constexpr const char* kFormBusy = "REPORT FORM BUSY !";
// The name under which the report data table is opened (its open-error message).
inline constexpr const char* kDataTableTitle = "REPORT";
// The title of the table helpers' open messages.
inline constexpr const char* kOpenTitle = "  FILE OPEN ROUTINE";
inline constexpr const char* kJobName = "TRUCK Report";
// A columnar format that cannot be produced: the line it lacks is named, e.g.
// "NO INDEX LINE IN REPORT FORMAT !".
inline constexpr const char* kNoLinePrefix = "NO ";
inline constexpr const char* kNoLineSuffix = " LINE IN REPORT FORMAT !";
// The CSV copy of a report could not be written.
inline constexpr const char* kCsvNotWritten = "CSV FILE CANNOT BE WRITTEN !";
// The workbook copy of a report could not be written.
inline constexpr const char* kXlsxNotWritten = "XLSX FILE CANNOT BE WRITTEN !";

}  // namespace reports
