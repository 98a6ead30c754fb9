#pragma once
// Users of a test site: a user with given rights and password written into the site's
// user table as the user editor stores one, so that the log-in (the screens' and the
// command line's) takes it.
#include <initializer_list>
#include <string>

namespace testsupport {

// A rights text (TRUSTEE) granting exactly the rights numbered 1..14 in `rights`.
std::string rightsWith(std::initializer_list<int> rights);

struct SiteUser {
    std::string code;
    std::string password;   // as typed at the log-in; stored padded and scrambled
    std::string rights;     // a rights text: rightsWith({...}) or core::allRights()
    std::string name = {};  // the code when empty
    bool deleted = false;
};

// Appends `user` to Userlist.dbf in `folder` (with its index Userlist.ntx kept up).
void addUser(const std::string& folder, const SiteUser& user);

}  // namespace testsupport
