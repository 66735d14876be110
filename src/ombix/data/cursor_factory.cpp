// The constructors that open a cursor from its configuration, and the choice of the implementation behind them.

#include <optional>

#include "ombix/data/quote_table.h"
#include "ombix/data/store/store_table.h"

namespace Ombix {

namespace {

/// The element whose "type" and "impl" choose the implementation: `config` itself, or the "store" element saved in
/// the file that its "dt" names. Empty if that file has none; nothing if it does not open.
std::optional<Configuration> selectionOf(const Configuration& config) {
    const String path = config.getValue("dt");
    if (!path) {
        return config;
    }
    File file;
    return file.open(path, File::SequentialRead) ? std::optional(Configuration(&file, "store")) : std::nullopt;
}

TableCursor::Impl* openQuoteTable(Configuration* config) {
    try {
        return new Quote_Cursor(config);
    } catch (const Exception& cause) {
        throw TableCursor::cantOpen("NYSE", *config, cause);
    }
}

TableCursor::Impl* openImpl(Configuration* config) {
    const std::optional<Configuration> saved = selectionOf(*config);
    if (!saved) {
        // Else the table over a store, on an empty configuration, would only say that it lacks a "dt".
        throw Store_Cant_Open(*config, File_Cant_Open(config->getValue("dt"), File::SequentialRead));
    }
    const Configuration& selection = *saved;
    const String type = selection.getValue("type");
    if (type == "NYSE" || (type == "table" && selection.getValue("impl") == "NYSE")) {
        return openQuoteTable(config);
    }
    if (type == "table") {
        throw TableCursor::cantOpen("Standard Table", *config, Exception());
    }
    return new Table_From_SCursor(selection);
}

SCursor::Impl* openSCursorFromConfig(const Configuration& config) {
    const Configuration selection = selectionOf(config).value_or(Configuration());
    if (selection.getValue("type") == "table") {
        return nullptr;
    }
    if (!!selection.getValue("impl")) {
        throw SCursor::cantOpen("Unimplemented custom SCursor", config, Exception());
    }
    try {
        return openStandardCursor(config);
    } catch (const Exception& cause) {
        throw SCursor::cantOpen("Standard", config, cause);
    }
}

}  // namespace

SCursor::SCursor(const Configuration& config)
    : Configurable(config, "store"), impl_(openSCursorFromConfig(getConfig())) {}

TableCursor::TableCursor(const Configuration& config) : Configurable(config, "store"), impl_(openImpl(&ownConfig())) {}

}  // namespace Ombix
