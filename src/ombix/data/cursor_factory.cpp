// The constructors that open a cursor from its configuration, and the choice of the implementation behind them.

#include <optional>

#include "ombix/data/quote_table.h"
#include "ombix/data/store/store_table.h"

namespace Ombix {

namespace {

/// What the file that the "dt" of `config` names holds, whole; nothing if it does not open. A file that is not XML
/// throws `Store_Cant_Open`, which names it, as the XML error alone would not.
std::optional<Configuration> savedIn(const Configuration& config, const String& path) {
    File file;
    if (!file.open(path, File::SequentialRead)) {
        return std::nullopt;
    }
    try {
        return Configuration(&file, String());
    } catch (const XML_Error& cause) {
        throw Store_Cant_Open(config, cause);
    }
}

/// The element whose "type" and "impl" choose a structure cursor: `config` itself, or the "store" element saved in
/// the file that its "dt" names. Empty if that file does not open or has none.
Configuration selectionOf(const Configuration& config) {
    const String path = config.getValue("dt");
    if (!path) {
        return config;
    }
    const std::optional<Configuration> saved = savedIn(config, path);
    return saved ? saved->findTag("store") : Configuration();
}

/// The same for a table, which needs that element: the table over a store that an empty one leads to could only say
/// that it lacks a "dt".
Configuration tableSelectionOf(const Configuration& config) {
    const String path = config.getValue("dt");
    if (!path) {
        return config;
    }
    const std::optional<Configuration> saved = savedIn(config, path);
    if (!saved) {
        throw Store_Cant_Open(config, File_Cant_Open(path, File::SequentialRead));
    }
    const Configuration store = saved->findTag("store");
    if (!store) {
        throw Store_Cant_Open(config, XML_No_Value("store", saved->toString()));
    }
    return store;
}

TableCursor::Impl* openQuoteTable(Configuration* config) {
    try {
        return new Quote_Cursor(config);
    } catch (const Exception& cause) {
        throw TableCursor::cantOpen("NYSE", *config, cause);
    }
}

TableCursor::Impl* openImpl(Configuration* config) {
    const Configuration selection = tableSelectionOf(*config);
    const String type = selection.getValue("type");
    if (type == "NYSE" || (type == "table" && selection.getValue("impl") == "NYSE")) {
        return openQuoteTable(config);
    }
    if (type == "table") {
        throw TableCursor::cantOpen("Standard Table", *config, Exception());
    }
    return new Table_From_SCursor(selection);
}

/// The selection of a structure cursor, whose failure is that of the store cursor that a missing file leads to.
Configuration scursorSelectionOf(const Configuration& config) {
    try {
        return selectionOf(config);
    } catch (const Store_Cant_Open& cause) {
        throw SCursor::cantOpen("Standard", config, cause);
    }
}

SCursor::Impl* openSCursorFromConfig(const Configuration& config) {
    const Configuration selection = scursorSelectionOf(config);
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
