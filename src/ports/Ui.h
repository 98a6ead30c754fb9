#pragma once
// What the logic asks of the operator: message boxes, Yes/No questions (No is the
// default), a beep. Texts are code page 874 bytes, as everywhere inside the system; the
// Qt implementation converts at the screen. Tests use RecordingUi, which answers from a
// script and keeps every message shown.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace ports {

enum class MsgKind { Info, Stop, Warning };

class Ui {
public:
    virtual ~Ui() = default;
    virtual void message(std::string_view title, std::string_view text, MsgKind kind) = 0;
    // Yes/No box with No as the default button; true for Yes.
    virtual bool yesNo(std::string_view title, std::string_view text) = 0;
    virtual void beep() = 0;
};

struct ShownMessage {
    std::string kind;  // "info", "stop", "warning", "yesno", "beep"
    std::string title;
    std::string text;
};

class RecordingUi final : public Ui {
public:
    std::vector<ShownMessage> shown;
    std::deque<bool> answers;  // answers to yesNo in order; No when empty

    void message(std::string_view title, std::string_view text, MsgKind kind) override;
    bool yesNo(std::string_view title, std::string_view text) override;
    void beep() override;
    // The text of the last message, or "" when none was shown.
    std::string lastText() const { return shown.empty() ? std::string() : shown.back().text; }
};

}  // namespace ports
