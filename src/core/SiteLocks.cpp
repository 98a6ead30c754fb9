/*
 * Runs the byte-range lock check on the resolved data folder and turns any problem it reports into
 * the site's refusal message.
 */
#include "core/SiteLocks.h"

#include "ports/Paths.h"

namespace core {

std::optional<std::string> siteLockRefusal(const core::Context& cx, const store::ChildLocker& childLock) {
    const std::string folder = ports::resolvePath(cx.text("CDRV1"));
    // An empty resolved folder is checked as the current directory.
    std::optional<std::string> problem = store::byteRangeLockProblem(folder.empty() ? "." : folder, childLock);
    if (!problem) return std::nullopt;
    return "RECORD LOCKS DO NOT WORK IN THE DATA FOLDER " + folder + " (" + *problem +
           ") ! TWO STATIONS WOULD DAMAGE THE TABLES: THE SITE IS NOT OPENED. SEE docs/deployment.md";
}

}  // namespace core
