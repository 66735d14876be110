/*
 * Indexes one column of a quote table, writes the index to its two files, then opens these again
 * to count the rows with one symbol and print the first.
 */
#include <iostream>
#include <ombix/ombix.hpp>

int main() try {
    using namespace Ombix;
    TableCursor quotes(Configuration("<store type='NYSE' di='quotes.di' dd='quotes.dd'/>"));
    const Configuration config(
        "<index_list ii='symbols.ii' id='symbols.id'><index tag='Symbol' type='string' rle='T'/></index_list>");

    IndexList writer(config, true);
    writer.build(&quotes);  // column 0 feeds index 0
    writer.write();

    // Opened only now, since it reads what write() has left on disk. False asks for a list to
    // search, not to build.
    const IndexList list(config, false);
    const RefListCursor rows = list.eval("<term index='Symbol'>A</term>", quotes.getRowCount());
    std::cout << rows.getCount() << " quotes of A, the first in row " << *rows << '\n';
} catch (const Ombix::Exception& error) {
    std::cerr << error.what() << '\n';  // what failed; the causes say why, such as a missing file
    for (Ombix::Exception cause = error.why(); !!cause; cause = cause.why()) {
        std::cerr << "  because: " << cause.what() << '\n';
    }
    return 1;
}
