/*
 * Keeps one static table of each button's function key and Alt key, and answers lookups over it:
 * the caption of a button, its tooltip, and the button that a pressed key presses. ReadIn and
 * ReadOut share F5 and Alt+W, and TareIn and TareOut share F6 and Alt+T. The first enabled button
 * in table order wins.
 */
#include "weighing/KeyMap.h"

namespace weighing {

const std::vector<ButtonKeys>& buttonKeys() {
    static const std::vector<ButtonKeys> keys = {
        {Button::InProcess, "F4", "Alt+C"},    {Button::ReadIn, "F5", "Alt+W"},  {Button::TareIn, "F6", "Alt+T"},
        {Button::ReadOut, "F5", "Alt+W"},      {Button::TareOut, "F6", "Alt+T"}, {Button::Prev, "PgUp", ""},
        {Button::Next, "PgDown", ""},          {Button::Top, "Ctrl+Home", ""},   {Button::Bottom, "Ctrl+End", ""},
        {Button::TwoStep, "F2", "Alt+2"},      {Button::OneStep, "F3", "Alt+1"}, {Button::Edit, "F10", "Alt+E"},
        {Button::Delete, "", "Alt+D"},         {Button::Search, "F7", "Alt+F"},  {Button::Print, "F8", "Alt+P"},
        {Button::Calc, "", "Alt+L"},           {Button::Exit, "", "Alt+X"},      {Button::Save, "F9", "Alt+S"},
        {Button::Cancel, kCancelKey, "Alt+N"},
    };
    return keys;
}

// A linear search; nullptr for a button not in the table.
const ButtonKeys* keysOf(Button b) {
    for (const ButtonKeys& k : buttonKeys())
        if (k.button == b) return &k;
    return nullptr;
}

std::optional<Button> buttonForKey(std::string_view key, const std::function<bool(Button)>& enabled) {
    // Returning early on an empty key keeps "" Alt entries from ever matching.
    if (key.empty()) return std::nullopt;
    for (const ButtonKeys& k : buttonKeys())
        if ((key == k.key || key == k.alt) && enabled(k.button)) return k.button;
    return std::nullopt;
}

std::string keyCaption(Button b) {
    const ButtonKeys* k = keysOf(b);
    if (!k) return {};
    // Short enough for the foot of a picture button.
    const std::string_view key = *k->key ? k->key : k->alt;
    if (key == "PgDown") return "PgDn";
    if (key == "Ctrl+Home") return "^Home";
    if (key == "Ctrl+End") return "^End";
    return std::string(key);
}

std::string tipWithKeys(std::string_view tip, Button b) {
    const ButtonKeys* k = keysOf(b);
    std::string out(tip);
    if (!k) return out;
    std::string keys = k->key;
    // Example: Save gives "[F9, Alt+S]" after the tip; Prev, which has only PgUp, gives "[PgUp]".
    if (*k->alt) keys += (keys.empty() ? "" : ", ") + std::string(k->alt);
    if (!keys.empty()) out += "  [" + keys + "]";
    return out;
}

}  // namespace weighing
