#pragma once
// The rights string of a user (CTRUSTEE, TRUSTEE of Userlist): one character per guarded
// area, position 1 first; a right is granted when its position holds chr(2). A position
// beyond the end, a blank or any other character is not granted.
#include <array>
#include <string>
#include <string_view>

namespace core {

constexpr int kRightCount = 14;
constexpr char kGranted = '\x02';

// Right positions the commands test.
enum Right : int {
    kRightWeighing = 1,
    kRightReports = 2,
    kRightAudit = 3,
    kRightCodeTables = 4,
    kRightIndex = 5,
    kRightFileManagement = 6,
    kRightModemHosting = 7,
    kRightModemRemote = 8,
    kRightCalendar = 9,
    kRightVariables = 10,
    kRightReprint = 11,
    kRightDataEditing = 12,
    kRightFonts = 13,
    kRightUsers = 14,
};

// What every guarded command says to a user without its right.
inline constexpr std::string_view kNoAuthority = "YOU HAVE NO AUTHORITY !";

// True when position `pos` (1-based) of `trustee` holds chr(2).
bool hasRight(std::string_view trustee, int pos);

// The caption the rights editor shows for a position (1..14).
std::string_view rightCaption(int pos);

// The 14 positions as ticked boxes, and back: chr(2) for a ticked box, a blank for the
// others, always 14 characters.
std::array<bool, kRightCount> rightsToBoxes(std::string_view trustee);
std::string boxesToRights(const std::array<bool, kRightCount>& boxes);

// A rights string granting all 14 rights.
std::string allRights();

}  // namespace core
