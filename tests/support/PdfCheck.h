#pragma once
// Reading back a PDF the way a person would check it: the words with their boxes
// (pdftotext -bbox), the page size (pdfinfo), the fonts (pdffonts) and the pixels of a
// rendering (pdftoppm, grey, PGM).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

namespace testsupport {

struct PdfWord {
    double xMin, yMin, xMax, yMax;
    std::string text;  // UTF-8
};

inline std::vector<PdfWord> pdfWords(const std::string& pdf) {
    std::string html = runCommand("pdftotext -bbox '" + pdf + "' -").output;
    std::vector<PdfWord> words;
    std::regex re("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
    return words;
}

// The words whose top lies within 1 pt of `yMin`, left to right.
inline std::vector<PdfWord> wordsAt(const std::vector<PdfWord>& words, double yMin) {
    std::vector<PdfWord> line;
    for (const PdfWord& w : words)
        if (std::abs(w.yMin - yMin) <= 1.0) line.push_back(w);
    std::sort(line.begin(), line.end(), [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    return line;
}

// Thai as pdftotext gives it back: it drops or splits the marks above and below the
// consonants, gives the Thai fonts' repositioned marks as private-use characters
// (U+F700..U+F71F) and decomposes SARA AM. Both sides are compared without those marks,
// without blanks, and with SARA AM as SARA AA.
inline std::string normaliseThai(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
            unsigned cp = ((c & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6) |
                          (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
            i += 3;
            bool mark = cp == 0x0E31 || (cp >= 0x0E34 && cp <= 0x0E3A) || (cp >= 0x0E47 && cp <= 0x0E4E) ||
                        (cp >= 0xF700 && cp <= 0xF71F);
            if (mark) continue;
            if (cp == 0x0E33) cp = 0x0E32;
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
            continue;
        }
        if (c != ' ') out += static_cast<char>(c);
        ++i;
    }
    return out;
}

// The page size in points, from pdfinfo.
inline std::pair<double, double> pdfPageSize(const std::string& pdf) {
    std::string info = runCommand("pdfinfo '" + pdf + "'").output;
    std::smatch m;
    if (std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")))
        return {std::stod(m[1]), std::stod(m[2])};
    return {0, 0};
}

// A grey rendering at `dpi`, as rows of bytes (0 black .. 255 white).
struct GreyImage {
    int width = 0, height = 0;
    std::string pixels;
    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 255;
        return static_cast<unsigned char>(
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]);
    }
};

inline GreyImage renderGrey(const std::string& pdf, int dpi, const std::string& dir) {
    std::string base = dir + "/page";
    runCommand("pdftoppm -r " + std::to_string(dpi) + " -gray -singlefile '" + pdf + "' '" + base + "'").output;
    std::string pgm = testsupport::TempDir::read(base + ".pgm");
    GreyImage img;
    // "P5\n<w> <h>\n255\n" then the bytes.
    std::smatch m;
    std::string head = pgm.substr(0, 64);
    if (!std::regex_search(head, m, std::regex("^P5\\s+(\\d+)\\s+(\\d+)\\s+255\\s"))) return img;
    img.width = std::stoi(m[1]);
    img.height = std::stoi(m[2]);
    img.pixels = pgm.substr(static_cast<size_t>(m.length(0)));
    return img;
}

}  // namespace testsupport
