#pragma once
// The text editor (TEXTEDIT) apart from its window: a text file of the system (a report
// format, a ticket script, the export script) read whole, shown as Unicode and written
// back exactly as code page 874 bytes with the file's own line ends.
//
// The file's bytes are kept as they stand: a text that comes back unchanged is written
// back byte for byte; one that was edited gets the line end the file used first (CR LF
// when it had none). A file that is not CP874 text (bytes CP874 has no character for,
// NULs and other control bytes) is refused rather than damaged, and so is a file larger
// than the editor's limit.
//
// The editor reaches TRUCK.INI (the audit switch among its settings) and the ticket
// scripts: it needs the right of the settings editor, and each save is recorded in the
// audit trail ("TEXT EDIT" and the file's name, its size before and after).
#include <cstddef>
#include <string>

#include "core/Context.h"

namespace maint {

// The largest file the editor opens.
inline constexpr std::size_t kEditorLimit = 1u << 20;

// The description of a save's audit record: "TEXT EDIT " and the file's name, cut to the
// field.
std::string textEditDescription(const std::string& path);

class TextEditSession {
public:
    // `cx`: the site whose audit trail records each save.
    explicit TextEditSession(core::Context& cx) : cx_(cx) {}

    enum class Load { Ok, Unreadable, TooLarge, NotText };

    // Reads the file; on a refusal `refusal()` holds the operator's message.
    Load load(const std::string& path);

    const std::string& path() const { return path_; }
    // The window's title: the file's path.
    const std::string& title() const { return path_; }
    // The text for the edit area: UTF-8 with "\n" line ends.
    const std::string& text() const { return shown_; }
    const std::string& refusal() const { return refusal_; }

    // SAVE: the edited text (UTF-8, "\n" line ends) written over the file whole. False
    // with `refusal()` set when it cannot be written; the file is then as it was. A save
    // written is recorded in the audit trail.
    bool save(const std::string& edited);

private:
    core::Context& cx_;
    std::string path_, original_, shown_, lineEnd_, refusal_;
};

}  // namespace maint
