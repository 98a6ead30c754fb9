/*
 * Plays one script line at a time onto a canvas: play parses the line and dispatches on its
 * operation, converting rows and columns to device units with the canvas's dots per inch. Text
 * commands evaluate the line's expression in the context's runtime and drop trailing blanks. File
 * commands read the whole file through readFile, capped at kMaxFileBytes. The context, the canvas
 * and the copied style are held for the player's whole life and shared by every call.
 */
#include "ticket/ScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "ports/Paths.h"
#include "ticket/Bitmap.h"
#include "ticket/Metafile.h"
#include "xbase/Expression.h"
#include "xbase/Text.h"

namespace ticket {

namespace {

// The bytes of a regular file; nullopt when there is no such file. A file above the limit
// is an error rather than a silent cut.
std::optional<std::string> readFile(const std::string& path, std::size_t limit) {
    // Filesystem failures come back through ec, not exceptions, so a missing path, a directory or
    // an unreadable size all give nullopt.
    std::error_code ec;
    std::filesystem::path p(path);
    if (!std::filesystem::is_regular_file(p, ec)) return std::nullopt;
    auto size = std::filesystem::file_size(p, ec);
    if (ec) return std::nullopt;
    // The size is checked before any byte is read, so an oversize file throws with its path
    // instead of being loaded.
    if (size > limit) {
        xbase::Error e(xbase::EG_READ, "TICKET", 1, "File too large to print", "READ");
        e.filename = path;
        throw e;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Only a dot after the last slash or backslash counts: "logo.png" gives true, while "pics.v2/logo"
// and "logo" give false.
bool hasExtension(std::string_view name) {
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.find_last_of('.');
    return dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
}

}  // namespace

ScriptPlayer::ScriptPlayer(core::Context& cx, ports::Canvas& canvas, TicketStyle style)
    : cx_(cx), canvas_(canvas), style_(std::move(style)) {}

void ScriptPlayer::play(std::string_view text) {
    ScriptLine l = parseScriptLine(text);
    switch (l.op) {
        case ScriptOp::Comment: return;
        case ScriptOp::SayR:
        case ScriptOp::SayL:
        case ScriptOp::SayC: say(l); return;
        case ScriptOp::Line:
            // Pen numbers are 1-based, so pen 1 is style_.pens[0].
            canvas_.line({toDevice(l.column, canvas_.dpiX()), toDevice(l.row, canvas_.dpiY())},
                         {toDevice(l.column2, canvas_.dpiX()), toDevice(l.row2, canvas_.dpiY())},
                         style_.pens[l.pen - 1]);
            return;
        case ScriptOp::Image: image(l); return;
        case ScriptOp::Metafile: metafile(l); return;
        case ScriptOp::Raw: raw(l); return;
        case ScriptOp::PaperSize:
            // The row, converted with dpiY, is passed first as the width, and the column,
            // converted with dpiX, second as the length.
            canvas_.setPaperSize(toDevice(l.row, canvas_.dpiY()), toDevice(l.column, canvas_.dpiX()));
            return;
    }
}

// `operation` names the function reported in the error raised when the value is not text.
std::string ScriptPlayer::textValue(const ScriptLine& l, const char* operation) {
    xbase::Value v = xbase::evaluate(cx_.rt(), l.expression);
    if (!v.isText()) {
        // What trimming a value that is not text raises.
        xbase::Error e = xbase::argumentError(1100, operation, {v});
        e.canSubstitute = false;
        throw e;
    }
    std::string s = std::move(v.str());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void ScriptPlayer::say(const ScriptLine& l) {
    std::string s = textValue(l, "RTRIM");
    int x = toDevice(l.column, canvas_.dpiX());
    int y = toDevice(l.row, canvas_.dpiY());
    canvas_.setFont(style_.fonts[l.font - 1]);
    canvas_.setTextColor({});
    // SayR keeps x as the left edge. For x=100 and a width of 30, SayL starts at 70 and SayC at
    // 85; for x=10, SayL gives -20, which is clamped to 0.
    if (l.op != ScriptOp::SayR) {
        double w = canvas_.textWidth(s);
        double left = l.op == ScriptOp::SayL ? x - w : x - w / 2;
        x = left < 0 ? 0 : static_cast<int>(std::trunc(left));
    }
    canvas_.text(x, y, s, ports::Align::Left);
}

void ScriptPlayer::image(const ScriptLine& l) {
    std::string name = textValue(l, "IMAGE");
    // Blank text is trimmed to "", so it draws nothing.
    if (name.empty()) return;
    std::optional<std::string> bytes = readFile(ports::resolvePath(name), kMaxFileBytes);
    if (!bytes) {
        // Not a file: one of the site's pictures of that name.
        std::string pic = cx_.text("CDRV1") + "bitmaps/" + name;
        // Only an extensionless name gets ".bmp": "logo" becomes bitmaps/logo.bmp, and "logo.png"
        // stays as given.
        if (!hasExtension(name)) pic += ".bmp";
        bytes = readFile(ports::resolvePath(pic), kMaxFileBytes);
    }
    if (!bytes) return;
    std::optional<BitmapSize> size = bmpSize(*bytes);
    if (!size) return;  // not a bitmap this page can draw
    // The bitmap is drawn at the width and height read from its own header, not scaled.
    canvas_.bitmap(toDevice(l.column, canvas_.dpiX()), toDevice(l.row, canvas_.dpiY()), size->width, size->height,
                   *bytes);
}

void ScriptPlayer::metafile(const ScriptLine& l) {
    std::optional<std::string> bytes = readFile(ports::resolvePath(l.file), kMaxFileBytes);
    if (!bytes) return;
    // The last four characters are compared in upper case, so "a.emf" is played as enhanced;
    // shorter names and any other ending are not.
    std::string ext = l.file.size() >= 4 ? xbase::upperAscii(l.file.substr(l.file.size() - 4)) : std::string();
    playMetafile(*bytes, ext == ".EMF", canvas_);
}

void ScriptPlayer::raw(const ScriptLine& l) {
    std::optional<std::string> bytes = readFile(ports::resolvePath(l.file), kMaxFileBytes);
    // A missing or unreadable file is skipped silently; only an oversize one throws.
    if (bytes) canvas_.raw(*bytes);
}

}  // namespace ticket
