#pragma once
// Print jobs: where a printout goes. A job is opened on a printer chosen by name, gives
// the canvas of its page, and is ended (the pages go to the printer, into the print
// preview or into a file) or abandoned (nothing is printed). The Qt implementation is in
// src/ui; RecordingPrinting keeps the jobs for tests.
#include <string>

#include "ports/Canvas.h"

namespace ports {

struct PrintRequest {
    std::string jobName;  // "TICKET PRINTING"
    // The printer wanted: the first one whose name equals this (ignoring case), else the
    // first whose name contains it; when none does, the operator chooses one.
    std::string printer;
    // Show the pages in a print preview first, from which the operator may print them.
    bool preview = false;
};

class Printing {
public:
    virtual ~Printing() = default;
    // Opens a job and starts its first page; nullptr when no printer was chosen (the
    // operator cancelled the choice). The canvas lives until end() or abandon().
    virtual Canvas* begin(const PrintRequest& request) = 0;
    // Ends the last page and the job. False when the pages could not be printed or
    // written; the implementation has told the operator why.
    virtual bool end() = 0;
    // Drops the job: nothing is printed.
    virtual void abandon() = 0;
    // Whether the job last ended put its pages on a printer or into a file: false when
    // it went to a print preview that was closed without printing it.
    virtual bool delivered() const { return true; }
};

}  // namespace ports
