#pragma once
// Page-layout format lines for tests, each field in its column: the section letter in
// column 1, the command in 3-4, the sub-command in 6-10, the number A in 12-16 and the
// rest (B, C, the expressions) from column 18.
#include <string>

namespace reportstest {

inline std::string layoutLine(char section, const std::string& command, const std::string& sub = "",
                              const std::string& a = "", const std::string& rest = "") {
    std::string sub5 = sub;
    sub5.resize(5, ' ');
    std::string a5 = a;
    a5.resize(5, ' ');
    std::string line = std::string(1, section) + " " + command + " " + sub5 + " " + a5 + " " + rest;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// A setting line: the name in columns 1-7, the value from column 9.
inline std::string settingLine(const std::string& name, const std::string& value) {
    std::string n = name;
    n.resize(8, ' ');
    return n + value;
}

}  // namespace reportstest
