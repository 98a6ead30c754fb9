// The editor's file handling: bytes kept as they stand, line ends kept, refusals.
#include <cerrno>
#include <filesystem>

#include "AuditRecords.h"
#include "MaintFixture.h"
#include "TempDir.h"
#include "WholeFileFault.h"
#include "maint/TextEdit.h"
#include "xbase/Cp874.h"

namespace mainttest {
namespace {

using maint::TextEditSession;

// Each test gets its own site context and temporary folder, and works on one file named
// ticket1.txt in it.
class TextEditTest : public ::testing::Test {
protected:
    testsupport::SiteContext site{true};
    testsupport::TempDir dir{"ts-edit"};
    std::string file = dir.file("ticket1.txt");
};

TEST_F(TextEditTest, UnchangedTextIsWrittenBackByteForByte) {
    // Thai in CP874, mixed line ends, a tab and the old end-of-file mark.
    const std::string bytes = "\xA1\xD2\xC3\r\nLINE\t2\nLINE 3\r\x1A";
    testsupport::TempDir::write(file, bytes);
    TextEditSession s{site.cx};
    ASSERT_EQ(s.load(file), TextEditSession::Load::Ok);
    EXPECT_EQ(s.title(), file);
    // In the text every line end, CR LF, LF or a lone CR, reads as LF, yet the save below writes
    // each one back as it was, and the end-of-file byte stays in the text.
    EXPECT_EQ(s.text(), "\u0E01\u0E32\u0E23\nLINE\t2\nLINE 3\n\x1A");
    ASSERT_TRUE(s.save(s.text()));
    EXPECT_EQ(testsupport::TempDir::read(file), bytes);
}

TEST_F(TextEditTest, EditedTextKeepsTheFilesLineEndCodePageAndPermissions) {
    struct Case {
        std::string before, edited, after;
    } cases[] = {
        {"A\r\nB\r\n", "A\nB\n\u0E01\n", "A\r\nB\r\n\xA1\r\n"},
        {"A\nB\n", "A\nC\n", "A\nC\n"},
        {"A", "A\nB", "A\r\nB"},  // no line end yet: CR LF
    };
    // Lines added by an edit take the line end the file already uses: CR LF in the first case, LF
    // in the second, and CR LF when the file has none yet.
    for (const Case& c : cases) {
        testsupport::TempDir::write(file, c.before);
        // Owner read and write only, so the check after the save shows that the save keeps the
        // file's permissions.
        std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        TextEditSession s{site.cx};
        ASSERT_EQ(s.load(file), TextEditSession::Load::Ok);
        ASSERT_TRUE(s.save(c.edited));
        EXPECT_EQ(testsupport::TempDir::read(file), c.after) << c.before;
        EXPECT_EQ(std::filesystem::status(file).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST_F(TextEditTest, FilesThatAreNotTextOrTooLargeAreRefusedUntouched) {
    struct Case {
        std::string bytes;
        TextEditSession::Load load;
    } cases[] = {
        {std::string("A\0B", 3), TextEditSession::Load::NotText},
        {"A\x81"
         "B",
         TextEditSession::Load::NotText},  // a byte CP874 has no character for
        {std::string(maint::kEditorLimit + 1, 'A'), TextEditSession::Load::TooLarge},
    };
    for (const Case& c : cases) {
        testsupport::TempDir::write(file, c.bytes);
        TextEditSession s{site.cx};
        // A refused load still leaves a message naming the file, and the file is not rewritten.
        EXPECT_EQ(s.load(file), c.load);
        EXPECT_NE(s.refusal().find(file), std::string::npos) << s.refusal();
        EXPECT_EQ(testsupport::TempDir::read(file), c.bytes);
    }
    // A file that does not exist is Unreadable, a refusal distinct from NotText and TooLarge.
    TextEditSession s{site.cx};
    EXPECT_EQ(s.load(dir.file("missing.txt")), TextEditSession::Load::Unreadable);
}

TEST_F(TextEditTest, TextCodePage874CannotHoldIsNotSaved) {
    testsupport::TempDir::write(file, "A\r\n");
    TextEditSession s{site.cx};
    ASSERT_EQ(s.load(file), TextEditSession::Load::Ok);
    // One character that code page 874 has no byte for fails the whole save with a refusal, and
    // the file keeps its old bytes.
    EXPECT_FALSE(s.save("A\n\u4E2D\n"));
    EXPECT_FALSE(s.refusal().empty());
    EXPECT_EQ(testsupport::TempDir::read(file), "A\r\n");
}

TEST_F(TextEditTest, AFullDiskLeavesTheFileAsItWasAndSaysWhy) {
    testsupport::TempDir::write(file, "A\r\n");
    TextEditSession s{site.cx};
    ASSERT_EQ(s.load(file), TextEditSession::Load::Ok);
    {
        // The fault lasts only for this block, so the retry below meets a working disk.
        testsupport::WholeFileFault full(ports::WholeFile::Step::Write, ENOSPC);
        EXPECT_FALSE(s.save("A\nB\n"));
    }
    EXPECT_EQ(s.refusal(), "FILE:" + file + " No space left on device !");
    EXPECT_EQ(testsupport::TempDir::read(file), "A\r\n");
    // No temporary file is left beside the target after the failed write.
    EXPECT_TRUE(testsupport::sideFilesOf(file).empty());
    EXPECT_TRUE(testsupport::auditRecords(site.folder()).empty()) << "a save not written is not recorded";
    // Once the fault is gone, the LF text comes out with the file's CR LF line ends.
    ASSERT_TRUE(s.save("A\nB\n")) << "the text is kept for another try";
    EXPECT_EQ(testsupport::TempDir::read(file), "A\r\nB\r\n");
}

// Each save is in the audit trail, whoever makes it and whatever the audit switch says:
// the file (its name as far as the description holds it) and its size before and after.
TEST_F(TextEditTest, EverySaveIsRecordedInTheAuditTrail) {
    site.cx.setText("CUSER", "ADMIN");
    // The audit switch is off, yet both saves below are still recorded under the user set here.
    site.cx.setText("CAUDITR", "N");
    const std::string ini = dir.file("TRUCK.INI");
    testsupport::TempDir::write(ini, "[Misc]\r\nAudit=Y\r\n");
    TextEditSession s{site.cx};
    ASSERT_EQ(s.load(ini), TextEditSession::Load::Ok);
    ASSERT_TRUE(s.save("[Misc]\nAudit=N\n"));
    testsupport::TempDir::write(file, "A\r\n");
    TextEditSession script{site.cx};
    ASSERT_EQ(script.load(file), TextEditSession::Load::Ok);
    ASSERT_TRUE(script.save("A\nBC\n"));
    // Sizes are counted as stored. The INI is 17 bytes before and 17 after, because its LF text is
    // written back with CR LF. The other file goes from 3 to 7 bytes: A CR LF, then BC CR LF. The
    // name ticket1.txt has eleven characters and is held as its first ten.
    EXPECT_EQ(testsupport::auditRecords(site.folder()),
              (std::vector<std::string>{"TEXT EDIT TRUCK.INI|17 BYTES|17 BYTES||ADMIN",
                                        "TEXT EDIT ticket1.tx|3 BYTES|7 BYTES||ADMIN"}));
}

}  // namespace
}  // namespace mainttest
