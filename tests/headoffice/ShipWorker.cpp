// hq_ship_worker FOLDER SITE CONNINFO: the shipper of the site whose tables are in FOLDER,
// running until killed (the kill tests' shipper without the program's start-up around it).
// Prints "running" first and "shipped N" after each pass that shipped.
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
