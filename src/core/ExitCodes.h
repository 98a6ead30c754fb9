#pragma once
// The exit codes of every command-line action, one table for all of them (the usage text
// and the README give it too). A scheduled job reads them: 4, and only 4, is worth
// trying again unchanged.
namespace core {

enum ExitCode : int {
    kExitDone = 0,            // done
    kExitFailed = 1,          // refused or failed; the system's message said why
    kExitUsage = 2,           // wrong usage: a missing or unknown option, an option of another
                              // action, a bad value; nothing was run
    kExitNothingToPrint = 3,  // a report that found nothing to print; no file written
    kExitBusy = 4,            // another station holds a table the action needs; nothing was
                              // changed: run it again
};

}  // namespace core
