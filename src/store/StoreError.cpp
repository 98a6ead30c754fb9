#include "store/StoreError.h"

namespace store {

xbase::Error tableError(int genCode, int subCode, std::string description, std::string filename, int osCode) {
    xbase::Error e(genCode, "DBFNTX", subCode, std::move(description));
    e.filename = std::move(filename);
    e.osCode = osCode;
    // Opens and append locks may be retried or defaulted: the helpers turn a sharing
    // violation into a network error and try again.
    if (genCode == xbase::EG_OPEN || genCode == xbase::EG_APPENDLOCK) e.canDefault = true;
    if (genCode == xbase::EG_OPEN || genCode == xbase::EG_CREATE) e.canRetry = true;
    return e;
}

xbase::Error corruption(const std::string& filename, const std::string& what) {
    return tableError(xbase::EG_CORRUPTION, EDBF_CORRUPT, "Corruption detected (" + what + ")", filename);
}

}  // namespace store
