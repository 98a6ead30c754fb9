/*
 * Builds sound paths under the table folder, plays single event sounds, and turns a weight into
 * the ordered list of number files that NSOUND then plays one after another, each waiting for the
 * previous to end.
 */
#include "core/SoundPlayer.h"

#include <cmath>
#include <cstdio>

#include "ports/Paths.h"

namespace core {

SoundSettings SoundSettings::fromVariables(const std::function<std::string(std::string_view)>& lookup) {
    SoundSettings s;
    // Only an upper-case 'Y' as first character enables sounds; empty or lower-case values turn
    // them off.
    s.enabled = lookup("CSOUND").substr(0, 1) == "Y";
    s.tableFolder = lookup("CDRV1");
    return s;
}

std::string SoundPlayer::soundPath(int number, std::string_view prefix) const {
    std::string folder = settings_.tableFolder;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    char num[16];
    // Numbers below 10 are zero-padded, so event 3 with the default prefix plays
    // sounds\TSound03.wav.
    std::snprintf(num, sizeof num, "%02d", number);
    return ports::resolvePath(folder + "sounds\\" + std::string(prefix) + num + ".wav");
}

bool SoundPlayer::TSOUND(int number, int mode, std::string_view prefix) {
    if (!settings_.enabled) return true;
    std::string path = soundPath(number, prefix);
    if (ports::pathExists(path)) sound_.playFile(path, mode == 0);  // mode 0 waits for the end
    return true;
}

void SoundPlayer::NSOUND(double weight, int mode) {
    if (processEvents) processEvents();
    for (int n : spokenNumbers(weight, mode)) TSOUND(n, 0, "Number");
}

std::vector<int> spokenNumbers(double weight, int mode) {
    std::vector<int> out;
    if (weight > 0) {
        // The weight rounded to 2 decimals, right-aligned in 12 characters: whole units in
        // positions 1 to 9 (blanks before the first digit; no digits when it does not fit).
        char text[64];
        double rounded = std::round(weight * 100.0) / 100.0;
        int len = std::snprintf(text, sizeof text, "%12.2f", rounded);
        // A weight too large for 12 characters becomes all '*', which has no digits, so only the
        // closing word (mode 0) is played. Example: 1234.5 gives "     1234.50", with 1 in
        // position 6, 2 in 7, 3 in 8 and 4 in 9; decimals are never spoken.
        std::string p = len == 12 ? std::string(text, 12) : std::string(12, '*');
        auto ch = [&](int pos) { return p[pos - 1]; };
        auto digit = [&](int pos) { return ch(pos) >= '0' && ch(pos) <= '9' ? ch(pos) - '0' : -1; };
        auto pair = [&](int pos) {  // the number positions pos and pos+1 form
            int v = 0;
            for (int k = pos; k <= pos + 1; ++k)
                if (digit(k) >= 0) v = v * 10 + digit(k);
            return v;
        };
        auto tens = [&](int pos) {
            int d = digit(pos);
            if (d == 2) {
                out.push_back(22);
                out.push_back(10);
            } else if (d == 1) {
                out.push_back(10);
            } else if (d > 0) {
                out.push_back(d);
                out.push_back(10);
            }
        };
        // Positions 1 to 3 form the millions group, spoken like the units in positions 7 to 9: a
        // digit with word 11, then the tens, then the last digit.
        if (digit(1) > 0) {
            out.push_back(digit(1));
            out.push_back(11);
        }
        tens(2);
        // Once present, the millions digit always closes with word 15, even when it is 0:
        // 10,000,000 gives 10, 15. A 1 after a nonzero tens digit becomes 16: 11,000,000 gives 10,
        // 16, 15.
        if (int d = digit(3); d >= 0) {
            if (d == 0) {
                out.push_back(15);
            } else if (d == 1 && pair(2) >= 10) {
                out.push_back(16);
                out.push_back(15);
            } else {
                out.push_back(d);
                out.push_back(15);
            }
        }
        const int words[] = {14, 13, 12, 11};
        // Positions 4 to 7 each give their digit and then a fixed word, 14 for position 4 down to
        // 11 for position 7; zero digits add nothing. For 1234.5 this yields 1, 12, 2, 11.
        for (int pos = 4; pos <= 7; ++pos) {
            if (digit(pos) > 0) {
                out.push_back(digit(pos));
                out.push_back(words[pos - 4]);
            }
        }
        tens(8);
        // 1234.5 ends with 3, 10 and then 4. A weight of 21 gives 22, 10, and then 16 because the
        // 1 follows a tens digit.
        if (int d = digit(9); d > 0) out.push_back(d == 1 && pair(8) >= 10 ? 16 : d);
    } else {
        // Zero and negative weights speak only file 0.
        out.push_back(0);
    }
    if (mode == 0) out.push_back(21);
    return out;
}

}  // namespace core
