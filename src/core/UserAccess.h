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

namespace core {

inline constexpr std::string_view kPasswordTitle = "  PASSWORD UPDATE";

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
    // the user is the one logged in, CTRUSTEE takes it at once.
    void close();

private:
    core::Context& cx_;
    int area_;
    std::string title_;
};

}  // namespace core
