/*
 * RecordingUi keeps each message, question and beep in `shown`, in order, and answers questions
 * from the scripted `answers` queue.
 */
#include "ports/Ui.h"

namespace ports {

void RecordingUi::message(std::string_view title, std::string_view text, MsgKind kind) {
    const char* k = kind == MsgKind::Info ? "info" : kind == MsgKind::Stop ? "stop" : "warning";
    shown.push_back({k, std::string(title), std::string(text)});
}

bool RecordingUi::yesNo(std::string_view title, std::string_view text) {
    shown.push_back({"yesno", std::string(title), std::string(text)});
    // An exhausted script answers No, the same as the box's default button.
    if (answers.empty()) return false;
    bool a = answers.front();
    answers.pop_front();
    return a;
}

void RecordingUi::beep() { shown.push_back({"beep", "", ""}); }

}  // namespace ports
