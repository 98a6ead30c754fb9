// The two PDF print jobs (pages kept, pages streamed) write their file whole: a finished
// job replaces an older file and keeps its mode; a job that fails or is abandoned leaves
// it as it was and says why. The streamed job compresses its pages at zlib's fastest
// level, and leaves the level of every other compression in the program as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <sys/stat.h>

#include <QString>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>

#include "PdfCheck.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "WholeFileFault.h"
#include "ui/PdfStream.h"
#include "ui/QtPrinting.h"

namespace {

using testsupport::TempDir;

struct Job {
    const char* name;
    std::function<std::unique_ptr<ports::Printing>(const QString&)> make;
    std::function<QString(ports::Printing&)> error;
};

const Job kJobs[] = {
    {"pages kept", [](const QString& p) { return std::make_unique<ui::PdfPrinting>(p); },
     [](ports::Printing& p) { return static_cast<ui::PdfPrinting&>(p).error(); }},
    {"pages streamed", [](const QString& p) { return std::make_unique<ui::PdfStreamPrinting>(p); },
     [](ports::Printing& p) { return static_cast<ui::PdfStreamPrinting&>(p).error(); }},
};

void draw(ports::Canvas& c, const char* text) {
    c.setFont(ports::Font{"DejaVu Sans", 0, 120});
    c.text(100, 100, text, ports::Align::Left);
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(PdfFile, IsWrittenWholeOrLeavesTheOldOne) {
    testsupport::qtApp();
    for (const Job& job : kJobs) {
        SCOPED_TRACE(job.name);
        TempDir dir("ts-pdffile");
        const std::string pdf = dir.file("day.pdf");
        const QString path = QString::fromStdString(pdf);
        TempDir::write(pdf, "old");
        ::chmod(pdf.c_str(), 0640);

        // Abandoned: the old file stays.
        auto printing = job.make(path);
        ports::Canvas* c = printing->begin({"REPORT", "", false});
        ASSERT_NE(c, nullptr);
        draw(*c, "ABANDONED");
        printing->abandon();
        EXPECT_EQ(TempDir::read(pdf), "old");

        // A disk that fills as the file is flushed, a rename refused: told, the old file
        // as it was.
        const struct {
            ports::WholeFile::Step step;
            int err;
            const char* why;
        } faults[] = {{ports::WholeFile::Step::Sync, ENOSPC, "No space left on device"},
                      {ports::WholeFile::Step::Rename, EROFS, "Read-only file system"}};
        for (const auto& f : faults) {
            {
                testsupport::WholeFileFault fault(f.step, f.err);
                c = printing->begin({"REPORT", "", false});
                ASSERT_NE(c, nullptr);
                draw(*c, "NOT WRITTEN");
                EXPECT_FALSE(printing->end());
            }
            EXPECT_EQ(job.error(*printing), "cannot write " + path + ": " + f.why);
            EXPECT_EQ(TempDir::read(pdf), "old");
            EXPECT_TRUE(testsupport::sideFilesOf(pdf).empty());
        }

        // Done: the new pages under the name, with the old file's mode.
        c = printing->begin({"REPORT", "", false});
        ASSERT_NE(c, nullptr);
        draw(*c, "WRITTEN");
        ASSERT_TRUE(printing->end()) << job.error(*printing).toStdString();
        const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
        ASSERT_EQ(words.size(), 1u);
        EXPECT_EQ(words[0].text, "WRITTEN");
        EXPECT_EQ(modeOf(pdf), 0640u);
        EXPECT_TRUE(testsupport::sideFilesOf(pdf).empty());
    }
}

// The first two bytes of every Flate stream of a PDF: the zlib header, which tells the
// level the stream was compressed at (78 01 the fastest, 78 9C the default).
std::vector<std::string> flateHeaders(const std::string& pdf) {
    std::vector<std::string> headers;
    for (size_t at = pdf.find("stream"); at != std::string::npos; at = pdf.find("stream", at + 6)) {
        if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) continue;
        size_t data = at + 6;
        if (data < pdf.size() && pdf[data] == '\r') ++data;
        if (data < pdf.size() && pdf[data] == '\n') ++data;
        const size_t dict = pdf.rfind("obj", at);
        if (dict == std::string::npos || pdf.substr(dict, at - dict).find("/FlateDecode") == std::string::npos)
            continue;
        headers.push_back(pdf.substr(data, 2));
    }
    return headers;
}

// The zlib header of `text` deflated at the default level, as any other part of the
// program (or Qt) asks for it.
std::string defaultLevelHeader(const std::string& text) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, Z_DEFAULT_COMPRESSION), Z_OK);
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    deflateEnd(&z);
    return out.substr(0, 2);
}

TEST(PdfFile, StreamedPagesAreCompressedFastAndNothingElseIs) {
    testsupport::qtApp();
    const std::string fastest("\x78\x01"), byDefault("\x78\x9c");
    const std::string sample(4096, 'W');
    ASSERT_EQ(defaultLevelHeader(sample), byDefault);

    TempDir dir("ts-pdffile");
    const std::string pdf = dir.file("fast.pdf");
    ui::PdfStreamPrinting printing(QString::fromStdString(pdf));
    ports::Canvas* c = printing.begin({"REPORT", "", false});
    ASSERT_NE(c, nullptr);
    draw(*c, "FIRST");
    c->newPage();  // the first page is put out as the second begins
    draw(*c, "SECOND");
    ASSERT_TRUE(printing.end()) << printing.error().toStdString();

    const std::vector<std::string> headers = flateHeaders(TempDir::read(pdf));
    ASSERT_GE(headers.size(), 2u);  // a content stream a page
    for (const std::string& h : headers) EXPECT_EQ(h, fastest);
    // Both pages read back as drawn.
    const std::vector<testsupport::PdfWord> words = testsupport::pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].text, "FIRST");
    EXPECT_EQ(words[1].text, "SECOND");
    // Once the pages are out, the default level is zlib's default again.
    EXPECT_EQ(defaultLevelHeader(sample), byDefault);
}

}  // namespace
