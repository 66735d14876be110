// The constructors that open a cursor from its configuration, and the choice of the implementation behind them.

#include "ombix/data/quote_table.h"

namespace Ombix {

namespace {

/// The element whose "type" and "impl" choose the implementation: `config` itself, or the "store" element saved in
/// the file that its "dt" names. Empty if that file does not open or has none.
Configuration selectionOf(const Configuration& config) {
    const String path = config.getValue("dt");
    if (!path) {
        return config;
    }
    File file;
    return file.open(path, File::SequentialRead) ? Configuration(&file, "store") : Configuration();
}

TableCursor::Impl* openQuoteTable(Configuration* config) {
    try {
        return new Quote_Cursor(config);
    } catch (const Exception& cause) {
        throw TableCursor::cantOpen("NYSE", *config, cause);
    }
}

TableCursor::Impl* openImpl(Configuration* config) {
    const Configuration selection = selectionOf(*config);
    const String type = selection.getValue("type");
    if (type == "NYSE" || (type == "table" && selection.getValue("impl") == "NYSE")) {
        return openQuoteTable(config);
    }
    throw TableCursor::cantOpen("Standard Table", *config, Exception());
}

}  // namespace

TableCursor::TableCursor(const Configuration& config) : Configurable(config, "store"), impl_(openImpl(&ownConfig())) {}

}  // namespace Ombix
