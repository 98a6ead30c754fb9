#pragma once
// Log-in against the user table: USERCHK checks a code and a password and sets CUSER,
// CSTAFF and CTRUSTEE; the log-in session (PASSENTRY without its dialog) plays the
// dialog's sounds, tells the operator about a wrong entry and closes the tables at the
// end.
#include <optional>
#include <string>
#include <string_view>

#include "core/Context.h"

namespace core {

inline constexpr std::string_view kLoginTitle = "  APPLICATION LOGIN";
inline constexpr std::string_view kIncorrectLogin = "INCORRECT USER AND PASSWORD !";

// The folder of the user table (CDRV1, made absolute, without a trailing separator) when
// it holds no user table: there is no site there. Nothing when there is one.
std::optional<std::string> missingSite(const core::Context& cx);
// What the log-in says then, in place of a missing file and a wrong password: that no site
// is here and how to make one.
std::string noSiteText(std::string_view folder);

// A code or password field as the log-in uses it: ASCII letters to upper case (as the
// fields do while typing), blank-padded to 6 characters. A longer text is kept whole, so
// that it matches no user (a password is never cut to the field: ABCDEFX is not ABCDEF).
std::string entryField(std::string_view typed);

// Opens Userlist (shared, through OPEN), seeks the code (blank-padded to 6 characters,
// exact) among the users not marked deleted and compares ENCRYPT(password) with PASS_W
// byte for byte: a deleted user is refused like an unknown one, and so is a code or a
// password longer than its 6 characters. On success sets CUSER, CSTAFF and CTRUSTEE from
// the record; otherwise clears all three to "". Closes the table.
bool USERCHK(core::Context& cx, std::string_view code, std::string_view password);

class LoginSession {
public:
    explicit LoginSession(core::Context& cx);
    // The dialog has first shown: sound 1.
    void shown();
    // OK with the two fields as typed: true when the user is logged in (the dialog
    // closes); otherwise the operator is told and may try again. Without a site (no user
    // table) the operator is told that instead.
    bool ok(std::string_view code, std::string_view password);
    // After the dialog, however it ended: true when a user is logged in (then the
    // sound loop1.wav starts in the background). Closes all tables.
    bool finish();

private:
    core::Context& cx_;
};

}  // namespace core
