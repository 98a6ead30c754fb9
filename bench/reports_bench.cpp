// The daily detail report (the demo site's WDAILY format) over the generated weighing
// table of the benchmark notes, to a PDF file, as `truckscale --report` runs it:
//
//   reports_bench [--records N] [--dir D] [--runs R] [--from dd/mm/yyyy] [--to dd/mm/yyyy]
//                 [--names latin|thai] [--report WDAILY|DAILY] [--csv OUT.csv] [--preview]
//                 [--no-pdf]
//
// --report DAILY runs the demo's page-layout daily report instead (days, companies, ruled
// rows, totals in Thai words); it also prints the longest time between two progress
// calls, the longest the screen would wait before it could move the progress bar or take
// CANCEL. Each run's line splits its time into selecting (the weighing table read, the
// selection evaluated, the rows copied with their computed values and sorted) and printing
// (the columns evaluated per row, laid out and drawn).
//
// The table (N records, 1,000,000 by default) is made once by `tsdb bench --steps
// append,index` in D (default /tmp/reports-bench-N, kept between runs) with code tables
// for its codes; the default dates select about 100,000 completed transactions. Each run
// prints "report<TAB>seconds<TAB>rows", then the median of the runs. With --names thai
// the companies and products have Thai names (texts that are shaped, not set as glyph
// runs). Peak memory: run it under /usr/bin/time -v. --preview runs it as the report
// dialog does: the pages recorded for the print preview and the CSV copy kept for its
// export, instead of a PDF file written page by page. --no-pdf (with --csv) writes the
// CSV copy alone, as `truckscale --report --csv` without --pdf does: no page laid out.
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Context.h"
#include "core/ContextBuilder.h"
#include "core/Rights.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Profile.h"
#include "ports/RecordingCanvas.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "reports/ReportCommand.h"
#include "store/Schemas.h"
#include "store/Table.h"
#include "ui/PageOutput.h"
#include "ui/PdfStream.h"
#include "ui/PrintFont.h"
#include "xbase/Cp874.h"
#include "xbase/Dates.h"
#include "xbase/Text.h"

namespace {

using xbase::Value;

std::string arg(int argc, char** argv, const char* name, std::string fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == name) return argv[i + 1];
    return fallback;
}

void addCodes(const std::string& dir, const char* table, const std::vector<std::pair<std::string, std::string>>& rows) {
    const store::TableSchema* s = store::findSchema(table);
    store::createTable(*s, dir);
    auto t = store::Table::open(dir + s->name, store::OpenMode{false, false});
    for (const auto& ix : s->indexes) t->addIndex(dir + ix.file);
    for (const auto& [code, name] : rows) {
        t->append();
        t->put("CODE", Value::text(code));
        t->put("NAME", Value::text(name));
        if (std::string(table) == "Userlist") t->put("TRUSTEE", Value::text(core::allRights()));
    }
    t->close();
}

std::string number(const char* prefix, int i, int width) {
    std::string n = std::to_string(i);
    return prefix + std::string(static_cast<size_t>(width) - n.size(), '0') + n;
}

// The generated weighing table, code tables for its codes, the format, TRUCK.INI.
void makeSite(const std::string& dir, const std::string& records, bool thai) {
    std::filesystem::create_directories(dir + "/WORK");
    const std::string d = dir + "/";
    if (!std::filesystem::exists(d + "wdata2.ntx")) {
        std::string cmd =
            std::string(TS_TSDB) + " bench --records " + records + " --dir '" + dir + "' --steps append,index";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("tsdb bench failed");
    }
    ports::Profile ini(d + "TRUCK.INI");
    ini.writeString("Path", "Table", d);
    ini.writeString("Path", "Exe", d);
    ini.writeString("Path", "Work", d + "WORK/");
    ini.writeString("Main", "Name", "BENCH WEIGHBRIDGE CO., LTD.");
    std::vector<std::pair<std::string, std::string>> rows;
    const std::string company = thai ? xbase::utf8ToCp874("บริษัท ทรายทอง ที่ ") : "COMPANY NUMBER ";
    const std::string product = thai ? xbase::utf8ToCp874("มันสำปะหลัง ") : "PRODUCT ";
    for (int i = 1; i <= 300; ++i) rows.emplace_back(number("C", i, 4), company + std::to_string(i));
    addCodes(d, "Company", rows);
    rows.clear();
    for (int i = 1; i <= 50; ++i) rows.emplace_back(number("P", i, 3), product + std::to_string(i));
    addCodes(d, "Product", rows);
    addCodes(d, "Cartype",
             {{"10W", "10 WHEELS"},
              {"12W", "12 WHEELS"},
              {"18W", "18 WHEELS"},
              {"22W", "22 WHEELS"},
              {"6W", "6 WHEELS"},
              {"TRAILER", "TRAILER"}});
    rows.clear();
    for (int i = 1; i <= 20; ++i) rows.emplace_back(number("S", i, 3), "GROUP " + std::to_string(i));
    addCodes(d, "Subcon", rows);
    rows = {{"ADMIN", "BENCH ADMINISTRATOR"}};
    for (int i = 1; i <= 10; ++i) rows.emplace_back(number("ST", i, 3), "STAFF " + std::to_string(i));
    addCodes(d, "Userlist", rows);
    addCodes(d, "Replist", {{"DAILY", "DAILY WEIGHING REPORT"}, {"WDAILY", "DAILY WEIGHING DETAIL"}});
    addCodes(d, "TruckDT", {});
    for (const char* format : {"WDAILY.txt", "DAILY.txt"})
        std::filesystem::copy_file(std::string(TS_SOURCE_DIR) + "/site/scripts/" + format, d + format,
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string records = arg(argc, argv, "--records", "1000000");
    const std::string dir = arg(argc, argv, "--dir", "/tmp/reports-bench-" + records);
    const int runs = std::max(1, std::atoi(arg(argc, argv, "--runs", "3").c_str()));
    const bool thai = arg(argc, argv, "--names", "latin") == "thai";
    bool preview = false, noPdf = false;
    for (int i = 1; i < argc; ++i) {
        preview = preview || std::string(argv[i]) == "--preview";
        noPdf = noPdf || std::string(argv[i]) == "--no-pdf";
    }
    try {
        makeSite(dir, records, thai);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "reports_bench: %s\n", e.what());
        return 1;
    }

    ports::RecordingUi ui;
    ports::SystemClock clock;
    ports::RecordingSound sound;
    ports::MemoryPortFactory serial;
    ports::RecordingLauncher launcher;
    auto context =
        core::makeContext(core::Ports{ui, clock, sound, serial, launcher},
                          {.config = dir + "/TRUCK.INI", .resetOutputs = {}, .errorSystem = false, .attach = {}});
    core::Context& cx = *context;
    cx.setText("CUSER", "ADMIN");  // logged in, as the program logs --user in
    cx.setText("CTRUSTEE", core::allRights());

    reports::ReportCommand command;
    command.report = arg(argc, argv, "--report", "WDAILY");
    command.from = xbase::dateArgument(arg(argc, argv, "--from", "01/01/2022"));
    command.to = xbase::dateArgument(arg(argc, argv, "--to", "25/04/2022"));
    command.values = {{"cTabBeg", ""}};  // the transactions without a fifth-table code too
    const std::string pdf = dir + "/" + command.report + ".pdf";
    command.csv = arg(argc, argv, "--csv", "");  // the CSV copy beside the PDF
    std::vector<double> seconds;
    for (int r = 0; r < runs; ++r) {
        std::uint64_t rows = 0, calls = 0;
        double longestGap = 0;
        auto last = std::chrono::steady_clock::now();
        std::chrono::steady_clock::time_point printingFrom{};
        reports::ReportOptions options;
        options.pages = !noPdf;
        options.progress = [&](const reports::ReportProgress& p) {
            ++calls;
            const auto now = std::chrono::steady_clock::now();
            if (p.phase == reports::ReportProgress::Phase::Printing) {
                rows = p.total;
                if (printingFrom == std::chrono::steady_clock::time_point{}) printingFrom = now;
            }
            longestGap = std::max(longestGap, std::chrono::duration<double>(now - last).count());
            last = now;
            return true;
        };
        ui::PdfStreamPrinting pdfPrinting(QString::fromStdString(pdf));
        ui::QtFontMeasure measure;
        ports::RecordingPrinting previewPrinting;
        previewPrinting.dpiX = previewPrinting.dpiY = ui::kPageDpi;
        previewPrinting.measure = &measure;
        std::string csvCopy;
        if (preview) options.csvCopy = &csvCopy;
        ports::Printing& printing = preview ? static_cast<ports::Printing&>(previewPrinting) : pdfPrinting;
        const auto t0 = std::chrono::steady_clock::now();
        last = t0;
        const int rc = reports::runReportCommand(cx, printing, command, options);
        const auto t1 = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(t1 - t0).count();
        // Selecting: every weighing record read, the condition evaluated, the selected ones
        // copied with their computed values and sorted; printing: the columns evaluated per
        // row, laid out and drawn.
        if (printingFrom == std::chrono::steady_clock::time_point{}) printingFrom = t1;
        const double selecting = std::chrono::duration<double>(printingFrom - t0).count();
        if (rc != 0) {
            std::fprintf(stderr, "reports_bench: the report failed: %s\n", ui.lastText().c_str());
            return 1;
        }
        seconds.push_back(s);
        std::printf(
            "report\t%.3f\t%llu rows\t%llu progress calls\tlongest gap %.3f s\tselecting %.3f s\tprinting %.3f s\n", s,
            static_cast<unsigned long long>(rows), static_cast<unsigned long long>(calls), longestGap, selecting,
            s - selecting);
        std::fflush(stdout);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("median\t%.3f\n", seconds[seconds.size() / 2]);
    return 0;
}
