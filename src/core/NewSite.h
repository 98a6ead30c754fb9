#pragma once
// A new site: its folders, a TRUCK.INI pointing at them, every table with its index
// files, the two ticket counters, a first user with all rights, the event sounds and, for
// the demo site, sample codes so that a weighing can be done at once. The pictures are
// drawn by the caller (they need a painter), into the site's bitmaps folder.
#include <functional>
#include <stdexcept>
#include <string>

namespace core {

struct NewSiteOptions {
    std::string dir;         // the site's folder; created when missing
    bool demo = false;       // the demo site: user ADMIN with password ADMIN, sample codes
    std::string siteSource;  // folder with the shipped sounds/ (and scripts), may be ""
};

struct NewSiteResult {
    std::string dir;       // absolute
    std::string iniPath;   // dir/TRUCK.INI
    std::string user;      // the first user's code
    std::string password;  // and password, to be told once
};

class SiteExists : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Creates the site. Throws SiteExists when the folder already holds a site (a TRUCK.INI
// or a user table), std::runtime_error or xbase::Error when something cannot be written.
NewSiteResult createSite(const NewSiteOptions& options,
                         const std::function<void(const std::string& bitmapsDir)>& drawPictures);

// A password of six upper-case letters and digits from the system's random source.
std::string randomPassword();

// Where the shipped site files are: $TRUCKSCALE_SITE when set, else the installed ones
// beside the program (installedSiteSource), else the source tree's site/ folder this
// program was built from, when it exists.
std::string defaultSiteSource();

// The site files an installed program ships: PREFIX/share/truckscale for a program in
// PREFIX/bin, when that folder holds the ticket and report scripts; "" otherwise.
std::string installedSiteSource(const std::string& programPath);

}  // namespace core
