// The settings editor beside the weighing: its changes in force at once (the audit switch
// for the next edit), and ticket numbers that another workstation draws while the dialog
// is open never handed out again.
#include <set>

#include "ChildProcess.h"
#include "WeighingFixture.h"
#include "shell/VarSet.h"
#include "xbase/Text.h"

namespace weighing::testing {
namespace {

class VarSetStationsTest : public WeighingTest {
protected:
    const shell::VarField& field(std::string_view label) {
        for (const shell::VarField& f : shell::varFields())
            if (f.label == label) return f;
        throw std::runtime_error("no field " + std::string(label));
    }
    std::uint32_t auditRecords() { return openTable("Audit")->recCount(); }
    // Edits the newest weighing's price and saves it.
    void editPrice(const char* price) {
        session().PROEDIT();
        ASSERT_EQ(session().step(), Step::Edit);
        ASSERT_TRUE(type(Field::Price, price));
        ASSERT_TRUE(session().PROGETU());
    }
};

TEST_F(VarSetStationsTest, AuditTrailSetToYRecordsTheNextEditWithoutARestart) {
    complete("70-1234", 31000, 12500);
    editPrice("262.5");
    EXPECT_EQ(auditRecords(), 0u) << "the switch is off";

    shell::VarSetSession settings(cx());
    ASSERT_TRUE(settings.begin());
    ASSERT_TRUE(settings.set(field("AUDIT TRAIL"), "Y"));
    settings.save();

    editPrice("270");
    auto a = openTable("Audit");
    ASSERT_EQ(a->recCount(), 2u) << "the switch turned, then the edit";
    a->goTo(1);
    EXPECT_EQ(xbase::trimTrailing(a->get("DESCRIP").str()), "AUDIT TRAIL");
    a->goTo(2);
    EXPECT_EQ(xbase::trimTrailing(a->get("DESCRIP").str()), "PRICE");
}

TEST_F(VarSetStationsTest, NumbersDrawnElsewhereWhileTheDialogIsOpenAreNotGivenOutAgain) {
    shell::VarSetSession settings(cx());
    ASSERT_TRUE(settings.begin());
    EXPECT_EQ(xbase::trimTrailing(settings.counter1), "1");

    // Another workstation weighs three trucks in meanwhile: in-tickets 1 to 3.
    testsupport::ChildProcess station(
        {TS_BINARY_DIR "/tools/weigh-driver/weigh-driver", site.ini, "B", "3", "--in-only"});
    std::vector<std::string> lines;
    ASSERT_EQ(station.finish(lines, 120), 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "done 3 0 0");

    // The operator, who saw 1, sets the in-counter to 2 and closes the dialog.
    ASSERT_TRUE(settings.set(field("NUMBER"), "2"));
    settings.save();

    weighIn("70-1234", 31000);
    std::multiset<std::string> numbers;
    auto w = openTable("WData");
    for (w->goTo(1); !w->eof(); w->skip(1)) numbers.insert(w->get("TICKET1").str());
    EXPECT_EQ(numbers.size(), 4u);
    for (const std::string& n : numbers) EXPECT_EQ(numbers.count(n), 1u) << n << " handed out twice";
    EXPECT_EQ(numbers.count("0000000004"), 1u) << "this station went on after the other's numbers";
}

}  // namespace
}  // namespace weighing::testing
