#include "ticket/TicketStyle.h"

#include <cmath>
#include <string>

#include "xbase/Numbers.h"
#include "xbase/Runtime.h"

namespace ticket {

namespace {

// A numeric setting held as text ("8", "-30"); a number where one is held already.
int whole(const xbase::Runtime& rt, const std::string& name) {
    const xbase::Value& v = rt.get(name);
    double d = v.isNumber() ? v.num() : xbase::textToNumber(v.isText() ? v.str() : std::string());
    if (!(std::fabs(d) < 1e6)) return 0;  // nonsense (or NaN) in the file: the default
    return static_cast<int>(d);
}

}  // namespace

ports::Font fontSlot(const xbase::Runtime& rt, int slot) {
    std::string n = std::to_string(slot);
    ports::Font f;
    f.face = rt.get("CFONT" + n).textOrEmpty();
    f.width = std::abs(whole(rt, "CWIDTH" + n));
    f.height = whole(rt, "CHEIGHT" + n);
    return f;
}

TicketStyle ticketStyle(const xbase::Runtime& rt) {
    TicketStyle s;
    for (int i = 0; i < 3; ++i) {
        s.fonts[i] = fontSlot(rt, 4 + i);
        s.pens[i].width = std::max(0, whole(rt, "CPEN" + std::to_string(i + 1)));
    }
    return s;
}

}  // namespace ticket
