// Indexes the record store of orders, and walks the records that a query selects.

#include <iostream>
#include <ombix/ombix.hpp>

using namespace Ombix;

namespace {

std::string utf8(const String& text) {
    return QString(text).toStdString();
}

std::uint64_t levelOf(const SCursor& cursor) {
    std::uint64_t level = 0;
    cursor.getPosition(SCursor::AXIS_LEVEL_ABS, &level, nullptr);
    return level;
}

}  // namespace

int main() try {
    SCursor orders(Configuration("<store dt='orders.dt' di='orders.di' dd='orders.dd'/>"));
    // An element feeds the index that has its dotted name.
    const Configuration config(
        "<index_list ii='orders.ii' id='orders.id'>"
        "<index tag='desk' type='string'/><index tag='leg.change' type='signed'/>"
        "</index_list>");
    IndexList writer(config, true);
    writer.build(&orders);
    writer.write();

    const IndexList list(config, false);
    const RefListCursor matches =
        list.eval("<and><term index='desk'>FX</term><lt index='leg.change'><term>-997</term></lt></and>", 0);
    std::cout << matches.getCount() << " orders of the FX desk have a leg that fell by more than 997:";

    SCursor selected = Cull(orders, matches, 1);
    selected.next();
    // Level 1 is the root of a record, and level 0 lies after the last.
    for (std::uint64_t level = 0; (level = levelOf(selected)) > 0;) {
        const String tag = selected.getNodeConfig().getValue("tag");
        String content;
        selected.getContent(&content);  // and on to the next element
        if (level == 1) {
            std::cout << "\n ";
        } else if (!!content) {
            std::cout << ' ' << utf8(tag) << '=' << utf8(content);
        }
    }
    std::cout << '\n';
} catch (const Exception& error) {
    std::cerr << error.what() << '\n';  // what failed; the causes say why, such as a missing file
    for (Exception cause = error.why(); !!cause; cause = cause.why()) {
        std::cerr << "  because: " << cause.what() << '\n';
    }
    return 1;
}
