/*
 * Checks how a configuration element answers for its values, finds and visits its descendants,
 * shares its document, and loads from a file. Elements are built from short XML strings and then
 * looked up, changed or traversed. A handle made from a DOM element works on that element's
 * document, whereas a copy gets its own, and the lifetime tests depend on that difference.
 */
#include "ombix/data/configuration.h"

#include <array>
#include <functional>

#include "support/scratch.h"

namespace Ombix {
namespace {

// Passes each element to a function, whose result goes back to traverse(): false ends the
// traversal.
class Visitor : public Configuration::doThis {
public:
    explicit Visitor(std::function<bool(const Configuration&)> visit) : visit_(std::move(visit)) {}
    bool onElement(const Configuration& element) override { return visit_(element); }

private:
    std::function<bool(const Configuration&)> visit_;
};

TEST(Configuration, AValueIsAnAttributeOrElseAChild) {
    // An empty attribute counts as missing, so size comes from its child, and only direct children
    // count, so deep is not found. For an integer, an attribute that is not wholly a number also
    // gives way to the child: odd is -3, while bad has no child and falls back to 99.
    const Configuration config(R"(<a big="4294967297" size="" odd="12x" bad="12x">
                                      <big>1</big> <size>12</size> <odd>-3</odd> <b><deep>1</deep></b>
                                  </a>)");
    EXPECT_EQ(config.getValue("odd"), "12x");
    EXPECT_EQ(config.getValue("size"), "12");
    EXPECT_EQ(config.getValue("deep"), "");
    EXPECT_EQ(config.getValue(""), "");
    for (const auto& [name, number] : {std::pair{"big", 4294967297}, {"size", 12}, {"odd", -3}, {"bad", 99}}) {
        bool ok = false;
        EXPECT_EQ(config.getValueInt(name, 99, &ok), number);
        EXPECT_EQ(ok, number != 99);
    }
}

TEST(Configuration, ReadsBackWhatWasSet) {
    Configuration config("<a/>");
    for (const std::string_view text : {"yes", "True", "t", "1", "-3", "no", "0", "X", ""}) {
        config.setValue("flag", text.data());
        EXPECT_EQ(config.getValueBool("flag"), !(text.empty() || text == "no" || text == "0" || text == "X")) << text;
    }
    config.setValue("flag", false);
    config.setValue("n", -5);
    EXPECT_EQ(config.toString(), " <a flag=\"F\" n=\"-5\"/>\n");
}

TEST(Configuration, EveryTextPointerIsStoredAsText) {
    // A pointer that matched no text overload would silently convert to bool, which setValue()
    // also takes.
    Configuration config("<a/>");
    const String name("\xE4.ii");
    std::array<unsigned char, 8> utf8{};
    config.setValue("wide", name.toUtf16());
    config.setValue("utf8", name.toUtf8(utf8.data(), utf8.size()));
    EXPECT_EQ(config.getValue("wide"), name);
    EXPECT_EQ(config.getValue("utf8"), name);
}

TEST(Configuration, FindsTheFirstMatchDepthFirst) {
    const Configuration config("<list><x><index tag='f1'/></x><index><tag>f2</tag></index></list>");
    EXPECT_EQ(config.findTag("index").getValue("tag"), "f1");
    EXPECT_EQ(config.findTag("index", "tag", "f2").getValue("tag"), "f2");
    EXPECT_EQ(config.findTag("").getTag(), "list");
    EXPECT_TRUE(!config.findTag("index", "tag", "f3"));
    EXPECT_EQ(Configuration().findTag("list").toString(), "");
}

TEST(Configuration, TraversesInDocumentOrderToADepth) {
    const Configuration config("<r><a><b><c/></b></a>text<d><stop/><e/></d></r>");
    // Depth 0 visits only the children of the root. From depth 1 on the traversal reaches stop,
    // whose false keeps e from being visited and becomes the result of traverse().
    for (const auto& [depth, order] : {std::pair{0U, "ad"}, {1U, "abdstop"}, {Configuration::kAllDepths, "abcdstop"}}) {
        String seen;
        Visitor visitor([&](const Configuration& element) {
            seen += element.getTag();
            return element.getTag() != "stop";
        });
        EXPECT_EQ(config.traverse(&visitor, depth), depth == 0);
        EXPECT_EQ(seen, order);
    }
}

TEST(Configuration, AViewBelongsToItsDocumentAndACopyDoesNot) {
    auto whole = std::make_unique<Configuration>("<a name='x'><b><c name='z'/></b></a>");
    // Built from the element itself, this shares the document and keeps it usable after whole is
    // gone; the path x.z passes over b, which has no name. The copy below starts a document of its
    // own, so its path is just z.
    Configuration view(QDomElement(*whole).firstChildElement().firstChildElement());
    Configuration copy = view;
    view.setValue("by", "view");
    copy.setValue("by", "copy");
    EXPECT_EQ(whole->findTag("c").getValue("by"), "view");
    whole.reset();
    EXPECT_EQ(view.getValuePath("name"), "x.z");
    EXPECT_EQ(copy.getValuePath("name"), "z");
}

// AddressSanitizer does not see into Qt; valgrind does.
TEST(Configuration, ElementsOutliveTheConfigurationThatTheyCameFrom) {
    Configuration config("<r name='r'><a name='a'><b name='b'/></a><c name='c'/></r>");
    const QDomElement element = config.findTag("a");
    EXPECT_TRUE(element.ownerDocument().isNull());
    EXPECT_EQ(Configuration(element).findTag("b").getValue("name"), "b");

    String seen;
    Visitor visitor([&](const Configuration& child) {
        seen += child.getValuePath("name") += " ";
        // Replaces the handle that is being traversed. The traversal must go on through the
        // original tree, as the path r.c after r.a.b shows.
        config = child;
        return true;
    });
    EXPECT_TRUE(config.traverse(&visitor, Configuration::kAllDepths));
    EXPECT_EQ(seen, "r.a r.a.b r.c ");
}

TEST(Configurable, NeedsItsTagUnlessTheConfigurationIsEmpty) {
    struct Store : Configurable {
        explicit Store(const Configuration& config) : Configurable(config, "store") {}
    };
    EXPECT_EQ(Store(Configuration("<a><store/></a>")).getConfig().getTag(), "store");
    EXPECT_TRUE(!Store(Configuration()).getConfig());
    EXPECT_THAT([] { Store(Configuration("<a/>")); },
                testing::ThrowsMessage<XML_No_Value>("Can't find attribute \"store\" in XML fragment \" <a/>\n\"."));
}

using ConfigurationFile = InScratchDirectory;

TEST_F(ConfigurationFile, HoldsAStringRecordOrLatin1Text) {
    const char* text = "<a><store name='\xE4'/></a>";
    writeFile("plain", text);
    File file;
    // write() stores a string record, whereas the plain file holds bare text. The same constructor
    // reads both, and 0xE4 stays one byte.
    ASSERT_TRUE(file.open("record", File::SequentialWriteNew) && Configuration(text).write(&file));
    EXPECT_EQ(Configuration(&file, "store").getValue("name"), "\xE4");
    ASSERT_TRUE(file.open("plain", File::SequentialRead));
    EXPECT_EQ(Configuration(&file, "store").getValue("name"), "\xE4");
    EXPECT_TRUE(!Configuration(&file, "other"));

    writeFile("plain", "");
    ASSERT_TRUE(file.open("plain", File::SequentialRead));
    EXPECT_TRUE(!Configuration(&file));
}

}  // namespace
}  // namespace Ombix
