/*
 * Checks how an exception builds its message from a template, numbered markers and parameters, and
 * how it keeps its causes. Parameters go in one at a time, so a later one can still fill markers
 * that an earlier one brought in.
 */
#include "ombix/base/exception.h"

#include "support/scratch.h"

namespace Ombix {
namespace {

class Failure : public Exception {
public:
    Failure(const String& templ, const std::vector<String>& parameters, const Exception& cause = Exception())
        : Exception(templ, cause) {
        for (const String& parameter : parameters) {
            addParam(parameter);
        }
    }
    using Exception::addParam;
};

TEST(Exception, FillsTheLowestMarkerFirstAndNeverComplains) {
    testing::internal::CaptureStderr();
    EXPECT_STREQ(Failure("%2 %1 %1", {"a", "b"}).what(), "b a a");
    EXPECT_STREQ(Failure("%1 and %2", {"a"}).what(), "a and %2");
    EXPECT_STREQ(Failure("%1, 100%", {"a", "spare"}).what(), "a, 100%");
    // The first parameter adds a second %2, and the next one fills both.
    EXPECT_STREQ(Failure("%1 %2", {"<%2>", "b"}).what(), "<b> b");
    EXPECT_STREQ(Failure("%1", {"\xE4"}).what(), "\xE4");
    EXPECT_EQ(Bounds_Error(-7, 3).getMessage("only %1"), "only -7");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Exception, MarkersInAParameterCannotBlowUpTheMessage) {
    // Plain replacement would put 40000 characters at each of 20001 markers, about 800 million in
    // all.
    const String markers = QString("%2").repeated(20000);
    EXPECT_LT(Failure("%1 %2", {markers, markers}).getMessage().getLength(), 100000U);
}

TEST(Exception, ShowsAParameterAsPrintableTextAndCutsALongOne) {
    const QString controls = QString("\x1B[31mred\r\n\tend\x01") + QChar(0x9B) + QChar(0);
    EXPECT_EQ(Failure("in \"%1\"", {String(controls)}).getMessage(), "in \"\\x1B[31mred\\x0D\n\tend\\x01\\x9B\\x00\"");
    // The direction mark, the line separator and the lone surrogate D800 are escaped, while the
    // whole pair of U+1F600 stays.
    const QString hidden = QString::fromUtf16(u"\u202E\u2028\U0001F600") + QChar(0xD800) + QChar(u'a');
    EXPECT_EQ(Failure("%1", {String(hidden)}).getMessage(),
              String(QString::fromUtf16(u"\\u202E\\u2028\U0001F600\\uD800a")));
    // These are 1001 units. A cut after 1000 would split the surrogate pair, so it falls after
    // 999.
    const QString longText = QString(999, u'a') + QChar(0xD83D) + QChar(0xDE00);
    EXPECT_EQ(Failure("%1", {String(longText)}).getMessage(), String(QString(999, u'a') + "..."));
    EXPECT_EQ(Failure("%1", {String(QString(1000, u'a'))}).getMessage(), String(QString(1000, u'a')));
}

TEST(Exception, KeepsItsChainOfCauses) {
    const Exception outer = Failure("outer", {}, Corrupt_Error("gap", 12));
    EXPECT_EQ(outer.why().getTemplate(), "Corrupt Error: %1 at %2");
    EXPECT_EQ(outer.why().getMessage(), "Corrupt Error: gap at 12");
    // Behind the last cause is an empty exception, which may itself be asked for its cause.
    const Exception end = outer.why().why();
    EXPECT_TRUE(!end && !end.why() && !end.getMessage());
    EXPECT_STREQ(end.what(), "");
}

TEST(Exception, ACopyDoesNotSeeLaterParameters) {
    Failure original("%1 %2", {"a"});
    const Failure copy = original;
    original.addParam("b");
    EXPECT_STREQ(copy.what(), "a %2");
    EXPECT_STREQ(original.what(), "a b");
}

}  // namespace
}  // namespace Ombix
