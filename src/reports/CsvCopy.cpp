/*
 * Writes the text to "<path>.part", then renames that file over `path`. A failed write or a failed
 * rename removes the part file and returns false.
 */
#include "reports/CsvCopy.h"

#include <filesystem>
#include <fstream>

namespace reports {

bool saveCsvCopy(const std::string& path, std::string_view text) {
    const std::string part = path + ".part";
    std::error_code ec;
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        // Checked after close(), so an error while flushing buffered data also counts as a
        // failure.
        if (!out) {
            std::filesystem::remove(part, ec);
            return false;
        }
    }
    std::filesystem::rename(part, path, ec);
    if (!ec) return true;
    std::filesystem::remove(part, ec);
    return false;
}

}  // namespace reports
