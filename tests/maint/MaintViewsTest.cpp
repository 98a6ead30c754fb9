// The maintenance windows on Qt's offscreen platform: what they show and what their
// buttons do to the files.
#include <QPushButton>
#include <QTest>

#include "MaintFixture.h"
#include "QtTestApp.h"
#include "TempDir.h"
#include "maint/FileIndexDialog.h"
#include "maint/TextEditWindow.h"

namespace mainttest {
namespace {

// Returns the first push button under w whose text matches exactly, or nullptr.
QPushButton* button(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

class MaintViewsTest : public MaintFixture {
protected:
    // The Qt application must exist before any dialog or window is built.
    MaintViewsTest() { testsupport::qtApp(); }
};

// Every box starts checked. All but box 8, the weighing table, are then cleared, so START
// processes only that table's two status rows, with one tone each, and the deleted weighing is
// packed away.
TEST_F(MaintViewsTest, FileIndexDialogStartsWithEveryBoxCheckedAndStartCloses) {
    addWeighing(day(2024, 3, 2), {}, true);
    maint::FileIndexSession session(cx);
    maint::FileIndexDialog dialog(session, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "  FILE MAINTENANCE");
    EXPECT_EQ(dialog.box(7)->text(), "AUDIT TRIAL");
    EXPECT_EQ(dialog.status()->text(), "FILE MAINTENANCE");
    for (int i = 0; i < maint::FileIndexSession::kBoxes; ++i) {
        EXPECT_TRUE(dialog.box(i)->isChecked());
        if (i != 8) dialog.box(i)->setChecked(false);
    }
    site.sound.played.clear();
    dialog.show();
    QTest::mouseClick(button(&dialog, "START"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.status()->text(), "FILE:WDATA");
    EXPECT_EQ(site.sound.played.size(), 2u);  // the two rows of the weighing table
    EXPECT_TRUE(rows().empty());
}

TEST_F(MaintViewsTest, TheEditorWritesOnlyOnSave) {
    testsupport::TempDir dir{"ts-editview"};
    const std::string file = dir.file("a.txt");
    // A no-break space (0xA0) must come back as it was, not as a blank.
    const std::string bytes =
        "A\xA0"
        "B\r\nC\r\n";
    // The literal is split after \xA0 so that the B is not read as a further hex digit of that
    // escape. CANCEL leaves the file as it is, a SAVE with no edit writes the same bytes, with the
    // 0xA0 byte and CRLFs intact, and only the last window's edit changes the file.
    testsupport::TempDir::write(file, bytes);
    maint::TextEditSession session(site.cx);
    ASSERT_EQ(session.load(file), maint::TextEditSession::Load::Ok);
    {
        maint::TextEditWindow window(session, nullptr);
        EXPECT_EQ(window.windowTitle().toStdString(), file);
        window.editor()->appendPlainText("CHANGED");
        window.show();
        QTest::mouseClick(button(&window, "CANCEL"), Qt::LeftButton);
        EXPECT_EQ(testsupport::TempDir::read(file), bytes);
    }
    {
        maint::TextEditWindow window(session, nullptr);
        window.show();
        QTest::mouseClick(button(&window, "SAVE"), Qt::LeftButton);
        EXPECT_EQ(testsupport::TempDir::read(file), bytes);
    }
    maint::TextEditWindow window(session, nullptr);
    // Moving to the end places D after the final CRLF, so the file becomes bytes + "D".
    window.editor()->moveCursor(QTextCursor::End);
    window.editor()->insertPlainText("D");
    window.show();
    QTest::mouseClick(button(&window, "SAVE"), Qt::LeftButton);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(testsupport::TempDir::read(file), bytes + "D");
}

}  // namespace
}  // namespace mainttest
