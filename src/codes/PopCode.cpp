#include "codes/PopCode.h"

#include <optional>

#include "codes/BrowserSession.h"
#include "codes/CodeTables.h"
#include "store/TableHelpers.h"
#include "xbase/Text.h"

namespace codes {

namespace {

// The entry as a whole key of the code index: what the field holds, blank-padded to the
// key's width (a field narrower than the key still names a whole code). None when it
// holds more than a code can.
std::optional<std::string> wholeKey(std::string_view upper, int keySize) {
    std::string s = xbase::trimTrailing(upper);
    if (s.size() > static_cast<std::size_t>(keySize)) return std::nullopt;
    s.resize(static_cast<std::size_t>(keySize), ' ');
    return s;
}

void reselect(core::Context& cx, std::string_view returnAlias, int previous) {
    if (returnAlias.empty() || !cx.areas().select(returnAlias)) cx.areas().select(previous);
}

}  // namespace

PickResult POPCODE(core::Context& cx, CodeScreens& picker, PopMode mode, int table, std::string_view entryText,
                   std::string_view variable, std::string_view returnAlias) {
    TS_PROCEDURE(cx.procedures(), "POPCODE");
    const CodeTable info = codeTable(table, cx.variableText("CTABLE"));
    const int previous = cx.areas().selected();
    PickResult given{false, std::string(entryText)};
    auto answer = [&](const PickResult& r) {
        if (!variable.empty()) cx.rt().set(variable, xbase::Value::text(r.value));
        reselect(cx, returnAlias, previous);
        return r;
    };

    int area = cx.areas().areaOf(info.file);
    if (area == 0) {
        store::HelperContext hc = cx.helpers();
        if (!store::OPEN(hc, cx.text("CDRV1"), store::schemaOf(info.file), false, info.file)) {
            // The list's own screen closes everything; a calling screen keeps its tables.
            if (mode == PopMode::Maintenance) {
                cx.areas().closeAll();
                return {};
            }
            return answer(given);
        }
        area = cx.areas().areaOf(info.file);
    }
    cx.areas().select(area);
    store::Table& t = *cx.areas().table(area);
    if (t.order() == 0 && t.orderCount() > 0) t.setOrder(1);

    const std::string upper = upperCode(entryText);
    std::optional<std::string> key = wholeKey(upper, t.index(t.order()).keySize());
    const bool found = key && t.seekKey(*key);
    if (found && mode == PopMode::PickList) return answer({true, t.get("CODE").str()});

    std::string filter;
    if (found) {
        filter = std::string(entryText);
    } else {
        std::string trimmed = xbase::trimTrailing(upper);
        if (!trimmed.empty() && t.seekKey(trimmed))
            filter = trimmed;
        else
            t.goTop();
    }

    BrowserSession session(cx, picker, mode, table, area, filter);
    session.opened();
    picker.list(session);
    session.closed();

    if (mode == PopMode::Maintenance) {
        cx.areas().closeAll();
        return {};
    }
    // OK on an empty list has no row to take: the field keeps what was typed.
    if (session.lpAccept && !t.eof()) return answer({true, t.get("CODE").str()});
    return answer(given);
}

}  // namespace codes
