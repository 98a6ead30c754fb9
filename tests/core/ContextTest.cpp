/*
 * Checks three parts of core::Context. Expressions evaluated through its runtime see the tables
 * that the store helpers open. Variables read back as text in their own formats. The procedure
 * stack that TS_PROCEDURE guards maintain unwinds on exceptions but keeps the callers it had at
 * the error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestContext.h"
#include "store/TableHelpers.h"
#include "xbase/Expression.h"

namespace {

TEST(Context, ExpressionsReadTheOpenTables) {
    testsupport::SiteContext site(true);
    store::HelperContext hc = site.cx.helpers();
    ASSERT_TRUE(store::OPEN(hc, site.folder(), "Company", "code", false, "Company", "Company"));
    // OPEN and then ADD_REC leave a new Company record as the current area, so the CODE put into
    // it is what the expression below reads.
    ASSERT_TRUE(store::ADD_REC(hc, 0));
    site.cx.areas().current().put("CODE", xbase::Value::text("C001"));
    site.cx.areas().current().unlock();
    // CUSER evaluates to empty here, so the sum is 'C001' + '/' + '' and gives C001/.
    EXPECT_EQ(xbase::evaluate(site.cx.rt(), "TRIM(Company->CODE) + '/' + CUSER").str(), "C001/");
    // An index on any expression compiles through the runtime.
    site.cx.areas().current().createIndex(site.folder() + "byname", "UPPER(LEFT(CODE,3))", site.cx.areas().keyCompiler);
    // The count of 2 includes the order OPEN put in place and the index just created.
    EXPECT_EQ(site.cx.areas().current().orderCount(), 2);
}

TEST(Context, VariablesAsText) {
    testsupport::TestContext t;
    t.cx.rt().set("N", xbase::Value::integer(254));
    t.cx.rt().set("D", xbase::Value::number(1.5, 2));
    t.cx.setText("C", "  x ");
    EXPECT_EQ(t.cx.variableText("N"), "254");
    EXPECT_EQ(t.cx.variableText("D"), "1.50");
    EXPECT_EQ(t.cx.variableText("C"), "  x ");
    // An unknown name gives an empty string rather than failing.
    EXPECT_EQ(t.cx.variableText("NOSUCH"), "");
    EXPECT_EQ(t.cx.text("N"), "");  // text() gives texts only
}

TEST(ProcedureStack, GuardsPopOnTheWayOut) {
    core::ProcedureStack s;
    try {
        TS_PROCEDURE(s, "PROCESS");
        {
            TS_PROCEDURE(s, "PROGETU");
            ASSERT_EQ(s.depth(), 2u);
            EXPECT_STREQ(s.callers()[0].name, "PROGETU");
            EXPECT_STREQ(s.callers()[0].module, "ContextTest.cpp");
            throw std::runtime_error("x");
        }
    } catch (const std::runtime_error&) {}
    EXPECT_EQ(s.depth(), 0u);
    // The stack as it stood at the error is kept for the handler, once.
    auto at = s.takeCallersAtError();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_STREQ(at[0].name, "PROGETU");
    EXPECT_STREQ(at[1].name, "PROCESS");
    EXPECT_TRUE(s.takeCallersAtError().empty());
    // A handled error does not linger into the next one.
    try {
        TS_PROCEDURE(s, "PROPRN");
        throw std::runtime_error("y");
    } catch (const std::runtime_error&) {}
    TS_PROCEDURE(s, "AUDITADD");
    // No error stack is saved any more, so the take returns the live callers, here only AUDITADD.
    auto now = s.takeCallersAtError();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_STREQ(now[0].name, "AUDITADD");
}

}  // namespace
