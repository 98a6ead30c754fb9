/*
 * Carries out the password and rights dialogs on the selected Userlist record. The constructors
 * find the Userlist area and read the title and start values from its current record. ok and close
 * write through writeLocked, which locks, runs the change, then unlocks and commits, restoring the
 * selection. close decides right 14 through anotherUserAdministrator under a whole-table lock.
 */
#include "core/UserAccess.h"

#include "core/Scramble.h"
#include "store/TableHelpers.h"
#include "xbase/Cp874.h"
#include "xbase/Text.h"

namespace core {

using xbase::Value;

namespace {

int userArea(core::Context& cx) {
    int area = cx.areas().areaOf("Userlist");
    // Without a Userlist area this throws, so neither dialog can be built.
    if (area == 0) throw xbase::noAliasError("USERLIST");
    return area;
}

// Locks the current record of `area` (or with `wholeTable` the table, for a change that
// depends on other records), waiting as long as needed, lets `write` change it, then
// unlocks and commits; the selected area is given back.
template <class F>
void writeLocked(core::Context& cx, int area, F write, bool wholeTable = false) {
    store::SelectionGuard keep(cx.areas(), area);
    store::HelperContext hc = cx.helpers();
    if (wholeTable)
        store::FIL_LOCK(hc, 0);
    else
        store::REC_LOCK(hc, 0);
    store::Table& t = cx.areas().current();
    write(t);
    t.unlock();
    t.commit();
}

}  // namespace

bool anotherUserAdministrator(store::Table& t, std::uint32_t except) {
    const std::uint32_t at = t.recno();
    const int order = t.order();
    const int rights = t.fieldIndex("TRUSTEE");
    bool found = false;
    // Order 0 visits every record whatever index was active; order and position are restored
    // afterwards.
    t.setOrder(0);
    for (t.goTop(); !t.eof() && !found; t.skip(1))
        found = t.recno() != except && !t.deleted() && hasRight(t.raw(rights), kRightUsers);
    t.setOrder(order);
    t.goTo(at);
    return found;
}

PasswordChange::PasswordChange(core::Context& cx) : cx_(cx), area_(userArea(cx)) {
    store::Table& t = *cx_.areas().table(area_);
    title_ = "  " + std::string(xbase::trimBlanks(t.get("CODE").textOrEmpty())) + " - " +
             std::string(xbase::trimBlanks(t.get("NAME").textOrEmpty()));
}

bool PasswordChange::canLeave(std::string_view field) { return !xbase::trimBlanks(field).empty(); }

PasswordChange::Result PasswordChange::ok(std::string_view oldPassword, std::string_view newPassword,
                                          std::string_view confirmation) {
    TS_PROCEDURE(cx_.procedures(), "PASSUSER");
    // Passwords are compared upper-cased and padded to 6, so "abc" and "ABC   " match.
    const std::string oldPw = xbase::padTo(xbase::upperAscii(oldPassword), 6);
    const std::string newPw = xbase::padTo(xbase::upperAscii(newPassword), 6);
    const std::string confirm = xbase::padTo(xbase::upperAscii(confirmation), 6);
    if (newPw != confirm) {
        cx_.sound.tone(900, 55);  // one clock tick
        cx_.ui.message(kPasswordTitle, "INCORRECT CONFIRMATION !", ports::MsgKind::Warning);
        return Result::BadConfirmation;
    }
    store::Table& t = *cx_.areas().table(area_);
    std::string stored(t.raw(t.fieldIndex("PASS_W")));
    if (DECRYPT(stored) == oldPw || stored == std::string(6, ' ')) {
        // Written with putRaw, as the old value was read with raw, because the scrambled bytes may
        // hold any value.
        writeLocked(cx_, area_, [&](store::Table& tt) { tt.putRaw(tt.fieldIndex("PASS_W"), ENCRYPT(newPw)); });
        cx_.ui.beep();
        cx_.ui.message(kPasswordTitle, "PASSWORD CHANGED !", ports::MsgKind::Info);
        return Result::Changed;
    }
    cx_.ui.beep();
    cx_.ui.message(kPasswordTitle, "INCORRECT PASSWORD !", ports::MsgKind::Info);
    return Result::BadPassword;
}

RightsEdit::RightsEdit(core::Context& cx) : cx_(cx), area_(userArea(cx)) {
    store::Table& t = *cx_.areas().table(area_);
    title_ = xbase::utf8ToCp874("  รหัสผู้ใช้ : ") + t.get("CODE").textOrEmpty();
    boxes = rightsToBoxes(t.get("TRUSTEE").textOrEmpty());
}

void RightsEdit::close() {
    TS_PROCEDURE(cx_.procedures(), "TRUSUSER");
    std::string rights = boxesToRights(boxes);
    std::string code;
    bool kept = false;
    // Taking right 14 away depends on the other users: checked and written under the
    // table's lock, so that two workstations cannot each take it from the last two.
    const bool removesUsersRight = !boxes[kRightUsers - 1];
    writeLocked(
        cx_, area_,
        [&](store::Table& t) {
            // Right 14 is put back only when the stored record held it and no other live user
            // does. Removing it from a user who never held it is stored as given.
            if (removesUsersRight && !t.deleted() && hasRight(t.get("TRUSTEE").textOrEmpty(), kRightUsers) &&
                !anotherUserAdministrator(t, t.recno())) {
                rights[kRightUsers - 1] = kGranted;
                kept = true;
            }
            t.put("TRUSTEE", Value::text(rights));
            // The code is read under the lock so that the CUSER test below uses the stored record.
            code = t.get("CODE").textOrEmpty();
        },
        removesUsersRight);
    // Codes are compared without surrounding blanks; CTRUSTEE gets the string as stored, including
    // a right 14 that was kept.
    if (xbase::trimBlanks(code) == xbase::trimBlanks(cx_.text("CUSER"))) cx_.setText("CTRUSTEE", rights);
    // The warning is shown only after the lock has been released.
    if (kept) cx_.ui.message(title_, kLastUserAdministrator, ports::MsgKind::Warning);
}

}  // namespace core
