#include "core/NewSite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "core/ConfigFile.h"
#include "core/Rights.h"
#include "core/Scramble.h"
#include "ports/Paths.h"
#include "ports/Profile.h"
#include "ports/WholeFile.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"

namespace fs = std::filesystem;

namespace core {

using xbase::Value;

namespace {

using Fields = std::initializer_list<std::pair<const char*, Value>>;

void addRecord(store::Table& t, Fields fields) {
    t.append();
    for (const auto& [name, v] : fields) t.put(name, v);
    t.flush();
}

Value thai(const char* utf8) { return Value::text(xbase::utf8ToCp874(utf8)); }
Value num(double d) { return Value::number(d, 10, 3); }

std::unique_ptr<store::Table> openExclusive(const std::string& folder, const std::string& name) {
    store::OpenMode m;
    m.shared = false;
    return store::Table::open(folder + name, m);
}

// Opens a table with its index files so that the records added get their keys.
std::unique_ptr<store::Table> openIndexed(const std::string& folder, const store::TableSchema& s) {
    auto t = openExclusive(folder, s.name);
    for (const auto& ix : s.indexes) t->addIndex(folder + ix.file);
    return t;
}

void addDemoCodes(const std::string& dir) {
    auto open = [&](const char* name) { return openIndexed(dir, *store::findSchema(name)); };
    {
        auto t = open("Company");
        addRecord(*t, {{"CODE", Value::text("C001")},
                       {"NAME", Value::text("SIAM AGGREGATES CO., LTD.")},
                       {"ADDR1", Value::text("99 MOO 4 PHAHOLYOTHIN ROAD")},
                       {"PLACE1", Value::text("SARABURI")}});
        addRecord(*t, {{"CODE", Value::text("C002")},
                       {"NAME", thai("บริษัท ทรายทอง จำกัด")},
                       {"ADDR1", thai("12 ถนนมิตรภาพ")},
                       {"PLACE1", thai("นครราชสีมา")}});
        addRecord(*t, {{"CODE", Value::text("CASH")}, {"NAME", Value::text("CASH CUSTOMER")}});
    }
    {
        auto t = open("Product");
        addRecord(*t, {{"CODE", Value::text("SAND")},
                       {"NAME", Value::text("WASHED SAND")},
                       {"RATE", num(1.5)},
                       {"PRICE_K", num(0.35)},
                       {"PRICE_T", num(350)},
                       {"PRICE_Q", num(520)},
                       {"PRICE_C", num(4500)}});
        addRecord(*t, {{"CODE", Value::text("GRAVEL")},
                       {"NAME", Value::text("CRUSHED STONE 3/4\"")},
                       {"RATE", num(1.6)},
                       {"PRICE_K", num(0.42)},
                       {"PRICE_T", num(420)},
                       {"PRICE_Q", num(670)},
                       {"PRICE_C", num(5200)}});
        addRecord(*t, {{"CODE", Value::text("CASSAVA")},
                       {"NAME", thai("มันสำปะหลัง")},
                       {"RATE", num(1)},
                       {"PRICE_K", num(2.65)},
                       {"PRICE_T", num(2650)},
                       {"PRICE_Q", num(0)},
                       {"PRICE_C", num(0)}});
    }
    {
        auto t = open("Cartype");
        addRecord(*t, {{"CODE", Value::text("6W")},
                       {"NAME", Value::text("6-WHEEL TRUCK")},
                       {"QIN", Value::integer(1, 10)},
                       {"QOUT", Value::integer(1, 10)},
                       {"FACTOR", Value::text("2")}});
        addRecord(*t, {{"CODE", Value::text("10W")},
                       {"NAME", Value::text("10-WHEEL TRUCK")},
                       {"QIN", Value::integer(1, 10)},
                       {"QOUT", Value::integer(1, 10)},
                       {"FACTOR", Value::text("2")}});
        addRecord(*t, {{"CODE", Value::text("PICKUP")},
                       {"NAME", Value::text("PICK-UP, PRICED PER KG")},
                       {"QIN", Value::integer(1, 10)},
                       {"QOUT", Value::integer(1, 10)},
                       {"FACTOR", Value::text("1")}});
        addRecord(*t, {{"CODE", Value::text("TRIP")},
                       {"NAME", Value::text("CONTRACT HAULER, PRICED PER TRIP")},
                       {"QIN", Value::integer(1, 10)},
                       {"QOUT", Value::integer(1, 10)},
                       {"FACTOR", Value::text("4")}});
    }
    {
        // The trucks' tares as recorded the day the site is made (a ticket prints the date
        // of a stored tare it uses).
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        const Value recorded = Value::date(xbase::dateFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
        auto t = open("TruckDT");
        addRecord(*t, {{"CODE", Value::text("70-1234")},
                       {"NAME", Value::text("HINO 6-WHEEL")},
                       {"DRIVER", Value::text("SOMCHAI")},
                       {"WEIGHT", Value::integer(8450, 10)},
                       {"LDATE", recorded},
                       {"REMARKS", Value::text("6W,C001,SAND,G01")}});
        addRecord(*t, {{"CODE", Value::text("81-5678")},
                       {"NAME", Value::text("ISUZU 10-WHEEL")},
                       {"DRIVER", thai("สมศักดิ์")},
                       {"WEIGHT", Value::integer(12380, 10)},
                       {"LDATE", recorded},
                       {"REMARKS", Value::text("10W,C002,GRAVEL,G02")}});
        addRecord(*t, {{"CODE", thai("3ฒ-4455")},
                       {"NAME", Value::text("TOYOTA PICK-UP")},
                       {"DRIVER", Value::text("WICHAI")},
                       {"WEIGHT", Value::integer(1720, 10)},
                       {"LDATE", recorded}});
    }
    {
        auto t = open("Subcon");
        addRecord(*t, {{"CODE", Value::text("G01")},
                       {"NAME", Value::text("NORTH QUARRY GROUP")},
                       {"DESCRIP", Value::text("TRUCKS FROM THE NORTH QUARRY")}});
        addRecord(*t, {{"CODE", Value::text("G02")}, {"NAME", Value::text("RIVER SAND GROUP")}});
    }
}

// The demo's reports: a row of the report code table for each line of the shipped
// replist*.tsv files, in name order (the code, a tab, the name; UTF-8), beside the report
// formats of scripts/.
void addDemoReports(const std::string& dir, const fs::path& siteSource) {
    std::vector<fs::path> lists;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(siteSource, ec)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.rfind("replist", 0) == 0 && e.path().extension() == ".tsv")
            lists.push_back(e.path());
    }
    std::sort(lists.begin(), lists.end());
    auto t = openIndexed(dir, *store::findSchema("Replist"));
    for (const fs::path& list : lists) {
        std::ifstream in(list);
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t tab = line.find('\t');
            if (tab == std::string::npos || tab == 0) continue;
            addRecord(*t, {{"CODE", thai(line.substr(0, tab).c_str())}, {"NAME", thai(line.substr(tab + 1).c_str())}});
        }
    }
}

void copyFiles(const fs::path& from, const fs::path& to, const char* ext) {
    std::error_code ec;
    if (!fs::is_directory(from, ec)) return;
    for (const auto& e : fs::directory_iterator(from, ec)) {
        if (!e.is_regular_file()) continue;
        std::string name = e.path().filename().string();
        std::string lower = name;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower.size() < 4 || lower.substr(lower.size() - 4) != ext) continue;
        const std::string target = (to / name).string();
        if (!ports::copyWhole(e.path().string(), target))
            throw std::runtime_error("cannot write " + target + ": " + std::strerror(errno));
    }
}

}  // namespace

std::string randomPassword() {
    static const char kChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";  // no 0/O, 1/I
    std::random_device rd;
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kChars) - 2);
    std::string p;
    for (int i = 0; i < 6; ++i) p += kChars[pick(rd)];
    return p;
}

std::string installedSiteSource(const std::string& programPath) {
    if (programPath.empty()) return {};
    const fs::path shared = fs::path(programPath).parent_path() / ".." / "share" / "truckscale";
    std::error_code ec;
    if (!fs::is_directory(shared / "scripts", ec)) return {};
    return shared.lexically_normal().string();
}

std::string defaultSiteSource() {
    if (const char* env = std::getenv("TRUCKSCALE_SITE")) return env;
    // An installed program first: the source tree it was built from may still be on the
    // machine, older than the package.
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (std::string installed = installedSiteSource(ec ? std::string() : self.string()); !installed.empty())
        return installed;
#ifdef TS_SITE_SOURCE
    if (fs::is_directory(TS_SITE_SOURCE)) return TS_SITE_SOURCE;
#endif
    return {};
}

NewSiteResult createSite(const NewSiteOptions& o, const std::function<void(const std::string&)>& drawPictures) {
    if (o.dir.empty()) throw std::runtime_error("no folder given for the new site");
    fs::path dir = fs::absolute(o.dir).lexically_normal();
    const std::string base = dir.string() + (dir.string().back() == '/' ? "" : "/");
    if (ports::pathExists(base + "TRUCK.INI") || ports::pathExists(base + "Userlist.dbf"))
        throw SiteExists("a site already exists in " + dir.string() + "; it is left as it is");
    if (fs::exists(dir) && !fs::is_directory(dir)) throw std::runtime_error(dir.string() + " is not a folder");
    for (const char* sub : {"", "WORK", "backup", "bitmaps", "sounds"}) fs::create_directories(dir / sub);

    NewSiteResult r;
    r.dir = dir.string();
    r.iniPath = base + "TRUCK.INI";
    // A complete file in reading order first, then the paths of this site.
    ports::Profile ini(r.iniPath);
    readConfigFile(ini);
    std::vector<ports::Profile::Setting> own = {{"Path", "Table", base},
                                                {"Path", "Exe", base},
                                                {"Path", "BackUp", base + "backup/"},
                                                {"Path", "Work", base + "WORK/"}};
    if (o.demo) own.push_back({"Main", "Name", "DEMO WEIGHBRIDGE CO., LTD."});
    // The demo exports each weighing to a CSV file (export/Export.txt writes to export/out/).
    if (o.demo && !o.siteSource.empty()) {
        fs::create_directories(dir / "export" / "out");
        own.push_back({"Path", "Export", base + "export/"});
    }
    if (o.demo) {
        // The demo's page-layout formats rule a line under each row of text: with the Thai
        // print faces of this platform, whose cells stand taller than the 60 lines of a
        // page allow, they want a little more room (45 lines) and smaller report fonts.
        own.push_back({"Misc", "PageL", "45"});
        own.push_back({"Misc", "Factor", "1.75"});
        // The demo's weight dialog has CANCEL: a clerk trying the program can leave a
        // reading of a truck that is not on the bridge yet without waiting for the signal
        // to time out.
        own.push_back({"Comm", "Exit", "1"});
        // A regular truck brings its usual type, company, product and group (its
        // REMARKS): the clerk types the truck number and weighs.
        own.push_back({"Condition", "CarIn", "1"});
        // The demo records every change of a weighing in the audit trail, as a site should.
        own.push_back({"Misc", "Audit", "Y"});
    }
    const bool ok = ini.write(own);
    if (!ok) throw std::runtime_error("cannot write " + r.iniPath);

    for (const auto& s : store::siteSchemas()) store::createTable(s, base);

    {
        auto consec = openExclusive(base, "consec");
        addRecord(*consec, {{"CODE", Value::text("1")}});
        addRecord(*consec, {{"CODE", Value::text("1")}});
        consec->close();
    }
    r.user = "ADMIN";
    r.password = o.demo ? "ADMIN" : randomPassword();
    {
        auto users = openIndexed(base, *store::findSchema("Userlist"));
        std::string pw = r.password;
        pw.resize(6, ' ');
        users->append();
        users->put("CODE", Value::text(r.user));
        users->put("NAME", Value::text("SYSTEM ADMINISTRATOR"));
        users->put("TRUSTEE", Value::text(allRights()));
        users->putRaw(users->fieldIndex("PASS_W"), ENCRYPT(pw));
        users->put("REMARKS", Value::text("FIRST USER OF THE SITE"));
        users->flush();
        users->close();
    }
    if (o.demo) addDemoCodes(base);

    if (!o.siteSource.empty()) {
        copyFiles(fs::path(o.siteSource) / "sounds", dir / "sounds", ".wav");
        copyFiles(fs::path(o.siteSource) / "scripts", dir, ".txt");
        // Ticket printing: the pictures the ticket scripts print (the logo).
        copyFiles(fs::path(o.siteSource) / "bitmaps", dir / "bitmaps", ".bmp");
        if (o.demo) addDemoReports(base, o.siteSource);
        if (o.demo) copyFiles(fs::path(o.siteSource) / "export", dir / "export", ".txt");
    }
    if (drawPictures) drawPictures((dir / "bitmaps").string());
    return r;
}

}  // namespace core
