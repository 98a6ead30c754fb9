// Date functions: DATE, DTOC, DTOS, CTOD, STOD, the parts of a date and their names.
#include "xbase/Dates.h"
#include "xbase/functions/Support.h"

namespace xbase::fn {

namespace {

Value DATE(Runtime& rt, Args&) { return Value::date(rt.clock().now().jdn); }

Value DTOC(Runtime& rt, Args& a) {
    if (!a[0].isDate()) return argError(rt, a, 1118, "DTOC");
    std::string s;
    // The settings' date plan appends the date text to the empty string, which is then moved into
    // the result.
    rt.settings.datePlan().append(s, a[0].jdn());
    return Value::text(std::move(s));
}

Value DTOS(Runtime& rt, Args& a) {
    if (!a[0].isDate()) return argError(rt, a, 1120, "DTOS");
    return Value::text(dtos(a[0].jdn()));
}

Value CTOD(Runtime& rt, Args& a) {
    if (!a[0].isText()) return argError(rt, a, 1119, "CTOD");
    // Parsing follows the settings' date format and epoch, so the same text can give another date
    // under other settings.
    return Value::date(ctod(a[0].str(), rt.settings.dateFormat(), rt.settings.epoch));
}

// A non-text argument gives the empty date 0 rather than an argument error.
Value STOD(Runtime&, Args& a) { return Value::date(a[0].isText() ? xbase::stod(a[0].str()) : 0); }

// YEAR, MONTH, DAY and DOW: 0 for the empty date; widths 5 and 3 as the runtime gives.
template <int Part>
Value datePart(Runtime& rt, Args& a) {
    // Indexed by Part (0 year, 1 month, 2 day, 3 weekday): the error code and name reported for a
    // non-date argument.
    static const int codes[4] = {1112, 1113, 1114, 1115};
    static const char* names[4] = {"YEAR", "MONTH", "DAY", "DOW"};
    if (!a[0].isDate()) return argError(rt, a, codes[Part], names[Part]);
    Ymd d = ymdFromDate(a[0].jdn());
    // The weekday comes from dayOfWeek on the Julian day, not from the split date.
    int v = Part == 0 ? d.year : Part == 1 ? d.month : Part == 2 ? d.day : dayOfWeek(a[0].jdn());
    return Value::integer(v, Part == 0 ? 5 : 3);
}

Value CMONTH(Runtime& rt, Args& a) {
    if (!a[0].isDate()) return argError(rt, a, 1116, "CMONTH");
    return Value::text(monthNameEn(ymdFromDate(a[0].jdn()).month));
}

Value CDOW(Runtime& rt, Args& a) {
    if (!a[0].isDate()) return argError(rt, a, 1117, "CDOW");
    return Value::text(dayNameEn(dayOfWeek(a[0].jdn())));
}

}  // namespace

void registerDateFunctions(FunctionRegistry& r) {
    r.add("DATE", DATE);
    r.add("DTOC", DTOC);
    r.add("DTOS", DTOS);
    r.add("CTOD", CTOD);
    r.add("STOD", STOD);
    // HB_STOD is a second name bound to the same handler.
    r.add("HB_STOD", STOD);
    r.add("YEAR", datePart<0>);
    r.add("MONTH", datePart<1>);
    r.add("DAY", datePart<2>);
    r.add("DOW", datePart<3>);
    r.add("CMONTH", CMONTH);
    r.add("CDOW", CDOW);
}

}  // namespace xbase::fn
