/*
 * Writes test users into a site's user table through the store layer, and builds a rights text
 * from a list of right numbers.
 */
#include "SiteUsers.h"

#include <stdexcept>

#include "core/Rights.h"
#include "core/Scramble.h"
#include "store/Table.h"

namespace testsupport {

std::string rightsWith(std::initializer_list<int> rights) {
    std::array<bool, core::kRightCount> boxes{};
    // Rights count from 1 and boxes from 0, so right 3 sets boxes[2]; 0, or a number above
    // kRightCount, throws out_of_range from at().
    for (int r : rights) boxes.at(static_cast<std::size_t>(r - 1)) = true;
    return core::boxesToRights(boxes);
}

void addUser(const std::string& folder, const SiteUser& user) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    auto t = store::Table::open(base + "Userlist", store::OpenMode{});
    // The index is attached before the append so that Userlist.ntx takes the new record.
    t->addIndex(base + "Userlist.ntx");
    if (!t->append()) throw std::runtime_error("addUser: the user table could not be appended to");
    t->put("CODE", xbase::Value::text(user.code));
    t->put("NAME", xbase::Value::text(user.name.empty() ? user.code : user.name));
    t->put("TRUSTEE", xbase::Value::text(user.rights));
    // The log-in compares the typed password padded to the field's six characters.
    std::string password = user.password;
    // resize also cuts a longer password to six characters: "abcdefgh" becomes "abcdef".
    password.resize(6, ' ');
    t->putRaw(t->fieldIndex("PASS_W"), core::ENCRYPT(password));
    if (user.deleted) t->deleteRecord();
    t->commit();
    t->unlock();
}

}  // namespace testsupport
