#pragma once
// Starting other programs without waiting for them: the calculator ("Calc"), a text
// editor ("notepad" or "notepad FILE"). The program uses the Qt launcher of src/ui;
// tests record what would have been started.
#include <string>
#include <string_view>
#include <vector>

namespace ports {

class Launcher {
public:
    virtual ~Launcher() = default;
    // Starts the program the command names, in the background. False when no program
    // could be started (the implementation has told the operator why).
    virtual bool launch(std::string_view command) = 0;
};

class RecordingLauncher final : public Launcher {
public:
    std::vector<std::string> launched;
    bool result = true;
    bool launch(std::string_view command) override {
        launched.emplace_back(command);
        return result;
    }
};

}  // namespace ports
