// The merge of a pull in a process of its own, for the tests that stop one at a chosen
// write to the tables (TS_FAULT=kill@N): link_merge_worker TRUCK.INI LINES merges every
// record line of the file LINES (as a pull would receive them, each ending with carriage
// return and line feed) into the site, then prints "writes <count>" (with TS_FAULT=count,
// the writes to table and index files it made). Exit code 0 when every line was kept.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "WorkerSite.h"
#include "link/RecordMerger.h"
#include "store/FaultHook.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: link_merge_worker TRUCK.INI LINES\n");
        return 2;
    }
    std::ostringstream text;
    text << std::ifstream(argv[2], std::ios::binary).rdbuf();
    const std::string all = text.str();
    linktest::WorkerSite site(argv[1]);
    core::Context& cx = site.cx;
    int failed = 0;
    {
        datalink::RecordMerger merger(cx);
        for (std::size_t from = 0, end; (end = all.find("\r\n", from)) != std::string::npos; from = end + 2)
            if (merger.KEEPDATA(all.substr(from, end + 2 - from)) != datalink::RecordMerger::Result::Kept) ++failed;
        merger.finish();
    }
    std::printf("writes %ld\n", store::fault::writesSeen());
    return failed == 0 ? 0 : 1;
}
