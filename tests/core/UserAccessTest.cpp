#include <gtest/gtest.h>

#include <filesystem>

#include "TestContext.h"
#include "core/Login.h"
#include "core/NewSite.h"
#include "core/Rights.h"
#include "core/Scramble.h"
#include "core/UserAccess.h"
#include "store/Schemas.h"
#include "store/TableHelpers.h"
#include "xbase/Cp874.h"

namespace {

using xbase::Value;

// A site with its tables and three users: ADMIN/ADMIN with all rights, CLERK/ab with
// right 2 only, NEWBIE without a password.
class UserAccessTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};

    void SetUp() override {
        addUser("CLERK", "SHIFT CLERK", std::string(" \x02"), core::ENCRYPT("AB    "));
        addUser("NEWBIE", "NEW CLERK", "", std::string(6, ' '));
        addUser("ADMIN", "SYSTEM ADMINISTRATOR", core::allRights(), core::ENCRYPT("ADMIN "));
    }
    void addUser(const std::string& code, const std::string& name, const std::string& rights, const std::string& pass) {
        store::HelperContext hc = site.cx.helpers();
        ASSERT_TRUE(store::OPEN(hc, site.folder(), "Userlist", "code", false, "Userlist", "Userlist"));
        store::Table& t = site.cx.areas().current();
        ASSERT_TRUE(store::ADD_REC(hc, 0));
        t.put("CODE", Value::text(code));
        t.put("NAME", Value::text(name));
        t.put("TRUSTEE", Value::text(rights));
        t.putRaw(t.fieldIndex("PASS_W"), pass);
        t.unlock();
        t.commit();
        site.cx.areas().closeAll();
    }
    // Opens Userlist as the user editor does and goes to the user's record.
    store::Table& selectUser(const std::string& code) {
        store::HelperContext hc = site.cx.helpers();
        EXPECT_TRUE(store::OPEN(hc, site.folder(), "Userlist", "code", false, "Userlist", "Userlist"));
        store::Table& t = site.cx.areas().current();
        EXPECT_TRUE(t.seek(Value::text(core::entryField(code))));
        return t;
    }
    std::string stored(const std::string& code, const char* field) {
        site.cx.areas().closeAll();
        store::Table& t = selectUser(code);
        std::string v(t.raw(t.fieldIndex(field)));
        site.cx.areas().closeAll();
        return v;
    }
};

TEST_F(UserAccessTest, LogInSetsTheUserAndClearsOnFailure) {
    EXPECT_TRUE(core::USERCHK(site.cx, "ADMIN", "ADMIN"));
    EXPECT_EQ(site.cx.text("CUSER"), "ADMIN ");
    EXPECT_EQ(site.cx.text("CSTAFF").substr(0, 20), "SYSTEM ADMINISTRATOR");
    EXPECT_EQ(site.cx.text("CTRUSTEE").substr(0, 14), core::allRights());
    EXPECT_EQ(site.cx.areas().areaOf("Userlist"), 0);  // closed again

    EXPECT_FALSE(core::USERCHK(site.cx, "ADMIN", "WRONG"));
    for (const char* v : {"CUSER", "CSTAFF", "CTRUSTEE"}) EXPECT_EQ(site.cx.text(v), "") << v;
}

TEST_F(UserAccessTest, WhatTheFieldsTurnIntoDecides) {
    struct Case {
        const char* code;
        const char* password;
        bool ok;
    };
    const Case cases[] = {
        {"admin", "admin", true},    // letters turned to upper case as typed
        {"ADMIN ", "ADMIN ", true},  // blank-padded to six
        {"clerk", "ab", true},       // a short password is padded before scrambling
        {"CLERK", "AB ", true},
        {"CLERK", "ABC", false},
        {"CLER", "AB", false},  // the code is sought exactly
        {"NEWBIE", "", false},  // a blank password cannot log in
        {"NEWBIE", "      ", false},
        {"", "", false},
        {"NOBODY", "ADMIN", false},
        // Longer than the field: never the password it begins with.
        {"CLERK", "AB     X", false},
        {"ADMIN", "ADMINXX", false},
        {"ADMIN", "ADMIN X", false},
        {"ADMINX1", "ADMIN", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(core::USERCHK(site.cx, core::entryField(c.code), core::entryField(c.password)), c.ok)
            << c.code << "/" << c.password;
    }
}

// A deleted user is refused like an unknown one, by the log-in as by every caller of
// USERCHK; a live user who took over a deleted user's code logs in.
TEST_F(UserAccessTest, ADeletedUserIsRefusedLikeAnUnknownOne) {
    auto markDeleted = [&](const std::string& code, bool deleted) {
        store::Table& t = selectUser(code);
        ASSERT_TRUE(t.lockCurrent());
        if (deleted)
            t.deleteRecord();
        else
            t.recall();
        t.commit();
        t.unlock();
        site.cx.areas().closeAll();
    };
    markDeleted("CLERK", true);
    EXPECT_FALSE(core::USERCHK(site.cx, core::entryField("CLERK"), core::entryField("AB")));
    for (const char* v : {"CUSER", "CSTAFF", "CTRUSTEE"}) EXPECT_EQ(site.cx.text(v), "") << v;
    core::LoginSession s(site.cx);
    EXPECT_FALSE(s.ok("clerk", "ab"));
    EXPECT_EQ(site.ui.lastText(), "INCORRECT USER AND PASSWORD !");
    EXPECT_EQ(site.cx.areas().areaOf("Userlist"), 0);

    // Recalled, the user logs in again.
    markDeleted("CLERK", false);
    EXPECT_TRUE(core::USERCHK(site.cx, core::entryField("CLERK"), core::entryField("AB")));

    // The code held by a deleted record and by a live one after it: the live one counts.
    markDeleted("CLERK", true);
    addUser("CLERK", "NIGHT CLERK", std::string(" \x02"), core::ENCRYPT("CD    "));
    EXPECT_FALSE(core::USERCHK(site.cx, core::entryField("CLERK"), core::entryField("AB")));
    EXPECT_TRUE(core::USERCHK(site.cx, core::entryField("CLERK"), core::entryField("CD")));
    EXPECT_EQ(site.cx.text("CSTAFF").substr(0, 11), "NIGHT CLERK");
}

TEST_F(UserAccessTest, LoginSessionTriesAgainAndClosesTables) {
    core::LoginSession s(site.cx);
    s.shown();
    EXPECT_FALSE(s.ok("ADMIN", "NOPE"));
    ASSERT_EQ(site.ui.shown.size(), 1u);
    EXPECT_EQ(site.ui.shown[0].title, "  APPLICATION LOGIN");
    EXPECT_EQ(site.ui.shown[0].text, "INCORRECT USER AND PASSWORD !");
    EXPECT_TRUE(s.ok("admin", "admin"));
    EXPECT_TRUE(s.finish());
    EXPECT_EQ(site.cx.areas().areaOf("Userlist"), 0);

    core::LoginSession cancelled(site.cx);
    EXPECT_EQ(site.cx.text("CUSER"), "");
    EXPECT_FALSE(cancelled.finish());
}

TEST_F(UserAccessTest, AMissingUserTableFailsLikeAWrongPassword) {
    std::filesystem::remove(site.folder() + "Userlist.dbf");
    EXPECT_FALSE(core::USERCHK(site.cx, "ADMIN", "ADMIN"));
    ASSERT_FALSE(site.ui.shown.empty());
    EXPECT_EQ(site.ui.shown[0].text, "FILE:Userlist NOT FOUND !");
    EXPECT_EQ(site.cx.text("CUSER"), "");
}

// A folder with no user table is no site: the log-in says so and how to make one, instead
// of a missing file and a wrong password.
TEST_F(UserAccessTest, WithoutASiteTheLogInSaysHowToMakeOne) {
    std::filesystem::remove(site.folder() + "Userlist.dbf");
    core::LoginSession s(site.cx);
    EXPECT_FALSE(s.ok("ADMIN", "ADMIN"));
    const std::string folder = std::filesystem::path(site.dir.path()).lexically_normal().string();
    ASSERT_EQ(site.ui.shown.size(), 1u);
    EXPECT_EQ(site.ui.shown[0].title, "  APPLICATION LOGIN");
    EXPECT_EQ(site.ui.shown[0].text, "NO SITE IN " + folder + " ! MAKE ONE WITH: truckscale --new-site DIR");
    EXPECT_FALSE(s.finish());
    EXPECT_EQ(site.cx.text("CUSER"), "");
}

TEST_F(UserAccessTest, PasswordChange) {
    selectUser("CLERK");
    core::PasswordChange p(site.cx);
    EXPECT_EQ(p.title(), "  CLERK - SHIFT CLERK");
    // The confirmation is tested first, even with a wrong old password.
    EXPECT_EQ(p.ok("WRONG", "NEW1", "NEW2"), core::PasswordChange::Result::BadConfirmation);
    EXPECT_EQ(site.sound.played.back(), "tone 900 55");
    EXPECT_EQ(site.ui.lastText(), "INCORRECT CONFIRMATION !");
    EXPECT_EQ(site.ui.shown.back().title, "  PASSWORD UPDATE");
    EXPECT_EQ(p.ok("WRONG", "new1", "NEW1"), core::PasswordChange::Result::BadPassword);
    EXPECT_EQ(site.ui.lastText(), "INCORRECT PASSWORD !");
    EXPECT_EQ(p.ok("ab", "new1", "NEW1"), core::PasswordChange::Result::Changed);
    EXPECT_EQ(site.ui.lastText(), "PASSWORD CHANGED !");
    EXPECT_EQ(site.ui.shown[site.ui.shown.size() - 2].kind, "beep");
    EXPECT_EQ(stored("CLERK", "PASS_W"), core::ENCRYPT("NEW1  "));
    EXPECT_TRUE(core::USERCHK(site.cx, "CLERK", "NEW1"));
    EXPECT_FALSE(core::PasswordChange::canLeave("      "));
    EXPECT_TRUE(core::PasswordChange::canLeave(" X"));
}

TEST_F(UserAccessTest, AUserWithoutPasswordTakesAnyOldOne) {
    selectUser("NEWBIE");
    core::PasswordChange p(site.cx);
    EXPECT_EQ(p.ok("ANY", "FIRST", "FIRST"), core::PasswordChange::Result::Changed);
    EXPECT_TRUE(core::USERCHK(site.cx, "NEWBIE", "FIRST"));
}

TEST_F(UserAccessTest, RightsEditorStoresFourteenPositions) {
    selectUser("CLERK");
    core::RightsEdit r(site.cx);
    EXPECT_EQ(r.title(), xbase::utf8ToCp874("  รหัสผู้ใช้ : ") + "CLERK ");
    EXPECT_FALSE(r.boxes[0]);
    EXPECT_TRUE(r.boxes[1]);
    r.boxes[0] = true;
    r.boxes[13] = true;
    r.close();
    std::string want = std::string("\x02\x02") + std::string(11, ' ') + "\x02";
    EXPECT_EQ(stored("CLERK", "TRUSTEE"), want + std::string(66, ' '));
    // Someone else's rights leave the logged-in user's alone.
    EXPECT_EQ(site.cx.text("CTRUSTEE"), "");
}

TEST_F(UserAccessTest, OwnRightsApplyAtOnce) {
    // Another user holds right 14, so ADMIN may give it up.
    addUser("DEPUTY", "DEPUTY ADMINISTRATOR", core::allRights(), core::ENCRYPT("DEPUTY"));
    ASSERT_TRUE(core::USERCHK(site.cx, "ADMIN", "ADMIN"));
    EXPECT_TRUE(core::hasRight(site.cx.text("CTRUSTEE"), 14));
    selectUser("ADMIN");
    core::RightsEdit r(site.cx);
    r.boxes[13] = false;
    r.close();
    EXPECT_FALSE(core::hasRight(site.cx.text("CTRUSTEE"), 14));
    EXPECT_TRUE(core::hasRight(site.cx.text("CTRUSTEE"), 13));
    EXPECT_EQ(site.cx.text("CTRUSTEE").size(), 14u);
}

// Right 14 stays with at least one live user: unticking it from the last one is refused
// with a message (the other boxes are stored); once another live user holds it, it may go.
TEST_F(UserAccessTest, TheLastUserAdministratorKeepsRightFourteen) {
    ASSERT_TRUE(core::USERCHK(site.cx, "ADMIN", "ADMIN"));
    auto untick = [&](const std::string& code, std::initializer_list<int> positions) {
        selectUser(code);
        core::RightsEdit r(site.cx);
        for (int p : positions) r.boxes[static_cast<std::size_t>(p - 1)] = false;
        r.close();
        site.cx.areas().closeAll();
    };
    auto grant = [&](const std::string& code, const std::string& rights) {
        store::Table& t = selectUser(code);
        ASSERT_TRUE(t.lockCurrent());
        t.put("TRUSTEE", Value::text(rights));
        t.commit();
        t.unlock();
        site.cx.areas().closeAll();
    };

    untick("ADMIN", {13, 14});
    EXPECT_EQ(site.ui.lastText(), "NO OTHER USER HOLDS USER TRUSTREE !");
    std::string rights = stored("ADMIN", "TRUSTEE");
    EXPECT_TRUE(core::hasRight(rights, 14)) << "the last holder keeps it";
    EXPECT_FALSE(core::hasRight(rights, 13)) << "the other boxes are stored";
    EXPECT_TRUE(core::hasRight(site.cx.text("CTRUSTEE"), 14));

    // A deleted user holding it does not count.
    grant("CLERK", core::allRights());
    store::Table& clerk = selectUser("CLERK");
    ASSERT_TRUE(clerk.lockCurrent());
    clerk.deleteRecord();
    clerk.commit();
    clerk.unlock();
    site.cx.areas().closeAll();
    site.ui.shown.clear();
    untick("ADMIN", {14});
    EXPECT_EQ(site.ui.lastText(), "NO OTHER USER HOLDS USER TRUSTREE !");
    EXPECT_TRUE(core::hasRight(stored("ADMIN", "TRUSTEE"), 14));

    // Another live holder: the right may go, and it applies at once.
    grant("NEWBIE", core::allRights());
    site.ui.shown.clear();
    untick("ADMIN", {14});
    EXPECT_TRUE(site.ui.shown.empty());
    EXPECT_FALSE(core::hasRight(stored("ADMIN", "TRUSTEE"), 14));
    EXPECT_FALSE(core::hasRight(site.cx.text("CTRUSTEE"), 14));
    // And the new last holder keeps it.
    untick("NEWBIE", {14});
    EXPECT_EQ(site.ui.lastText(), "NO OTHER USER HOLDS USER TRUSTREE !");
    EXPECT_TRUE(core::hasRight(stored("NEWBIE", "TRUSTEE"), 14));
}

TEST_F(UserAccessTest, WithoutTheUserTableOpenTheDialogsRaise) {
    site.cx.areas().closeAll();
    EXPECT_THROW(core::PasswordChange p(site.cx), xbase::Error);
    EXPECT_THROW(core::RightsEdit r(site.cx), xbase::Error);
}

}  // namespace
