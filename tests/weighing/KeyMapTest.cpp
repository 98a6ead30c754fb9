// The keys of the weighing screen's buttons: which button a key presses in each state of
// the screen, that no key is given to two different actions, and the tooltips.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "weighing/KeyMap.h"

namespace weighing {
namespace {

using Enabled = std::set<Button>;

// Each set is the buttons enabled in one state of the screen; buttonForKey may press only a button
// that is in the set.
const Enabled kBrowsing = {Button::Prev,   Button::Next,   Button::Top,   Button::Bottom, Button::TwoStep, Button::Edit,
                           Button::Delete, Button::Search, Button::Print, Button::Calc,   Button::Exit};
const Enabled kWeighIn = {Button::ReadIn, Button::Cancel, Button::Calc};
const Enabled kWeighOut = {Button::ReadOut, Button::TareOut, Button::Cancel, Button::Calc};
// In one-step both the in and out rows are enabled, and F5 and F6 must press the in row's button.
const Enabled kOneStep = {Button::ReadIn, Button::TareIn, Button::ReadOut, Button::TareOut, Button::Cancel};
const Enabled kWeighed = {Button::Save, Button::Cancel, Button::Calc};

TEST(KeyMap, AKeyPressesTheEnabledButtonOfItsAction) {
    struct Case {
        const char* state;
        const Enabled& enabled;
        const char* key;
        std::optional<Button> pressed;
    } cases[] = {
        {"browsing", kBrowsing, "F2", Button::TwoStep},
        {"browsing", kBrowsing, "Alt+2", Button::TwoStep},
        {"browsing", kBrowsing, "F3", std::nullopt},  // the site's method allows two-step only
        {"browsing", kBrowsing, "PgUp", Button::Prev},
        {"browsing", kBrowsing, "PgDown", Button::Next},
        {"browsing", kBrowsing, "Ctrl+Home", Button::Top},
        {"browsing", kBrowsing, "Ctrl+End", Button::Bottom},
        {"browsing", kBrowsing, "F7", Button::Search},
        {"browsing", kBrowsing, "F8", Button::Print},
        {"browsing", kBrowsing, "Alt+X", Button::Exit},
        {"browsing", kBrowsing, "F5", std::nullopt},
        {"browsing", kBrowsing, "F9", std::nullopt},
        {"weigh-in", kWeighIn, "F5", Button::ReadIn},
        {"weigh-in", kWeighIn, "Alt+W", Button::ReadIn},
        {"weigh-in", kWeighIn, "F6", std::nullopt},
        {"weigh-in", kWeighIn, "F2", std::nullopt},
        {"weigh-in", kWeighIn, "PgDown", std::nullopt},
        {"weigh-out", kWeighOut, "F5", Button::ReadOut},
        {"weigh-out", kWeighOut, "F6", Button::TareOut},
        {"weigh-out", kWeighOut, "Alt+T", Button::TareOut},
        {"one-step", kOneStep, "F5", Button::ReadIn},  // the in row first
        {"one-step", kOneStep, "F6", Button::TareIn},
        {"weighed", kWeighed, "F9", Button::Save},
        {"weighed", kWeighed, "Alt+S", Button::Save},
        {"weighed", kWeighed, "Alt+N", Button::Cancel},
        {"weighed", kWeighed, "F5", std::nullopt},
        {"any", kBrowsing, "F11", std::nullopt},
        {"any", kBrowsing, "", std::nullopt},
    };
    for (const Case& c : cases) {
        // The callback reports which buttons are enabled; a key whose buttons are all off yields
        // nullopt, and so do an unknown key and an empty key.
        auto pressed = buttonForKey(c.key, [&](Button b) { return c.enabled.count(b) > 0; });
        EXPECT_EQ(pressed, c.pressed) << c.state << " " << c.key;
    }
}

// Two buttons share a key only when they are the same action in the in and out rows.
TEST(KeyMap, NoKeyServesTwoActions) {
    // ReadOut and TareOut count as the same actions as ReadIn and TareIn, since they share keys.
    auto action = [](Button b) {
        if (b == Button::ReadOut) return Button::ReadIn;
        if (b == Button::TareOut) return Button::TareIn;
        return b;
    };
    std::map<std::string, Button> owner;
    for (const ButtonKeys& k : buttonKeys())
        for (std::string key : {std::string(k.key), std::string(k.alt)}) {
            if (key.empty()) continue;
            // emplace reports fresh as false when the key already has an owner; that is allowed
            // only if the owner is the same action.
            auto [it, fresh] = owner.emplace(key, action(k.button));
            EXPECT_TRUE(fresh || it->second == action(k.button)) << key;
        }
    // The alternate-ticket and side-list keys belong to the screen itself and must not be bound to
    // any button.
    for (const char* extra : {kAltTicketKey, kSideListKey})
        EXPECT_EQ(owner.count(extra), 0u) << extra << " is the screen's own";
    // Every button has a key.
    for (int i = 0; i < kButtonCount; ++i) EXPECT_FALSE(keyCaption(static_cast<Button>(i)).empty()) << i;
}

TEST(KeyMap, TooltipsAndCaptionsShowTheKeys) {
    // The tooltip adds the key and its Alt key in brackets after two spaces; a button with a
    // single key shows just that key.
    EXPECT_EQ(tipWithKeys("READ WEIGHT", Button::ReadOut), "READ WEIGHT  [F5, Alt+W]");
    EXPECT_EQ(tipWithKeys("DELETING", Button::Delete), "DELETING  [Alt+D]");
    EXPECT_EQ(tipWithKeys("CANCEL", Button::Cancel), "CANCEL  [Esc, Alt+N]");
    EXPECT_EQ(keyCaption(Button::Save), "F9");
    EXPECT_EQ(keyCaption(Button::Exit), "Alt+X");
    EXPECT_EQ(keyCaption(Button::Next), "PgDn");
    EXPECT_EQ(keyCaption(Button::Top), "^Home");
}

}  // namespace
}  // namespace weighing
