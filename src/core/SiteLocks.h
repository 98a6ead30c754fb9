#pragma once
// Whether the site's data folder can be shared safely: every record, append and index lock
// is a byte-range lock, so a folder (a network share) that does not keep them between
// processes would let two stations write over each other. Checked before a site is opened,
// on the screen and on the command line alike.
#include <optional>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "store/LockCheck.h"

namespace core {

inline constexpr std::string_view kLocksTitle = "  DATA FOLDER";

// Nothing when the data folder (CDRV1) keeps byte-range locks; otherwise the message that
// refuses the site: which folder, what went wrong, and where to read how to share a site.
// (`childLock` is how the check's child process locks; a test gives a share that drops.)
std::optional<std::string> siteLockRefusal(const core::Context& cx,
                                           const store::ChildLocker& childLock = store::fcntlChildLock);

}  // namespace core
