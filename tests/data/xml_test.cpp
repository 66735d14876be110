/*
 * Checks the parser and writer behind configurations and queries, with Qt's own DOM output as the
 * reference for layout. Text goes through parseXml, which applies a limit on depth and a rule for
 * white space, and comes back through writeXml or toString. Bad input must end in an XML_Error and
 * print nothing.
 */
#include "ombix/data/xml.h"

#include <QTextStream>

#include "ombix/data/configuration.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

// The innermost element is at level depth, so nested(2) gives "<a><a></a></a>".
QString nested(unsigned depth) {
    return QString("<a>").repeated(depth) + QString("</a>").repeated(depth);
}

TEST(Xml, IsLaidOutAsQtDoesIt) {
    for (const char* text : {
             "<a/>",
             "<a><b x='1'><c/></b><b>text</b></a>",
             "<a>before<b/>between<c><d/></c>after</a>",
             "<a x='&lt;&amp;&gt;&quot;&apos;&#9;&#10;&#13;]]>'>&lt;&amp;&gt;\"'\t\n&#13;]]&gt;</a>",
             "<a><!-- note --><b/>text<!--x--><?target data?><![CDATA[<raw>]]></a>",
             "<n:a xmlns:n='urn:n'><n:b>\u00E4\U0001F600</n:b></n:a>",
         }) {
        const QDomDocument document = parseXml(text, kMaxConfigurationDepth);
        for (const int indent : {0, 1, 3}) {
            QString expected;
            QTextStream stream(&expected);
            document.documentElement().save(stream, indent);
            EXPECT_EQ(asStd(writeXml(document.documentElement(), 1, indent)), asStd(expected));
        }
    }
}

TEST(Xml, AQueryKeepsTheTextsOfWhiteSpaceAloneInElementsThatHoldNoElement) {
    // A comment or CDATA section does not count as an element, so b is a leaf and keeps its
    // spaces, as d and g do. Those in a and c are dropped, even the no-break space before f. By
    // default only the CDATA section survives.
    const QString text =
        "<!DOCTYPE a [<!ENTITY s ' '>]><a> <b> <!--c-->&s;&#xA0;<![CDATA[ ]]>\n</b>\n"
        " <c><d> </d> </c> <e>x</e>&#xA0;<f/><g> </g></a>";
    EXPECT_EQ(asStd(writeXml(parseXml(text, 9, Spacing::KeptInLeaves).documentElement(), 0, -1)),
              "<a><b> <!--c--> \u00A0<![CDATA[ ]]>\n</b><c><d> </d></c><e>x</e><f/><g> </g></a>");
    EXPECT_EQ(asStd(writeXml(parseXml(text, 9).documentElement(), 0, -1)),
              "<a><b><!--c--><![CDATA[ ]]></b><c><d/></c><e>x</e><f/><g/></a>");
}

TEST(Xml, AttributesAreSorted) {
    // Sorting goes by character code, so the capital B comes before a.
    EXPECT_EQ(Configuration("<a z='1' m='2' B='3' a='4'/>").toString(), " <a B=\"3\" a=\"4\" m=\"2\" z=\"1\"/>\n");
}

TEST(Xml, NestingIsLimitedBeforeATreeIsBuilt) {
    const Configuration deepest(String(nested(kMaxConfigurationDepth)));
    EXPECT_EQ(Configuration(deepest.toString()).findTag("a").toString(), deepest.toString());
    EXPECT_THROW(Configuration(String(nested(kMaxConfigurationDepth + 1))), XML_Error);
    EXPECT_THROW((void)parseXml(nested(200000), kMaxQueryDepth), XML_Error);
    // Only depth counts, not the number of elements: a hundred siblings fit within two levels.
    EXPECT_NO_THROW((void)parseXml("<a>" + QString("<b/>").repeated(100) + "</a>", 2));

    // The references turn into angle brackets when the entity is declared, so its use adds three
    // levels to the outer one, and 4 exceeds the limit of 3. A count over the raw text would miss
    // this.
    const QString byEntities = "<!DOCTYPE a [<!ENTITY e '&#60;a>&#60;a>&#60;a/>&#60;/a>&#60;/a>'>]><a>&e;</a>";
    EXPECT_THROW((void)parseXml(byEntities, 3), XML_Error);

    // A query may nest deeper than a configuration, so making one from a parsed element must check
    // the depth again.
    const QDomDocument query = parseXml(nested(5000), kMaxQueryDepth);
    EXPECT_THROW(Configuration(query.documentElement()), XML_Error);
}

TEST(Xml, MalformedTextThrowsWithItsPlaceAndPrintsNothing) {
    testing::internal::CaptureStderr();
    EXPECT_THAT([] { (void)parseXml("<a>\n<b></a>", 9); },
                testing::ThrowsMessage<XML_Error>(testing::HasSubstr("in \"<a>\n<b></a>\" at line 2, column ")));
    // The last text looks like the place markers of QString::arg, which a message built around it
    // could mistake for its own.
    for (const char* text : {" ", "text", "<a", "<a/><b/>", "<a x='1' x='2'/>", "<a>&none;</a>", "<%1 %2>"}) {
        EXPECT_THROW((void)parseXml(text, 9), XML_Error) << text;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace Ombix
