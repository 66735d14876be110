/*
 * Runs the index checker over a store and an index list and compares what it prints. A check first
 * writes check.xml, which names both, then opens it and captures standard output while
 * testIndexes() works. The copied quotes files serve as data that match their list.
 */
#include "ombix/index/checker.h"

#include "samples/quotes.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using testing::HasSubstr;
using testing::Not;

class CheckerTest : public InScratchDirectory {
protected:
    CheckerTest() { copyFrozenFiles("quotes"); }

    static std::string check(const std::string& table, const std::string& list, unsigned sampleSize) {
        writeFile("check.xml", "<check><store type='NYSE' di='" + table + ".di' dd='" + table + ".dd'/>" +
                                   asStd(listConfig(list).toString()) + "</check>");
        File file;
        file.open("check.xml", File::SequentialRead);
        testing::internal::CaptureStdout();
        testIndexes(&file, sampleSize);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(CheckerTest, SoundListPasses) {
    const std::string report = check("quotes", "quotes", 0);
    EXPECT_THAT(report, Not(HasSubstr("Bad")));
    EXPECT_THAT(report, HasSubstr("Checking Key 0:2005.02.28          \r"));

    // Rows 0 to 6, and then one in every hundredth of the 240.
    const std::string sampled = check("quotes", "quotes", 5);
    EXPECT_THAT(sampled, HasSubstr("Checking record 6, index 12\rChecking record 9, index 0\r"));
    // About the root of 5 terms an index: of the seven hours, every fourth.
    EXPECT_THAT(sampled, HasSubstr("Key 0:9          \rChecking Key 4:13          \rChecking Key 0:"));
}

TEST_F(CheckerTest, ListOfOtherDataIsReported) {
    // The list still describes the quotes, so these 100 rows disagree with it, at record 0 and
    // still at the last one, 99.
    Samples::writeQuotes(100, "other.di", "other.dd");
    const std::string report = check("other", "quotes", 0);
    EXPECT_THAT(report, HasSubstr("\nBad term record 0, index 1, term 0\n"));
    EXPECT_THAT(report, HasSubstr("\nBad term: Record 99, index 1: 20050302  \n"));
}

TEST_F(CheckerTest, IndexesWithoutTermsArePassedOver) {
    // The one row has two absent cells, so the first index gets no terms, and the second names no
    // type. Neither may be called bad.
    makeList("blank", "<index type='string'/><index/>", {MemoryTable::Row(2)});
    EXPECT_THAT(check("quotes", "blank", 0), Not(HasSubstr("Bad")));
}

}  // namespace
}  // namespace Ombix
