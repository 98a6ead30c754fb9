#pragma once
// What the main window does, apart from its widgets: every command (menu, button bar,
// picture regions) tests its right against the logged-in user's CTRUSTEE as it stands
// now, then runs its screen. Screens that come with other subsystems are installed into
// the session by the program; a command whose screen is not installed says so.
#include <functional>
#include <map>
#include <string_view>

#include "core/Context.h"
#include "shell/Commands.h"

namespace shell {

// Message texts and titles of the main window.
inline constexpr std::string_view kNoAuthorityRegion = "YOU HAVE NO AUTHORITY";
inline constexpr std::string_view kNotInstalled = "THIS FUNCTION IS NOT INSTALLED !";
inline constexpr std::string_view kMainBoxTitle = "  TRUCK SCALE SOFTWARE";

class MainSession {
public:
    explicit MainSession(core::Context& cx) : cx_(cx) {}

    using Screen = std::function<void(core::Context&)>;
    // Installs the screen a command runs (the weighing screen, a report dialog, ...).
    void install(Command c, Screen screen) { screens_[c] = std::move(screen); }
    bool installed(Command c) const { return screens_.count(c) != 0; }

    enum class Outcome {
        Refused,       // the right was missing; the refusal was shown
        Ran,           // the screen ran or the program was started
        NotInstalled,  // the screen does not exist in this build; the operator was told
        Close,         // EXIT: the window is to be closed (FINISH decides)
        Nothing,       // a click outside the picture's regions
    };

    // A command chosen from the menu or the button bar.
    Outcome run(Command c);
    // A click on the main picture at (row, column) from its top-left corner; nothing
    // happens outside the two regions.
    Outcome click(int row, int column);

    // The main window has first shown.
    void windowShown() { cx_.TSOUND(2); }

    // True when the logged-in user holds right `pos` now.
    bool allowed(int pos) const;

private:
    Outcome dispatch(Command c);

    core::Context& cx_;
    std::map<Command, Screen> screens_;
};

// The exit confirmation (FINISH) apart from its dialog: sound 8 when the dialog first
// shows; on yes sound 9 played to its end.
class ExitConfirmation {
public:
    explicit ExitConfirmation(core::Context& cx) : cx_(cx) {}
    void shown() { cx_.TSOUND(8); }
    // The dialog's answer; returns true when the program may end.
    bool finish(bool yes) {
        if (yes) cx_.TSOUND(9, 0);
        return yes;
    }

private:
    core::Context& cx_;
};

}  // namespace shell
