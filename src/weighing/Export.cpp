#include "weighing/Export.h"

namespace weighing {

void exportTransaction(core::Context& cx) {
    // The export script (Export.txt in CEXPORT) is interpreted by FILEEXP, which the
    // file-maintenance subsystem provides; it will be called from here.
    (void)cx;
}

}  // namespace weighing
