#pragma once
// A failure made to happen in every whole-file writer (ports/WholeFile.h) while it is in
// scope: at the given step, with the given errno (a write fails after half its bytes).
#include "ports/WholeFile.h"

namespace testsupport {

class WholeFileFault {
public:
    WholeFileFault(ports::WholeFile::Step step, int err) {
        ports::WholeFile::setFaultHook([step, err](ports::WholeFile::Step at) { return at == step ? err : 0; });
    }
    ~WholeFileFault() { ports::WholeFile::setFaultHook({}); }
    WholeFileFault(const WholeFileFault&) = delete;
    WholeFileFault& operator=(const WholeFileFault&) = delete;
};

}  // namespace testsupport
