#pragma once
// A run-time error of the expression language or of a table operation, carrying the
// fields of the runtime's error object so that the error handler can report it
// (Error.log, the Quit/Retry/Default dialog) and decide the quiet cases.
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "xbase/Value.h"

namespace xbase {

// General codes the system tests for.
enum GenCode : int {
    EG_ARG = 1,
    EG_BOUND = 2,
    EG_STROVERFLOW = 3,
    EG_NUMOVERFLOW = 4,
    EG_ZERODIV = 5,
    EG_NUMERR = 6,
    EG_SYNTAX = 7,
    EG_COMPLEXITY = 8,
    EG_MEM = 11,
    EG_NOFUNC = 12,
    EG_NOMETHOD = 13,
    EG_NOVAR = 14,
    EG_NOALIAS = 15,
    EG_NOVARMETHOD = 16,
    EG_BADALIAS = 17,
    EG_DUPALIAS = 18,
    EG_CREATE = 20,
    EG_OPEN = 21,
    EG_CLOSE = 22,
    EG_READ = 23,
    EG_WRITE = 24,
    EG_PRINT = 25,
    EG_UNSUPPORTED = 30,
    EG_LIMIT = 31,
    EG_CORRUPTION = 32,
    EG_DATATYPE = 33,
    EG_DATAWIDTH = 34,
    EG_NOTABLE = 35,
    EG_NOORDER = 36,
    EG_SHARED = 37,
    EG_UNLOCKED = 38,
    EG_READONLY = 39,
    EG_APPENDLOCK = 40,
    EG_LOCK = 41,
};

class Error : public std::exception {
public:
    int genCode = 0;
    int osCode = 0;
    int severity = 2;                // 1 warning, above 1 error
    std::string subsystem = "BASE";  // empty: none ("???")
    std::optional<int> subCode;      // none: "/???"
    std::string description;
    std::string filename;
    std::string operation;
    std::optional<std::vector<Value>> args;  // none, or the arguments involved
    bool canRetry = false;
    bool canDefault = false;
    bool canSubstitute = false;
    int tries = 0;  // retries so far; a retryable error is raised with 1
    // Where the failing text came from, when it came from the site's own files: the key of
    // TRUCK.INI ("TRUCK.INI [Condition] Remark1") or the script and its line
    // ("ticket2.txt line 5"); empty when unknown.
    std::string place;

    Error() = default;
    Error(int gen, std::string subsys, int sub, std::string desc, std::string op = {});

    // The message text (ERRORMESSAGE); what() gives the same.
    const char* what() const noexcept override;

private:
    mutable std::string what_;
};

// The error message text of an error object, built as the error handler shows it:
// "Error BASE/1081  Argument error: +".
std::string ERRORMESSAGE(const Error& e);
// The message text followed by " in " and the place when the error has one, as the
// operator is shown it: "Error BASE/1449  Syntax error: & in TRUCK.INI [Condition] Remark1".
std::string placedMessage(const Error& e);

// The errors the expression language raises. Argument, zero-divisor and string-overflow
// errors carry the arguments involved and may be substituted by the error hook.
Error argumentError(int subCode, std::string operation, std::vector<Value> args);
Error zeroDivisorError(int subCode, std::string operation, std::vector<Value> args);
Error stringOverflowError(int subCode, std::string operation, std::vector<Value> args);
// An array index outside the array (general code 2); it cannot be substituted.
Error boundError(int subCode, std::string operation, std::vector<Value> args);
// A name that is neither a field of the selected table nor a working variable (1003), an
// alias with no open table (1002): both may be retried.
Error noVariableError(std::string name);
Error noAliasError(std::string alias);
Error undefinedFunctionError(std::string name);
// A text that does not compile; the text is attached as the argument.
Error syntaxError(std::string text);
// An expression nested deeper than the compiler or the evaluator allows.
Error nestingError(std::string text);

}  // namespace xbase
