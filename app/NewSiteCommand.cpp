/*
 * Creates a new site folder and prints how to finish setting it up. core::createSite builds the
 * site, with shell::drawSitePictures supplying its pictures. The folder, INI path and first user's
 * credentials printed below all come from the result it returns. Any std::exception thrown inside
 * the try ends with its message on stderr and the failure exit code.
 */
#include "app/NewSiteCommand.h"

#include <cstdio>
#include <exception>

#include "core/ExitCodes.h"
#include "core/NewSite.h"
#include "shell/SiteArtwork.h"

namespace app {

int newSiteCommand(const CommandLine& line) {
    core::NewSiteOptions o;
    o.dir = line.values.at(0);
    o.demo = line.has("--demo");
    o.siteSource = core::defaultSiteSource();
    try {
        core::NewSiteResult r = core::createSite(o, shell::drawSitePictures);
        // With --demo the "%ssite" prints "New demo site created in DIR"; without it, "New site
        // created in DIR".
        std::printf("New %ssite created in %s\n", o.demo ? "demo " : "", r.dir.c_str());
        std::printf("Start it with: truckscale %s\n", r.iniPath.c_str());
        // Only a non-demo site gets the write-it-down note after the password.
        std::printf("First user: %s  password: %s%s\n", r.user.c_str(), r.password.c_str(),
                    o.demo ? "" : "  (shown only now: write it down)");
        // The three %s placeholders take, in this order, the INI path, the first user and the demo
        // note; a new placeholder needs its argument at the same position.
        std::printf(
            "Next steps:\n"
            "  1. The indicator: in %s set [Ports] COM1=<device> (/dev/ttyUSB0, or tcp://host:port)\n"
            "     and [Comm] Port#1 to its line and frame; the main window then shows the live\n"
            "     weight (NO SIGNAL or PORT ERROR: check the cable, the device and the settings).\n"
            "  2. Printers: add CUPS queues named TICKET and REPORT, e.g.\n"
            "       lpadmin -p TICKET -E -v <device-uri> -m everywhere\n"
            "     (lpinfo -v lists the devices; README.md has a thermal printer). Until then a\n"
            "     ticket opens in the print preview.\n"
            "  3. Log in as %s, change the password (CODE TABLE > USER TABLE) and add the\n"
            "     clerks with their rights; then the companies, products, types and trucks.\n"
            "  4. [Comm] Exit=1 gives the weight dialog a CANCEL button%s.\n",
            r.iniPath.c_str(), r.user.c_str(), o.demo ? " (set on this demo site)" : "");
        return core::kExitDone;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "truckscale: %s\n", e.what());
        return core::kExitFailed;
    }
}

}  // namespace app
