#pragma once
// The keys of the weighing screen's buttons, so a weighing is done without the mouse: an
// F-key for each flow and an Alt letter, shown on the buttons and in their tooltips. Keys
// are written as Qt's portable key text ("F5", "Alt+W", "PgUp", "Ctrl+Home"). "W" and "T"
// have one key for both rows: the key presses the row that is open.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "weighing/WeighingSession.h"

namespace weighing {

struct ButtonKeys {
    Button button;
    const char* key;  // the function or page key
    const char* alt;  // the Alt accelerator, "" for none
};

// Every button with its keys, in the order of the form.
const std::vector<ButtonKeys>& buttonKeys();
const ButtonKeys* keysOf(Button b);

// The button a key presses now: of the buttons with that key, the first enabled one;
// nothing when the key is not a button's or its buttons are all disabled.
std::optional<Button> buttonForKey(std::string_view key, const std::function<bool(Button)>& enabled);

// The key shown on a button ("F5"), and its tooltip: the screen's own tip followed by its
// keys, "READ WEIGHT  [F5, Alt+W]".
std::string keyCaption(Button b);
std::string tipWithKeys(std::string_view tip, Button b);

// Keys of the screen that are not a button's.
inline constexpr const char* kAltTicketKey = "Shift+F8";  // the alternative ticket (right click)
inline constexpr const char* kSideListKey = "F12";        // the trucks on site, to pick one
inline constexpr const char* kCancelKey = "Esc";          // CANCEL, after a question

}  // namespace weighing
