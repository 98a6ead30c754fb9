#pragma once
// A site with its tables, a user holding every right, and helpers to put codes into the
// code tables and to read them back as another workstation would.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SiteUsers.h"
#include "TestContext.h"
#include "codes/BrowserSession.h"
#include "codes/EditorSession.h"
#include "codes/PopCode.h"
#include "codes/ScriptedCodeScreens.h"
#include "core/Rights.h"
#include "store/TableHelpers.h"

namespace codestest {

using xbase::Value;

inline std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

using testsupport::rightsWith;

class CodesTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    codes::ScriptedCodeScreens picker;
    core::Context& cx = site.cx;

    void SetUp() override { cx.setText("CTRUSTEE", core::allRights()); }

    // Appends records to a code table (closed again afterwards): each a map of fields.
    void add(const std::string& file, const std::vector<std::map<std::string, Value>>& records,
             const std::vector<std::string>& deletedCodes = {}) {
        store::HelperContext hc = cx.helpers();
        ASSERT_TRUE(store::OPEN(hc, site.folder(), file, "code", false, file, file));
        store::Table& t = cx.areas().current();
        for (const auto& r : records) {
            ASSERT_TRUE(store::ADD_REC(hc, 0));
            for (const auto& [name, v] : r) t.put(name, v);
            for (const std::string& d : deletedCodes)
                if (r.count("CODE") && r.at("CODE").str() == d) t.deleteRecord();
            t.commit();
            t.unlock();
        }
        cx.areas().closeAll();
    }
    void addCodes(const std::string& file, const std::vector<std::pair<std::string, std::string>>& codes,
                  const std::vector<std::string>& deletedCodes = {}) {
        std::vector<std::map<std::string, Value>> rs;
        for (const auto& [c, n] : codes) rs.push_back({{"CODE", Value::text(c)}, {"NAME", Value::text(n)}});
        add(file, rs, deletedCodes);
    }

    // The records of a table in code order as "CODE|NAME" (trimmed), deleted ones marked
    // with a leading '*', read through a table handle of its own.
    std::vector<std::string> stored(const std::string& file, const std::string& extra = {}) {
        auto t = store::Table::open(site.folder() + file, store::OpenMode{true, true});
        t->addIndex(site.folder() + file);
        std::vector<std::string> out;
        for (t->goTop(); !t->eof(); t->skip()) {
            std::string s = (t->deleted() ? "*" : "") + rtrim(t->get("CODE").str()) + "|" + rtrim(t->get("NAME").str());
            if (!extra.empty()) {
                Value v = t->get(extra);
                s += "|" + (v.isText() ? rtrim(v.str()) : std::to_string(v.num()));
            }
            out.push_back(s);
        }
        return out;
    }

    // Opens a code table as POPCODE does and makes a list over it, opened on its first row.
    codes::BrowserSession& browse(int table, codes::PopMode mode = codes::PopMode::Maintenance, int rows = 10) {
        session_.reset();
        const std::string file = codes::codeTable(table, "").file;
        store::HelperContext hc = cx.helpers();
        EXPECT_TRUE(store::OPEN(hc, site.folder(), file, "code", false, file, file));
        session_ = std::make_unique<codes::BrowserSession>(cx, picker, mode, table, cx.areas().selected());
        session_->list().setRows(rows);
        session_->opened();
        return *session_;
    }
    std::unique_ptr<codes::BrowserSession> session_;

    // The code of the browser's highlighted row ("" when past the last row).
    static std::string highlighted(codes::BrowserSession& s) {
        store::Table& t = s.table();
        return t.eof() ? std::string() : rtrim(t.get("CODE").str());
    }
    // Messages shown so far as "title|text", and forgets them.
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : site.ui.shown) out.push_back(m.title + "|" + m.text);
        site.ui.shown.clear();
        return out;
    }
};

}  // namespace codestest
