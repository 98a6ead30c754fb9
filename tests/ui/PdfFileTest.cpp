// The two PDF print jobs (pages kept, pages streamed) write their file whole: a finished
// job replaces an older file and keeps its mode; a job that fails or is abandoned leaves
// it as it was and says why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QString>
#include <cerrno>
#include <functional>
#include <memory>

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

}  // namespace
