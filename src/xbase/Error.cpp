#include "xbase/Error.h"

#include <utility>

namespace xbase {

Error::Error(int gen, std::string subsys, int sub, std::string desc, std::string op)
    : genCode(gen),
      subsystem(std::move(subsys)),
      subCode(sub),
      description(std::move(desc)),
      operation(std::move(op)) {}

const char* Error::what() const noexcept {
    try {
        what_ = ERRORMESSAGE(*this);
    } catch (...) {
        return "error";
    }
    return what_.c_str();
}

std::string ERRORMESSAGE(const Error& e) {
    std::string m;
    if (e.osCode == 0) {
        m = e.severity > 1 ? "Error " : "Warning ";
    } else {
        m = "(DOS Error " + std::to_string(e.osCode) + ") ";
    }
    m += e.subsystem.empty() ? std::string("???") : e.subsystem;
    m += e.subCode ? "/" + std::to_string(*e.subCode) : std::string("/???");
    if (!e.description.empty()) m += "  " + e.description;
    if (!e.filename.empty()) {
        m += ": " + e.filename;
    } else if (!e.operation.empty()) {
        m += ": " + e.operation;
    }
    return m;
}

}  // namespace xbase
