#include "ticket/ScriptFile.h"

#include <fstream>

#include "ports/Paths.h"
#include "xbase/Text.h"

namespace ticket {

ScriptNames scriptNames(std::string_view stat, int format, std::string_view cartype) {
    std::string suffix = stat == "1" ? "1" : "2";
    if (format == 2) suffix += "X";
    suffix += ".txt";
    ScriptNames n;
    n.generalFile = "ticket" + suffix;
    std::string_view code = xbase::trimBlanks(cartype);
    // No type, no type file; and a code that would lead out of the folder names none.
    bool usable = !code.empty() && code.find_first_of("/\\:") == std::string_view::npos;
    if (usable) n.typeFile = std::string(code.substr(0, 7)) + suffix;
    return n;
}

std::string chooseScript(const std::string& folder, std::string_view stat, int format, std::string_view cartype) {
    ScriptNames n = scriptNames(stat, format, cartype);
    if (!n.typeFile.empty() && ports::pathExists(folder + n.typeFile)) return ports::resolvePath(folder + n.typeFile);
    return ports::resolvePath(folder + n.generalFile);
}

namespace {

// Builds lines from bytes given in pieces, keeping at most 200 characters of each, so a
// file of any size costs no more than its lines.
class LineSplitter {
public:
    // False once a Ctrl-Z has ended the file.
    bool feed(std::string_view bytes) {
        for (char c : bytes) {
            if (c == '\x1A') {
                done_ = true;
                break;
            }
            if (afterCr_ && c == '\n') {  // the LF of a CR LF
                afterCr_ = false;
                continue;
            }
            afterCr_ = c == '\r';
            if (c == '\r' || c == '\n') {
                lines_.push_back(std::move(cur_));
                cur_.clear();
                open_ = false;
                continue;
            }
            open_ = true;
            if (cur_.size() < kScriptLineWidth) cur_ += c;
        }
        return !done_;
    }
    std::vector<std::string> finish() {
        if (open_) lines_.push_back(std::move(cur_));
        return std::move(lines_);
    }

private:
    std::vector<std::string> lines_;
    std::string cur_;
    bool open_ = false;  // a line has begun and not ended
    bool afterCr_ = false;
    bool done_ = false;
};

}  // namespace

std::vector<std::string> splitScriptLines(std::string_view bytes) {
    LineSplitter s;
    s.feed(bytes);
    return s.finish();
}

std::optional<std::vector<std::string>> readScriptLines(const std::string& path) {
    std::ifstream in(ports::resolvePath(path), std::ios::binary);
    if (!in) return std::nullopt;
    LineSplitter s;
    std::string buf(1 << 16, '\0');
    for (;;) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        std::streamsize got = in.gcount();
        if (got > 0 && !s.feed(std::string_view(buf.data(), static_cast<size_t>(got)))) break;
        if (!in) break;
    }
    if (in.bad()) return std::nullopt;
    return s.finish();
}

}  // namespace ticket
