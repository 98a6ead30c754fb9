#pragma once
// The generated weighing table of the benchmark notes (N records, made by `tsdb bench
// --steps append,index`), kept in a folder between runs, for the head office benchmarks.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

// Makes wdata.dbf and its two indexes in `dir` with the program `tsdb` unless they are
// there; false (with the reason on stderr) when that failed.
inline bool benchWeighings(const std::string& tsdb, const std::string& records, const std::string& dir) {
    if (std::filesystem::exists(dir + "/wdata2.ntx")) return true;
    std::filesystem::create_directories(dir);
    const std::string cmd =
        tsdb + " bench --records " + records + " --dir '" + dir + "' --steps append,index >/dev/null";
    if (std::system(cmd.c_str()) == 0) return true;
    std::fprintf(stderr, "tsdb bench failed: %s\n", cmd.c_str());
    return false;
}

}  // namespace testsupport
