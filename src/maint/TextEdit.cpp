/*
 * Loads a text file for editing and writes it back. load() reads the bytes whole and refuses files
 * over kEditorLimit or that are not CP874 text. It remembers the first line end and shows the
 * bytes as UTF-8 with "\n" line ends. save() keeps original_ when the text is unchanged; otherwise
 * it converts back to CP874 with the remembered line end. It then writes the file whole and
 * records the sizes in the audit trail, and original_ and shown_ become the saved state.
 */
#include "maint/TextEdit.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/AuditRecord.h"
#include "ports/WholeFile.h"
#include "xbase/Cp874.h"

namespace maint {

namespace {

// Control bytes a text file of the system may hold besides its line ends: TAB, form feed
// and the end-of-file mark of old editors.
bool allowedControl(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A; }

bool isCp874Text(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c < 0x20 && !allowedControl(c)) return false;
        if (c >= 0x80 && !xbase::cp874Defined(c)) return false;
    }
    return true;
}

// Finds the line end for edited text from the file's first line break: "a\r\nb\nc" gives "\r\n",
// and a file with no break gets "\r\n".
std::string firstLineEnd(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return "\n";
        if (bytes[i] == '\r') return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\r\n";
}

// Turns CR LF and lone CR into "\n", so "a\r\nb\rc" becomes "a\nb\nc"; a "\n" stays as it is.
std::string toNewlines(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            out += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

std::string withLineEnd(const std::string& text, const std::string& end) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += end;
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string textEditDescription(const std::string& path) {
    // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, so the whole
    // path is kept.
    return "TEXT EDIT " + path.substr(path.find_last_of("/\\") + 1);
}

TextEditSession::Load TextEditSession::load(const std::string& path) {
    path_ = path;
    refusal_.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        refusal_ = "FILE:" + path + " OPEN ERROR !";
        return Load::Unreadable;
    }
    in.seekg(0, std::ios::end);
    const auto size = static_cast<std::size_t>(in.tellg());
    if (size > kEditorLimit) {
        refusal_ = "FILE:" + path + " IS LARGER THAN THE EDITOR'S " + std::to_string(kEditorLimit) + " BYTES !";
        return Load::TooLarge;
    }
    in.seekg(0);
    original_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!isCp874Text(original_)) {
        refusal_ = "FILE:" + path + " IS NOT A THAI (CODE PAGE 874) TEXT FILE !";
        return Load::NotText;
    }
    lineEnd_ = firstLineEnd(original_);
    shown_ = xbase::cp874ToUtf8(toNewlines(original_));
    return Load::Ok;
}

bool TextEditSession::save(const std::string& edited) {
    refusal_.clear();
    // An edited text must survive the round trip through CP874. A character the code page lacks
    // would come back different, so the save is refused before anything is written.
    if (edited != shown_ && xbase::cp874ToUtf8(xbase::utf8ToCp874(edited)) != edited) {
        refusal_ = "THE TEXT HOLDS CHARACTERS THAT CODE PAGE 874 CANNOT WRITE !";
        return false;
    }
    // Unchanged: the bytes as they were, whatever mix of line ends they had.
    const std::string bytes = edited == shown_ ? original_ : withLineEnd(xbase::utf8ToCp874(edited), lineEnd_);
    if (!ports::writeWhole(path_, bytes)) {
        refusal_ = "FILE:" + path_ + " " + std::strerror(errno) + " !";
        return false;
    }
    core::recordAuditEvent(cx_, "", std::to_string(original_.size()) + " BYTES",
                           std::to_string(bytes.size()) + " BYTES", textEditDescription(path_));
    original_ = bytes;
    shown_ = edited;
    return true;
}

}  // namespace maint
