/*
 * Checks a typed code and password against the Userlist table and carries out the steps of the
 * log-in dialog. The session clears CUSER when it is made. ok first makes sure the site folder
 * holds Userlist, then pads both entries and hands them to USERCHK, which either sets or clears
 * CUSER, CSTAFF and CTRUSTEE. finish reads CUSER to tell whether anyone got in, so a dialog left
 * without a successful OK reports false.
 */
#include "core/Login.h"

#include <filesystem>

#include "core/Scramble.h"
#include "ports/Paths.h"
#include "store/TableHelpers.h"
#include "xbase/Text.h"

namespace core {

using xbase::Value;

namespace {
constexpr std::size_t kEntryWidth = 6;  // CODE and PASS_W of Userlist
}  // namespace

std::optional<std::string> missingSite(const core::Context& cx) {
    std::string folder = cx.text("CDRV1");
    // CDRV1 is joined to file names by plain concatenation, so a separator is added when it is
    // missing; an empty CDRV1 stays empty and names the current folder.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    if (ports::pathExists(folder + "Userlist.dbf")) return std::nullopt;
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(ports::resolvePath(folder), ec).lexically_normal();
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

std::string noSiteText(std::string_view folder) {
    return "NO SITE IN " + std::string(folder) + " ! MAKE ONE WITH: truckscale --new-site DIR";
}

std::string entryField(std::string_view typed) {
    std::string s = xbase::upperAscii(typed);
    // Only shorter texts are padded: "adm" becomes "ADM   ", while a 7-character text stays 7 long
    // and USERCHK refuses it.
    if (s.size() < kEntryWidth) s.resize(kEntryWidth, ' ');
    return s;
}

bool USERCHK(core::Context& cx, std::string_view code, std::string_view password) {
    TS_PROCEDURE(cx.procedures(), "USERCHK");
    auto clear = [&cx] {
        for (const char* v : {"CUSER", "CSTAFF", "CTRUSTEE"}) cx.setText(v, "");
    };
    // More than the field holds is no code or password of a user (cut, ABCDEFX would be ABCDEF).
    if (code.size() > kEntryWidth || password.size() > kEntryWidth) {
        clear();
        return false;
    }
    store::HelperContext hc = cx.helpers();
    if (!store::OPEN(hc, cx.text("CDRV1"), store::schemaOf("Userlist"), false, "Userlist")) {
        clear();
        return false;
    }
    const int area = cx.areas().selected();
    store::Table& t = cx.areas().current();
    // USERCHK pads again because it may be called with unpadded text; the seek key and the raw
    // field compare must both be exactly 6 characters.
    std::string code6(code), pw6(password);
    code6.resize(kEntryWidth, ' ');
    pw6.resize(kEntryWidth, ' ');
    bool ok = false;
    // A deleted user is no user: deleted records keep their codes in the index, so the
    // seek may land on one; a live record with the same code after it is the user.
    bool found = t.seek(Value::text(code6));
    const int codeField = t.fieldIndex("CODE");
    // Skips deleted records while the next one still carries the same code; found turns false at
    // end of file or at the first different code.
    while (found && !t.eof() && t.deleted()) {
        t.skip(1);
        found = !t.eof() && t.raw(codeField) == code6;
    }
    if (found && !t.eof()) {
        int passField = t.fieldIndex("PASS_W");
        std::string stored(t.raw(passField));
        // The padded password is scrambled and compared with the stored bytes of PASS_W, without
        // any case or blank folding.
        if (ENCRYPT(pw6) == stored) {
            cx.rt().set("CUSER", t.get("CODE"));
            cx.rt().set("CSTAFF", t.get("NAME"));
            cx.rt().set("CTRUSTEE", t.get("TRUSTEE"));
            ok = true;
        }
    }
    // Closes only the area OPEN selected, recorded before the seek, so other open areas are left
    // as they were.
    cx.areas().close(area);
    // Every failing path clears all three variables, so no values from an earlier log-in remain.
    if (!ok) clear();
    return ok;
}

LoginSession::LoginSession(core::Context& cx) : cx_(cx) { cx_.setText("CUSER", ""); }

void LoginSession::shown() { cx_.TSOUND(1); }

bool LoginSession::ok(std::string_view code, std::string_view password) {
    TS_PROCEDURE(cx_.procedures(), "PASSENTRY");
    if (std::optional<std::string> folder = missingSite(cx_)) {
        cx_.ui.message(kLoginTitle, noSiteText(*folder), ports::MsgKind::Info);
        return false;
    }
    if (USERCHK(cx_, entryField(code), entryField(password))) return true;
    cx_.ui.message(kLoginTitle, kIncorrectLogin, ports::MsgKind::Info);
    return false;
}

bool LoginSession::finish() {
    bool in = !cx_.text("CUSER").empty();
    // The sound plays only when CSOUND is exactly "Y" and the file exists; a missing file is
    // passed over in silence.
    if (in && cx_.text("CSOUND") == "Y") {
        std::string folder = cx_.text("CDRV1");
        if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
        std::string loop = ports::resolvePath(folder + "sounds\\loop1.wav");
        if (ports::pathExists(loop)) cx_.sound.playFile(loop, false);
    }
    cx_.areas().closeAll();
    return in;
}

}  // namespace core
