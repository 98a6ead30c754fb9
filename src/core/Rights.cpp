/*
 * Converts between a user's rights string and per-position answers. hasRight tests one position,
 * rightsToBoxes reads all 14 through it, and boxesToRights writes them back as exactly 14
 * characters, so a short or oddly filled stored string comes back normalised.
 */
#include "core/Rights.h"

namespace core {

bool hasRight(std::string_view trustee, int pos) {
    // Positions outside 1..size are refused before indexing, so pos 0 or an empty string gives
    // false instead of reading out of range.
    return pos >= 1 && static_cast<std::size_t>(pos) <= trustee.size() && trustee[pos - 1] == kGranted;
}

std::string_view rightCaption(int pos) {
    // The system's own captions, spelling included ("AUDIT TRIAL RECORD").
    static constexpr std::string_view captions[kRightCount] = {
        "WEIGHING PROCESS", "REPORT SECTION",     "AUDIT TRIAL RECORD", "CODE TABLE SECTION", "FILE MAINTENANCE",
        "FILE MANAGEMENT",  "MODEM DATA HOSTING", "MODEM DATA REMOTE",  "CALENDAR SETTING",   "SYSTEM VARIABLE",
        "TICKET RE-PRINT",  "DATA EDITING",       "FONT ASSIGNMENT",    "USER TRUSTREE",
    };
    return pos >= 1 && pos <= kRightCount ? captions[pos - 1] : std::string_view();
}

std::array<bool, kRightCount> rightsToBoxes(std::string_view trustee) {
    std::array<bool, kRightCount> boxes{};
    for (int i = 0; i < kRightCount; ++i) boxes[i] = hasRight(trustee, i + 1);
    return boxes;
}

std::string boxesToRights(const std::array<bool, kRightCount>& boxes) {
    std::string s(kRightCount, ' ');
    for (int i = 0; i < kRightCount; ++i)
        if (boxes[i]) s[i] = kGranted;
    return s;
}

std::string allRights() { return std::string(kRightCount, kGranted); }

}  // namespace core
