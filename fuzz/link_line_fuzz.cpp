// Random bytes on the site link's line. The caller's line reader (GETDATA, with and
// without the check) takes them in reads of varying size; every text it returns is
// merged into a scratch site (KEEPDATA) as it is and again with its checksum made good,
// so both refused and accepted lines reach the tables. The host's reader (GETCLIENT) and
// the request line take the same bytes. Nothing may crash or hang, and a line KEEPDATA
// keeps must be exactly as long as its type's lines.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Context.h"
#include "link/LineReader.h"
#include "link/RecordLayout.h"
#include "link/RecordLine.h"
#include "link/RecordMerger.h"
#include "link/RequestLine.h"
#include "ports/Clock.h"
#include "ports/Launcher.h"
#include "ports/MemoryPort.h"
#include "ports/Sound.h"
#include "ports/Ui.h"
#include "store/Schemas.h"

namespace {

struct Scratch {
    Scratch() : cx(core::Ports{ui, clock, sound, ports, launcher}) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ts-link-fuzz-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        dir = tmpl + "/";
        cx.setText("CDRV1", dir);
        cx.setText("CDRV2", dir);
        fresh();
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    // Every table empty again.
    void fresh() {
        cx.areas().closeAll();
        for (const auto& s : store::siteSchemas()) store::createTable(s, dir);
    }
    std::string dir;
    ports::RecordingUi ui;
    ports::ManualClock clock;
    ports::RecordingSound sound;
    ports::MemoryPortFactory ports;
    ports::RecordingLauncher launcher;
    core::Context cx;
};

void keep(datalink::RecordMerger& merger, const std::string& line) {
    if (merger.KEEPDATA(line) != datalink::RecordMerger::Result::Kept) return;
    const datalink::RecordLayout* l = datalink::findLayout(datalink::recordType(line));
    if (!l || line.size() != l->lineLength()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch s;
    static int runs = 0;
    if (++runs % 500 == 0) s.fresh();  // keep the tables small
    if (size < 2) return 0;
    const std::string in(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t piece = 1 + data[0] % 97;

    ports::MemoryLine& line = s.ports.line("COM2");
    auto port = s.ports.open("COM2", 1024, 1024);
    datalink::CallerLineReader caller(s.clock);
    datalink::HostLineReader host(s.clock);
    datalink::RecordMerger merger(s.cx);
    for (std::size_t at = 0; at < in.size(); at += piece) {
        line.send(std::string_view(in).substr(at, piece));
        const bool check = (at / piece) % 2 == 0;
        std::string text = caller.GETDATA(port.get(), 0.01, check);
        keep(merger, text);
        if (text.size() > 8) {
            text.resize(text.size() - 8);
            datalink::finishLine(text);
            keep(merger, text);
        }
    }
    line.send(in.substr(0, 2048));
    std::string got = host.GETCLIENT(port.get(), 0.01);
    datalink::Request r = datalink::parseRequestLine(got.empty() ? in : got);
    (void)r.wants(data[0] % 11);
    return 0;
}
