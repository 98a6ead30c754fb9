#pragma once
// The diagnostic report the error handler writes to Error.log: the sections Application,
// Stack Calls, System, Variables in use, Linked RDDs, DataBases in use, Classes in use
// and Memory Analysis, with their labels, in that order, each line ending in CR LF. An
// error that knows where its failing text came from adds "   Error place: " and that
// place under its description.
// Values this platform cannot give (system resources of another platform) are 0 or
// empty in their place.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ProcedureStack.h"
#include "xbase/Error.h"

namespace core {

struct OpenOrder {
    std::string key;
    std::string name;
    bool current = false;
};

struct OpenRelation {
    std::string expression;
    std::string child;
};

// One work area with a table open, as the report lists it.
struct OpenTable {
    int area = 0;
    bool selected = false;
    std::string alias;
    std::string rdd = "DBFNTX";
    std::int64_t recno = 0;
    std::int64_t reccount = 0;
    bool bof = false;
    bool eof = false;
    std::vector<OpenOrder> orders;
    std::vector<OpenRelation> relations;
};

struct ReportInput {
    std::string programPath;
    int programBits = 64;
    std::int64_t programSize = 0;
    std::int64_t secondsFromStart = 0;
    std::string date;  // dd/mm/yyyy
    std::string time;  // hh:mm:ss
    xbase::Error error;
    std::vector<core::ProcedureFrame> callers;  // innermost first
    std::string cpuName;
    int cpuMhz = 0;
    std::int64_t memoryBytes = 0;
    std::string compilerVersion;
    int osMajor = 0, osMinor = 0, osBuild = 0;
    std::string osExtra;
    std::vector<std::string> applications;
    std::vector<std::string> rdds{"DBFNTX"};
    std::vector<OpenTable> tables;
    std::vector<std::string> classes;
    std::size_t staticVariables = 0;
    std::int64_t memoryInUse = 0;
    std::int64_t memoryHighest = 0;
};

struct ErrorReport {
    std::string text;                     // the whole of Error.log
    std::vector<std::string> stackLines;  // the "Called from" lines, for the dialog's list
};

ErrorReport buildErrorReport(const ReportInput& in);

// The facts of this machine and process the report shows (program file, processor,
// memory, system version, memory in use); the caller adds the error, the date, the
// stack and the tables.
void gatherSystemFacts(ReportInput& in);

// How a value is described in the report (CGETINFO): a text in double quotes, a list as
// "Len: " + its length, anything else as its plain text.
std::string describeValue(const xbase::Value& v);

}  // namespace core
