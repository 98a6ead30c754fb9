// Font assignment: what the dialog is offered and what a choice stores, the height
// bounds, the font ratio, and the [Font] keys written back.
#include <gtest/gtest.h>

#include <optional>

#include "TestContext.h"
#include "ports/Profile.h"
#include "ticket/FontSel.h"
#include "ticket/PrnSet.h"

namespace {

struct FakeFontDialog : ticket::FontDialog {
    std::optional<ticket::FontChoice> answer;
    std::vector<ticket::FontChoice> offered;
    std::optional<ticket::FontChoice> choose(const ticket::FontChoice& o) override {
        offered.push_back(o);
        return answer;
    }
};

class FontSelTest : public ::testing::Test {
protected:
    testsupport::SiteContext site;
    core::Context& cx = site.cx;
    FakeFontDialog dialog;
    std::string ini(const char* key) { return ports::Profile(site.ini).readString("Font", key, "?"); }
    void setIni(const char* section, const char* key, const char* value) {
        ports::Profile(site.ini).writeString(section, key, value);
        site.reread();
    }
};

// Ratio 2 and a stored height of -32 give an offer of -32/2 = -16; the answer, whether 16 or -16,
// is stored as 2 × 16 = 32 with a minus sign, and the chosen width -7 is kept as 7, in both the
// context and the INI file.
TEST_F(FontSelTest, TheRatioDividesWhatIsOfferedAndMultipliesWhatIsStored) {
    // setIni rereads the site after each write, so FONTSEL sees this ratio.
    setIni("Font", "Ratio", "2");
    setIni("Font", "Height5", "-32");
    for (int chosen : {16, -16}) {
        dialog.answer = ticket::FontChoice{"Garuda", chosen, -7};
        EXPECT_TRUE(ticket::FONTSEL(cx, 5, dialog));
        EXPECT_EQ(dialog.offered.back().height, -16);
        EXPECT_EQ(cx.text("CHEIGHT5"), "-32") << chosen;
        EXPECT_EQ(cx.text("CWIDTH5"), "7");
        EXPECT_EQ(cx.text("CFONT5"), "Garuda");
        EXPECT_EQ(ini("Height5"), "-32");
        EXPECT_EQ(ini("Width5"), "7");
        EXPECT_EQ(ini("Font5"), "Garuda");
    }
    // The first offer shows slot 5's setting from before any choice was made.
    EXPECT_EQ(dialog.offered[0].face, "EucrosiaUPC");
    EXPECT_EQ(dialog.offered[0].width, 16);
}

// The ratio is held between 1 and 2. "5" and "-2" act as 2 (-60/2 = -30 offered, 45 × 2 = 90
// stored). "0.5" and "abc" act as 1. "1.5" stays as it is: -60/1.5 = -40 offered, and 45 × 1.5 =
// 67.5 stored as -68.
TEST_F(FontSelTest, RatioOutsideItsRangeIsHeldAtItsBounds) {
    struct Case {
        const char* ratio;
        int offered;         // for a stored height of -60
        const char* stored;  // for a chosen height of 45
    } cases[] = {{"5", -30, "-90"}, {"0.5", -60, "-45"}, {"-2", -30, "-90"}, {"1.5", -40, "-68"}, {"abc", -60, "-45"}};
    for (const Case& c : cases) {
        setIni("Font", "Ratio", c.ratio);
        setIni("Font", "Height4", "-60");
        dialog.answer = ticket::FontChoice{"Loma", 45, 0};
        ticket::FONTSEL(cx, 4, dialog);
        EXPECT_EQ(dialog.offered.back().height, c.offered) << c.ratio;
        EXPECT_EQ(cx.text("CHEIGHT4"), c.stored) << c.ratio;
    }
    // The print factor of report fonts: at least 1.
    setIni("Misc", "Factor", "0.5");
    EXPECT_EQ(cx.rt().get("CPRNFAC").num(), 1);
}

// Slots 4 to 6 are ticket fonts and slot 2 is a report font; each has its own smallest height, 30
// and 16 here.
TEST_F(FontSelTest, HeightsAreCheckedAfterEveryChoice) {
    // A ticket height of 20 becomes -30, a report height of -12 becomes -16.
    dialog.answer = ticket::FontChoice{"Norasi", 20, 0};
    ticket::FONTSEL(cx, 4, dialog);
    EXPECT_EQ(cx.text("CHEIGHT4"), "-30");
    dialog.answer = ticket::FontChoice{"Norasi", -12, 0};
    ticket::FONTSEL(cx, 2, dialog);
    EXPECT_EQ(cx.text("CHEIGHT2"), "-16");
    EXPECT_EQ(ini("Height2"), "-16");

    // Ticket heights -30, -90, -40 for slots 4, 5, 6: slot 6 takes the tallest, even when
    // the dialog is cancelled.
    setIni("Font", "Height4", "-30");
    setIni("Font", "Height5", "-90");
    setIni("Font", "Height6", "-40");
    // With no answer the dialog is cancelled: FONTSEL returns false, but it still applies the slot
    // 6 rule and writes the file.
    dialog.answer.reset();
    EXPECT_FALSE(ticket::FONTSEL(cx, 4, dialog));
    EXPECT_EQ(cx.text("CHEIGHT6"), "-90");
    EXPECT_EQ(ini("Height6"), "-90");
    EXPECT_EQ(ini("Height4"), "-30");
    EXPECT_EQ(cx.text("CFONT4"), "Norasi") << "a cancelled dialog changes nothing";
}

// Keys holding stale text are overwritten with the context's values even when the dialog is
// cancelled.
TEST_F(FontSelTest, AllEighteenKeysAreWritten) {
    ports::Profile p(site.ini);
    for (const char* k : {"Font1", "Width3", "Height6"}) p.writeString("Font", k, "stale");
    dialog.answer.reset();
    ticket::FONTSEL(cx, 1, dialog);
    EXPECT_EQ(ini("Font1"), cx.text("CFONT1"));
    EXPECT_EQ(ini("Width3"), "0");
    EXPECT_EQ(ini("Height6"), "80");
    EXPECT_EQ(ini("Font0"), "MS Sans Serif") << "the screen font is not the dialog's";
}

TEST_F(FontSelTest, AnUnwritableFileIsReported) {
    // VARFILE names the INI file; a folder that does not exist makes the write fail.
    cx.setText("VARFILE", site.folder() + "no/such/folder/TRUCK.INI");
    dialog.answer = ticket::FontChoice{"Loma", -40, 0};
    // The choice is still taken and reported as made; only one message tells of the failed write.
    EXPECT_TRUE(ticket::FONTSEL(cx, 5, dialog));
    ASSERT_EQ(site.ui.shown.size(), 1u);
    EXPECT_EQ(site.ui.shown[0].title, "  FONT ASSIGNMENT");
    EXPECT_EQ(cx.text("CHEIGHT5"), "-40");
}

// PRNSET opens the setup dialog once, with the job name "PRINTING", and passes on the dialog's
// result.
TEST(PrnSet, OpensTheSetupDialogForAJobNamedPrinting) {
    testsupport::TestContext t;
    struct Dialog : ticket::PrinterSetupDialog {
        std::vector<std::string> jobs;
        bool setup(const std::string& job) override {
            jobs.push_back(job);
            return true;
        }
    } d;
    EXPECT_TRUE(ticket::PRNSET(t.cx, d));
    EXPECT_EQ(d.jobs, std::vector<std::string>{"PRINTING"});
}

}  // namespace
