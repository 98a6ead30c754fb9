// tsdb eval 'EXPR': evaluates one expression and prints "T<TAB>text" (see
// xbase/ResultText.h), so an installer can try a formula with sample values.
#include <cstdio>
#include <string>

#include "Commands.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/ResultText.h"
#include "xbase/Runtime.h"

namespace tsdb {

// The extern declaration gives this namespace-scope const external linkage, so main.cpp's command
// table can refer to it.
extern const char* const kEvalUsage;
const char* const kEvalUsage =
    "[--set NAME=VALUE]... [--var NAME=EXPR]... 'EXPR'\n"
    "      Evaluates EXPR and prints one line TYPE<TAB>VALUE. Texts are printed between\n"
    "      double quotes as the CP874 bytes they hold (not converted to UTF-8).\n"
    "      --set: DATEFORMAT (e.g. dd/mm/yyyy, yyyy-mm-dd), CENTURY, EPOCH, DECIMALS,\n"
    "      FIXED, EXACT (ON/OFF). Defaults: dd/mm/yyyy, century on, epoch 1980,\n"
    "      decimals 2, fixed and exact off.\n"
    "      --var NAME=EXPR defines a working variable from an expression first.\n"
    "      --raise: report a division by zero as an error instead of giving 0.\n"
    "      -- before EXPR: EXPR may begin with \"--\".\n"
    "      On an error the error message goes to stderr and the exit code is 1.";

// Arguments are handled in order, so each --set or --var changes rt before later --var expressions
// and the final expression are evaluated. Exit codes: 2 for usage errors, 1 for an xbase::Error, 0
// after printing the result line.
int runEval(const Args& args) {
    xbase::Runtime rt;
    std::string expr;
    bool haveExpr = false;
    try {
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& a = args[i];
            // A --set or --var with no value after it falls through to the final else and is
            // reported as an unexpected argument.
            if ((a == "--set" || a == "--var") && i + 1 < args.size()) {
                const std::string& kv = args[++i];
                std::size_t eq = kv.find('=');
                // A missing '=' or an empty name (such as "=5") is refused; an empty value is
                // passed on.
                if (eq == std::string::npos || eq == 0) {
                    std::fprintf(stderr, "tsdb eval: %s needs NAME=VALUE, got '%s'\n", a.c_str(), kv.c_str());
                    return 2;
                }
                std::string name = kv.substr(0, eq), value = kv.substr(eq + 1);
                if (a == "--set") {
                    if (!rt.settings.apply(name, value)) {
                        std::fprintf(stderr, "tsdb eval: unknown setting or value '%s'\n", kv.c_str());
                        return 2;
                    }
                } else {
                    // The expression is evaluated with only the settings given before it, so a
                    // --set that comes later does not affect it.
                    rt.set(name, xbase::evaluate(rt, value));
                }
            } else if (a == "--" && !haveExpr && i + 2 == args.size()) {
                expr = args[++i];  // an expression that itself starts with "--"
                haveExpr = true;
            } else if (a == "--raise") {
                rt.setErrorHook(&xbase::Runtime::raiseEveryError);
            } else if (!haveExpr && (a.empty() || a[0] != '-' || a.size() == 1 || a[1] != '-')) {
                expr = a;
                haveExpr = true;
            } else {
                std::fprintf(stderr, "tsdb eval: unexpected argument '%s'\nusage: tsdb eval %s\n", a.c_str(),
                             kEvalUsage);
                return 2;
            }
        }
        if (!haveExpr) {
            std::fprintf(stderr, "usage: tsdb eval %s\n", kEvalUsage);
            return 2;
        }
        xbase::Value v = xbase::evaluate(rt, expr);
        std::string line = xbase::resultLine(v);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        return 0;
    } catch (const xbase::Error& e) {
        std::fprintf(stderr, "%s\n", xbase::ERRORMESSAGE(e).c_str());
        return 1;
    }
}

}  // namespace tsdb
