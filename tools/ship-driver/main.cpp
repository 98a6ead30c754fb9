// ship-driver FOLDER SITE CONNINFO: the head office shipper of the site whose tables are in
// FOLDER, running until killed, without the program's start-up and log-in around it: for
// the kill tests and the benchmark. Prints "running" first, then "shipped N" after each
// pass that shipped and each failure it retries.
#include <atomic>
#include <cstdio>
#include <string>

#include "headoffice/Shipper.h"
#include "store/WorkAreas.h"

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string folder = argv[1];
    store::WorkAreas areas;
    headoffice::Shipper shipper(
        argv[2], argv[3], [&folder](const store::TableSchema& t) { return folder + t.name; }, areas);
    shipper.onNote = [](const std::string& s) {
        std::printf("%s\n", s.c_str());
        std::fflush(stdout);
    };
    std::printf("running\n");
    std::fflush(stdout);
    std::atomic<bool> never{false};
    shipper.run(never, 50);
    return 0;
}
