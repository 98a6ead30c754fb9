#pragma once
// The two dialogs the user table editor offers on its selected record, without their
// widgets: the password change (PASSUSER) and the rights editor (TRUSUSER). Both work on
// the current record of the open Userlist table and write it under a record lock that
// waits as long as needed.
#include <array>
#include <string>
#include <string_view>

#include "core/Context.h"
#include "core/Rights.h"
#include "store/Table.h"

namespace core {

inline constexpr std::string_view kPasswordTitle = "  PASSWORD UPDATE";

// Right 14 (USER TRUSTREE) stays with at least one live user: without one nobody could
// add users or give rights again. A change that would take it from the last one is
// refused with this message (in the system's style; the system itself had no such check).
inline constexpr std::string_view kLastUserAdministrator = "NO OTHER USER HOLDS USER TRUSTREE !";

// True when a user not marked deleted, other than record `except`, holds right 14 in the
// user table `t` as it stands on disk. Call it under the table's file lock when a change
// depends on it, so that no other workstation changes the answer meanwhile. `t` is left
// on the record and in the order it was.
bool anotherUserAdministrator(store::Table& t, std::uint32_t except);

class PasswordChange {
public:
    // On the current record of the work area with alias Userlist (EG_NOALIAS when none).
    explicit PasswordChange(core::Context& cx);

    // "  " + the code without blanks + " - " + the name without blanks.
    std::string title() const { return title_; }
    // A field may not be left while it is all blanks.
    static bool canLeave(std::string_view field);

    enum class Result { Changed, BadConfirmation, BadPassword };
    // OK: the confirmation is tested first, then the old password (any old password
    // when none is set yet); a change is stored and confirmed to the operator.
    Result ok(std::string_view oldPassword, std::string_view newPassword, std::string_view confirmation);

private:
    core::Context& cx_;
    int area_;
    std::string title_;
};

class RightsEdit {
public:
    explicit RightsEdit(core::Context& cx);

    // "  รหัสผู้ใช้ : " (Thai for user code, in code page 874) + the user's code.
    std::string title() const { return title_; }
    // The 14 boxes, ticked where the stored rights grant.
    std::array<bool, kRightCount> boxes{};

    // However the dialog closes: stores the boxes as a 14-character rights string; when
    // the user is the one logged in, CTRUSTEE takes it at once. Right 14 taken from the
    // last live user who holds it is kept (kLastUserAdministrator is shown); the other
    // boxes are stored.
    void close();

private:
    core::Context& cx_;
    int area_;
    std::string title_;
};

}  // namespace core
