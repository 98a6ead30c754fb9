// The reference runtime's regression cases (tests/fixtures/xbase-vectors.tsv: expression,
// harness values, settings, expected result) evaluated through our runtime. Results are
// compared as `tsdb eval` shows them; errors by their general code, subsystem, subcode,
// description, operation, arguments and flags. Every applicable case must pass, except
// those in the list of known differences below, each with its reason; a listed case that
// passes fails the test too, so the list stays true.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xbase/Dates.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/FieldProvider.h"
#include "xbase/Numbers.h"
#include "xbase/ResultText.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

namespace {

using namespace xbase;

// Loads the reference suite's cases from a tab-separated table, evaluates each applicable case in
// a fresh Runtime and compares the outcome with the expected column. loadRows turns lines into Row
// values, prepare applies the row's settings and harness values, and check evaluates the
// expression and gives an Outcome. A raised Error is compared as the text describe builds, and a
// value as resultText shows it, with a fallback to numeric equality for numbers. The single test
// tallies outcomes against kKnownDifferences: an unlisted failure and a listed case that passes
// both fail it.
struct Row {
    int line = 0;
    std::string file, expr, expected, harness, type, value, settings, applicable;
};

// Empty fields are kept, so the column indexes stay fixed: "a\t\tb" gives three fields with an
// empty middle one, and a trailing tab gives a trailing empty field.
std::vector<std::string> splitTabs(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t t = s.find('\t', start);
        out.push_back(s.substr(start, t == std::string::npos ? std::string::npos : t - start));
        if (t == std::string::npos) break;
        start = t + 1;
    }
    return out;
}

// Works like splitTabs but with a separator of several characters, skipping sep.size() characters
// after each match: "a | b" split on " | " gives "a" and "b".
std::vector<std::string> splitOn(const std::string& s, const std::string& sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t t = s.find(sep, start);
        out.push_back(s.substr(start, t == std::string::npos ? std::string::npos : t - start));
        if (t == std::string::npos) break;
        start = t + sep.size();
    }
    return out;
}

// Column escapes: \\ \t \n \r and \xNN.
std::string unescape(const std::string& s) {
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash that is the last character is kept as it is.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            r += s[i];
            continue;
        }
        // An unknown escape yields the character itself, so "\\\\" gives a single backslash and
        // "\\q" gives "q".
        char c = s[++i];
        if (c == 't')
            r += '\t';
        else if (c == 'n')
            r += '\n';
        else if (c == 'r')
            r += '\r';
        else if (c == 'x' && i + 2 < s.size() + 1) {
            // The two characters after x are read as hexadecimal and then skipped; if fewer
            // remain, strtol reads what is there.
            r += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else
            r += c;
    }
    return r;
}

std::vector<Row> loadRows() {
    // TS_SOURCE_DIR comes from the build, so the test finds the table whatever the working
    // directory. Binary mode stops newline translation, so the bytes reach unescape unchanged.
    std::ifstream in(std::string(TS_SOURCE_DIR) + "/tests/fixtures/xbase-vectors.tsv", std::ios::binary);
    std::vector<Row> rows;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // n counts every line of the file, the skipped ones included, so r.line is the line number
        // in the file itself.
        ++n;
        if (n <= 2 || line.empty()) continue;  // comment and header
        auto c = splitTabs(line);
        // Lines with fewer than nine columns are dropped without notice.
        if (c.size() < 9) continue;
        Row r;
        r.line = n;
        // The key has the form "file:line" of the suite, which is the form kKnownDifferences uses,
        // for example "rt_hvm.prg:177".
        r.file = c[0] + ":" + c[1];
        r.expr = unescape(c[2]);
        r.expected = unescape(c[3]);
        r.harness = unescape(c[4]);
        r.type = c[5];
        r.value = c[6];
        r.settings = c[7];
        r.applicable = c[8];
        rows.push_back(std::move(r));
    }
    return rows;
}

// The table the cases read as w_TEST->TYPE_C and the like.
class TestTable : public FieldProvider {
public:
    // Serves fixed values for the fields of alias W_TEST, with name and alias compared without
    // case. Any other alias or field returns false and leaves out untouched.
    bool readField(std::string_view alias, std::string_view name, FieldCache&, Value& out) override {
        if (!equalsNoCase(alias, "W_TEST")) return false;
        std::string n = upperAscii(name);
        if (n == "TYPE_C")
            out = Value::text("<FieldValue>   ");
        else if (n == "TYPE_C_E")
            out = Value::text(std::string(15, ' '));
        else if (n == "TYPE_N_D")
            out = Value::number(101.127, 7, 3);
        else if (n == "TYPE_N_DE")
            out = Value::number(0.0, 7, 3);
        else if (n == "TYPE_N_I")
            out = Value::integer(100, 11);
        else if (n == "TYPE_L")
            out = Value::logical(true);
        else if (n == "TYPE_M")
            out = Value::text("<MemoValue>");
        else if (n == "TYPE_M_E")
            out = Value::text("");
        else
            return false;
        return true;
    }
    // Always reports area 1 as the previous one and succeeds only for W_TEST; nothing really
    // switches area, which is why restoreArea does nothing.
    bool selectForEval(std::string_view alias, int& previous) override {
        previous = 1;
        return equalsNoCase(alias, "W_TEST");
    }
    void restoreArea(int) override {}
    // TYPE_M and TYPE_M_E count as memo fields although readField hands them out as plain text.
    bool isMemoField(std::string_view alias, std::string_view name) override {
        return equalsNoCase(alias, "W_TEST") && (equalsNoCase(name, "TYPE_M") || equalsNoCase(name, "TYPE_M_E"));
    }
};

// An error as the regression harness prints it:
// "E 1 BASE 1071 Argument error (=) OS:0 #:0 A:2:C:A;N:1 F:S".
std::string describe(const Error& e) {
    // An absent subCode prints as 0, so the text always has the same number of fields before the
    // description.
    std::string s = "E " + std::to_string(e.genCode) + " " + e.subsystem + " " +
                    (e.subCode ? std::to_string(*e.subCode) : std::string("0")) + " " + e.description + " (" +
                    e.operation + ") OS:" + std::to_string(e.osCode) + " #:" + std::to_string(e.tries) + " ";
    // The argument part is left out when there are no arguments. Otherwise it gives the count,
    // then each argument as type letter, colon and text, separated by semicolons, with dates
    // written as "0d" followed by dtos.
    if (e.args && !e.args->empty()) {
        s += "A:" + std::to_string(e.args->size()) + ":";
        for (std::size_t i = 0; i < e.args->size(); ++i) {
            const Value& v = (*e.args)[i];
            if (i) s += ';';
            s += v.typeLetter();
            s += ':';
            if (v.isDate())
                s += "0d" + dtos(v.jdn());
            else
                s += resultText(v);
        }
        s += ' ';
    }
    std::string flags;
    if (e.canRetry) flags += 'R';
    if (e.canDefault) flags += 'D';
    if (e.canSubstitute) flags += 'S';
    // Flags appear in the order R, D, S, and the whole "F:" part is left out when none is set.
    if (!flags.empty()) s += "F:" + flags;
    return s;
}

std::string stripComment(std::string v) {
    // Each marker in turn cuts the value where it starts, so the result ends before the earliest
    // marker found: "CTOD('') (empty date)" becomes "CTOD('')".
    for (const char* c : {" (empty date)", " (memvar ", " (LOCAL ", " (reassigned ", " (stored "}) {
        std::size_t p = v.find(c);
        if (p != std::string::npos) v.resize(p);
    }
    return v;
}

// Settings and harness values of a case, applied to a fresh runtime.
void prepare(Runtime& rt, const Row& r) {
    // The settings column is "key=value;key=value"; entries without '=' are skipped.
    for (const auto& kv : splitOn(r.settings, ";")) {
        std::size_t eq = kv.find('=');
        if (eq != std::string::npos) rt.settings.apply(kv.substr(0, eq), kv.substr(eq + 1));
    }
    if (r.harness.empty()) return;
    // Harness items are separated by " | " and handled in order, so a later item can use a
    // variable that an earlier one set.
    for (const auto& item : splitOn(r.harness, " | ")) {
        if (item.rfind("SET: ", 0) == 0) {
            for (const auto& kv : splitOn(item.substr(5), ", ")) {
                std::size_t eq = kv.find('=');
                if (eq != std::string::npos) rt.settings.apply(kv.substr(0, eq), kv.substr(eq + 1));
            }
            continue;
        }
        // The helper returns the length of the default number text in three columns, a blank, then
        // the text itself: a six-character text "    12" gives "  6     12".
        if (item.rfind("helper RTSTR", 0) == 0) {
            rt.functions().add("RTSTR", [](Runtime&, Args& a) {
                std::string s = formatNumberDefault(a[0]);
                return Value::text(formatNumber(Value::integer(static_cast<std::int64_t>(s.size())), 3, 0) + " " + s);
            });
            continue;
        }
        std::size_t eq = item.find('=');
        // find returns npos when there is no "->", which is never below eq, so only items whose
        // "->" comes before '=' (field values) are skipped.
        if (eq == std::string::npos || item.find("->") < eq) continue;  // fields come from TestTable
        std::string name = item.substr(0, eq), value = stripComment(item.substr(eq + 1));
        // Values that describe assignments made elsewhere have no literal to evaluate, so no
        // variable is set for them.
        if (value.rfind("assigned inside", 0) == 0 || value.rfind("non-literal", 0) == 0) continue;
        if (value.rfind("#define ", 0) == 0) value = value.substr(8);
        // The value text is evaluated in the runtime being prepared, so it sees the settings
        // applied above.
        rt.set(name, evaluate(rt, value));
    }
}

// numericOnly marks a pass reached only through the numeric fallback in check.
struct Outcome {
    bool pass = false;
    bool numericOnly = false;  // same number, shown differently
    std::string got;
};

// Each case gets its own Runtime and TestTable, so settings and variables of one row never reach
// the next.
Outcome check(const Row& r) {
    Outcome o;
    TestTable table;
    Runtime rt;
    // The hook is installed before prepare, so harness values and the case's expression are
    // evaluated under the same error handling.
    rt.setErrorHook(&Runtime::raiseEveryError);
    rt.setFieldProvider(&table);
    Value v;
    try {
        prepare(rt, r);
        v = evaluate(rt, r.expr);
    } catch (const Error& e) {
        o.got = describe(e);
        // An error passes only when the row expects an error and the described text matches the
        // unescaped value column exactly.
        o.pass = r.type == "error" && o.got == unescape(r.value);
        return o;
    } catch (const std::exception& e) {
        // Any other exception fails the case, whatever the row expects.
        o.got = std::string("C++ exception: ") + e.what();
        return o;
    }
    o.got = resultLine(v);
    // For type "expr" the expected column is itself an expression, evaluated afterwards in the
    // same runtime; a pass needs the same type and the same result text.
    if (r.type == "expr") {
        try {
            Value want = evaluate(rt, r.expected);
            o.pass = want.type() == v.type() && resultText(want) == resultText(v);
        } catch (const Error& e) {
            o.got += "  (expected side failed: " + ERRORMESSAGE(e) + ")";
        }
        return o;
    }
    // Otherwise the type column must be exactly one letter, equal to the result's type letter.
    if (r.type.size() != 1 || r.type[0] != v.typeLetter()) return o;
    std::string want = unescape(r.value);
    std::string text = resultText(v);
    if (text == want) {
        o.pass = true;
    } else if (v.isNumber()) {
        // The suite compares numbers by value; its expected text is the literal it wrote.
        char* end = nullptr;
        double w = std::strtod(want.c_str(), &end);
        // The explicit empty check matters because strtod of "" leaves end at the terminator. With
        // it, expected "1.50" and got "1.5" pass by value, while "1.50x" never does.
        if (end && *end == '\0' && !want.empty() && w == std::strtod(text.c_str(), nullptr)) {
            o.pass = true;
            o.numericOnly = true;
        }
    }
    return o;
}

// Cases of the suite where this runtime differs on purpose or has not caught up yet, by
// the suite's file and line.
struct KnownDifference {
    const char* where;
    const char* reason;
};
// Keys are "file:line" of the suite, matched exactly against Row::file.
constexpr KnownDifference kKnownDifferences[] = {
    {"rt_hvm.prg:177", "the system's expressions hold no objects: TYPE() of an object variable is \"U\""},
    {"rt_hvm.prg:179", "the system's expressions hold no code blocks: TYPE() of a block variable is \"U\""},
};

// A linear search; the list is short and each key is expected once.
const KnownDifference* knownDifference(const std::string& where) {
    for (const KnownDifference& k : kKnownDifferences)
        if (where == k.where) return &k;
    return nullptr;
}

TEST(RegressionVectors, AgreeWithTheReferenceRuntime) {
    std::vector<Row> rows = loadRows();
    // Fewer than 1000 rows means the table is missing or cut short, and nothing else is worth
    // checking then.
    ASSERT_GT(rows.size(), 1000u) << "tests/fixtures/xbase-vectors.tsv not found or short";
    int applicable = 0, passed = 0, numericOnly = 0, known = 0;
    std::ostringstream failures, stale;
    for (const Row& r : rows) {
        // Only rows whose applicable column starts with "yes" are run or counted.
        if (r.applicable.rfind("yes", 0) != 0) continue;
        ++applicable;
        Outcome o = check(r);
        const KnownDifference* k = knownDifference(r.file);
        if (o.pass) {
            ++passed;
            if (o.numericOnly) ++numericOnly;
            // A listed case that passes is reported as stale rather than silently accepted, which
            // keeps the list accurate.
            if (k) stale << "  " << r.file << " passes now: take it off the list (" << k->reason << ")\n";
        } else if (k) {
            ++known;
        } else {
            // Each failure shows the table line, the suite location, the expression, the expected
            // type and value, and what came out.
            failures << "  line " << r.line << " " << r.file << ": " << r.expr << "\n      want " << r.type << " ["
                     << r.value << "]\n      got  [" << o.got << "]\n";
        }
    }
    // The summary is printed even when the test passes, so the pass counts stay visible.
    std::printf(
        "regression vectors: %d of %d applicable cases pass, %d of them by numeric value only; "
        "%d known differences\n",
        passed, applicable, numericOnly, known);
    EXPECT_TRUE(failures.str().empty()) << "cases that differ from the reference:\n" << failures.str();
    EXPECT_TRUE(stale.str().empty()) << stale.str();
}

}  // namespace
