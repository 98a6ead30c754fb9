/*
 * Builds the text of Error.log and gathers the machine facts it shows. gatherSystemFacts fills a
 * ReportInput from /proc, uname and malloc's statistics. buildErrorReport turns that input into CR
 * LF lines in fixed sections and keeps the stack lines apart for the dialog. The helpers in the
 * anonymous namespace give the fixed-width number forms the sections use.
 */
#include "core/ErrorReport.h"

#include <malloc.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "xbase/Numbers.h"
#include "xbase/ResultText.h"

namespace core {

namespace {

// Right-aligns n in width blanks; a longer number is kept whole, so 12345 in width 3 stays
// "12345".
std::string str(std::int64_t n, int width) {
    std::string s = std::to_string(n);
    if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
    return s;
}

// Pads with blanks on the right up to width and never cuts a longer text.
std::string padRight(std::string s, std::size_t width) {
    if (s.size() < width) s.append(width - s.size(), ' ');
    return s;
}

// A number with the picture "9,999,999": right-aligned in 9, commas between digits. A
// program file of 10 MB or more (a build with debugging information) is shown whole
// rather than as the picture's asterisks.
std::string grouped7(std::int64_t n) {
    // Negative sizes show as 0. For example, 12345 gives "12,345" padded to "   12,345", and
    // 1234567 fills the nine places as "1,234,567".
    if (n < 0) n = 0;
    std::string digits = std::to_string(n), out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return out.size() < 9 ? std::string(9 - out.size(), ' ') + out : out;
}

// "9999999": right-aligned in 7.
std::string pic7(std::int64_t n) { return n > 9'999'999 || n < -999'999 ? "*******" : str(n, 7); }

// Hours do not wrap at a day: 3725 seconds gives "01:02:05" and 90000 gives "25:00:00".
std::string hms(std::int64_t seconds) {
    char b[32];
    std::snprintf(b, sizeof b, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return b;
}

const char* flag(bool b) { return b ? ".T." : ".F."; }

}  // namespace

// Texts are quoted so that leading or trailing blanks and an empty text stay visible; other values
// use their result text.
std::string describeValue(const xbase::Value& v) {
    if (v.isText()) return "\"" + v.str() + "\"";
    return xbase::resultText(v);
}

ErrorReport buildErrorReport(const ReportInput& in) {
    ErrorReport r;
    std::string& o = r.text;
    // Every line ends in CR LF, on every platform.
    auto line = [&o](const std::string& s) { o += s + "\r\n"; };

    line("Application");
    line("===========");
    line("   Path and name: " + in.programPath + " (" + std::to_string(in.programBits) + " bits)");
    line("   Size: " + grouped7(in.programSize) + " bytes");
    line("   Time from start: " + hms(in.secondsFromStart));
    line("   Error occurred at: " + in.date + ", " + in.time);
    line("   Error description: " + xbase::ERRORMESSAGE(in.error));
    // Where the failing text came from (a key of TRUCK.INI, a script line), when known.
    if (!in.error.place.empty()) line("   Error place: " + in.error.place);
    if (in.error.args) {
        line("   Args:");
        int i = 0;
        for (const auto& a : *in.error.args)
            line("     [" + str(++i, 4) + "] = " + a.typeLetter() + "   " + xbase::resultText(a));
    }

    line("");
    line("Stack Calls");
    line("===========");
    int level = 0;
    for (const auto& f : in.callers) {
        // At most 72 frames are looked at. Unnamed frames count toward that limit but print
        // nothing and are kept out of stackLines.
        if (++level > 72) break;
        if (!f.name || !*f.name) continue;
        std::string s = "   Called from: " + std::string(f.module ? f.module : "") + " => " + f.name + "(" +
                        std::to_string(f.line) + ")";
        line(s);
        r.stackLines.push_back(s);
    }

    line("");
    line("System");
    line("======");
    line("   CPU type: " + in.cpuName + " " + std::to_string(in.cpuMhz) + " Mhz");
    // Whole mebibytes plus one, so exactly 8 GiB shows as 8193 megs and 0 shows as 1.
    line("   Hardware memory: " + std::to_string(in.memoryBytes / (1024 * 1024) + 1) + " megs");
    line("");
    line("   Free System resources: 0 %");
    line("        GDI    resources: 0 %");
    line("        User   resources: 0 %");
    line("   Compiler version: " + in.compilerVersion);
    line("   Windows version: " + std::to_string(in.osMajor) + "." + std::to_string(in.osMinor) + ", Build " +
         std::to_string(in.osBuild) + " " + in.osExtra);
    line("");
    line("   Windows total applications running: " + std::to_string(in.applications.size()));
    int n = 0;
    for (const auto& a : in.applications) line("    " + str(++n, 3) + " " + a);

    line("");
    line("Variables in use");
    line("================");
    line("   Procedure     Type   Value");
    line("   ==========================");
    level = 0;
    // Only the procedure names are listed, under the same 72-frame limit as the stack; the type
    // and value columns stay empty.
    for (const auto& f : in.callers) {
        if (++level > 72) break;
        if (f.name && *f.name) line("   " + std::string(f.name));
    }

    line("");
    line("Linked RDDs");
    line("===========");
    for (const auto& d : in.rdds) line("   " + d);

    line("");
    line("DataBases in use");
    line("================");
    for (const auto& t : in.tables) {
        line("");
        // The selected area is marked "=> " and the alias is padded to 15, so the columns line up
        // for aliases up to that length.
        line(str(t.area, 3) + ": " + (t.selected ? "=> " : "   ") + padRight(t.alias, 15) + std::string(20, ' ') +
             "RddName: " + t.rdd);
        line("     ==============================");
        line("     RecNo    RecCount    BOF   EOF");
        // pic7 turns a count above 9,999,999 into asterisks rather than widening the column.
        line("    " + pic7(t.recno) + std::string(6, ' ') + pic7(t.reccount) + std::string(6, ' ') + flag(t.bof) +
             "   " + flag(t.eof));
        line("");
        line("     Indexes in use " + std::string(23, ' ') + "TagName");
        int k = 0;
        for (const auto& ord : t.orders) {
            // At most 15 index orders and 8 relations per table are listed; the rest are dropped.
            if (++k > 15) break;
            line(std::string(8, ' ') + (ord.current ? "=> " : "   ") + padRight(ord.key, 35) + ord.name);
        }
        line("");
        line("     Relations in use");
        k = 0;
        for (const auto& rel : t.relations) {
            if (++k > 8) break;
            line(std::string(8, ' ') + std::to_string(k) + ": TO " + rel.expression + " INTO " + rel.child);
        }
    }

    line("");
    line("Classes in use:");
    line("===============");
    n = 0;
    for (const auto& c : in.classes) line("   " + str(++n, 3) + " " + c);

    line("");
    line("Memory Analysis");
    line("===============");
    // Only the count of the runtime's variables is shown, not their values.
    line(std::string(6, ' ') + std::to_string(in.staticVariables) + " Static variables");
    line("");
    line("   Dynamic memory consume:");
    line("      Actual  Value: " + std::to_string(in.memoryInUse) + " bytes");
    line("      Highest Value: " + std::to_string(in.memoryHighest) + " bytes");
    return r;
}

namespace {

// The value after "key" and a colon on the first line of a /proc file that starts with key.
std::string procField(const char* file, const std::string& key) {
    // A missing or unreadable file yields no lines, so the result is "". Lines that start with the
    // key but lack a colon are passed over.
    std::ifstream in(file);
    std::string l;
    while (std::getline(in, l)) {
        if (l.compare(0, key.size(), key) != 0) continue;
        auto colon = l.find(':');
        if (colon == std::string::npos) continue;
        auto v = l.substr(colon + 1);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.erase(0, 1);
        return v;
    }
    return {};
}

}  // namespace

void gatherSystemFacts(ReportInput& in) {
    char exe[4096];
    // readlink does not end the text with a NUL, so one byte is kept free for it below. A failure
    // leaves the path and size unset.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        exe[n] = '\0';
        in.programPath = exe;
        // Opening at the end makes tellg the file's size in bytes.
        std::ifstream f(exe, std::ios::binary | std::ios::ate);
        if (f) in.programSize = static_cast<std::int64_t>(f.tellg());
    }
    in.programBits = static_cast<int>(sizeof(void*) * 8);
    in.cpuName = procField("/proc/cpuinfo", "model name");
    in.cpuMhz = static_cast<int>(xbase::textToNumber(procField("/proc/cpuinfo", "cpu MHz")));
    // MemTotal in /proc/meminfo is in kB, hence the factor of 1024.
    in.memoryBytes = static_cast<std::int64_t>(xbase::textToNumber(procField("/proc/meminfo", "MemTotal"))) * 1024;
#if defined(__clang__)
    in.compilerVersion = "Clang " __clang_version__;
#elif defined(__GNUC__)
    in.compilerVersion = "GCC " __VERSION__;
#endif
    struct utsname u {};
    if (::uname(&u) == 0) {
        int a = 0, b = 0, c = 0;
        // Any part of the release text that sscanf cannot read stays 0.
        std::sscanf(u.release, "%d.%d.%d", &a, &b, &c);
        in.osMajor = a;
        in.osMinor = b;
        in.osBuild = c;
        in.osExtra = std::string(u.sysname) + " " + u.release;
    }
    std::string comm;
    // Only the first word of the process name is read, and it becomes the sole entry of the
    // application list.
    std::ifstream("/proc/self/comm") >> comm;
    if (!comm.empty()) in.applications = {comm};
    struct mallinfo2 mi = ::mallinfo2();
    // The bytes handed out from the main heap plus those in mmapped blocks.
    in.memoryInUse = static_cast<std::int64_t>(mi.uordblks + mi.hblkhd);
    // Another allocator (a sanitizer's) leaves malloc's figures at 0: the resident size
    // then stands for the memory in use.
    if (in.memoryInUse == 0)
        in.memoryInUse = static_cast<std::int64_t>(xbase::textToNumber(procField("/proc/self/status", "VmRSS"))) * 1024;
    // VmHWM, the peak resident size in kB, stands for the highest memory use.
    in.memoryHighest = static_cast<std::int64_t>(xbase::textToNumber(procField("/proc/self/status", "VmHWM"))) * 1024;
}

}  // namespace core
