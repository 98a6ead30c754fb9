// Compiles and evaluates arbitrary text as an expression, with a few working variables
// and a table with fields: no crash, hang or unbounded memory on any input. Errors of the
// language (syntax, types, limits) are the expected outcome for most inputs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/FieldProvider.h"
#include "xbase/ResultText.h"
#include "xbase/Runtime.h"
#include "xbase/Text.h"

namespace {

class Table : public xbase::FieldProvider {
public:
    bool readField(std::string_view alias, std::string_view name, xbase::FieldCache&, xbase::Value& out) override {
        if (!alias.empty() && !xbase::equalsNoCase(alias, "WDATA") && alias != "1") return false;
        if (xbase::equalsNoCase(name, "W1"))
            out = xbase::Value::integer(31000, 6);
        else if (xbase::equalsNoCase(name, "TRUCK"))
            out = xbase::Value::text("70-1234   ");
        else if (xbase::equalsNoCase(name, "DAYIN"))
            out = xbase::Value::date(2459644);
        else if (xbase::equalsNoCase(name, "PRICE"))
            out = xbase::Value::number(2.3345, 7, 4);
        else
            return false;
        return true;
    }
    bool selectForEval(std::string_view alias, int& previous) override {
        previous = 1;
        return xbase::equalsNoCase(alias, "WDATA") || alias == "1";
    }
    void restoreArea(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Table table;
    xbase::Runtime rt;
    rt.setFieldProvider(&table);
    rt.maxStringLength = 1 << 20;  // keeps each input quick; the limit itself is what is tested
    rt.set("CUNIT", xbase::Value::text("sqm"));
    rt.set("NET", xbase::Value::integer(18500));
    rt.set("F", xbase::Value::text("NET / 1000"));
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Settings vary with the first byte so that every format path is reached.
    if (size > 0) {
        std::uint8_t b = data[0];
        rt.settings.exact = b & 1;
        rt.settings.fixed = b & 2;
        rt.settings.decimals = (b >> 2) & 7;
        if (b & 32) rt.settings.setDateFormat("yyyy.mm:dd");
        if (b & 64) rt.settings.setCentury(false);
    }
    try {
        xbase::Expression e = xbase::Expression::compile(rt, text);
        for (int i = 0; i < 2; ++i) {
            xbase::Value v = e.eval();
            std::string line = xbase::resultLine(v);
            if (line.empty()) __builtin_trap();
        }
    } catch (const xbase::Error& err) {
        if (xbase::ERRORMESSAGE(err).empty()) __builtin_trap();
    }
    return 0;
}
