// The input is the UTF-8 text of a configuration, which is tried as each thing that one can describe. The paths in it
// are replaced, so that a run touches only its own files.

#include <filesystem>

#include "harness.h"
#include "ombix/data/store/std_sink.h"

namespace Ombix::Fuzz {

namespace {

// Sets each key to the stem, a dot and the key: "out" with ii and id gives out.ii and out.id,
// whatever paths the input named.
Configuration withPaths(Configuration config, const QString& stem, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        config.setValue(key, String(stem + '.' + key));
    }
    return config;
}

// Each use has an attempt of its own, so that a failure in one does not keep the next from being
// tried.
void useAsList(const Configuration& config) {
    const Configuration list = withPaths(config.findTag("index_list"), "out", {"ii", "id"});
    buildAndUse(list, TableCursor(soundTable()));
    attempt([&] { use(IndexList(list, false)); });
    attempt([&] { IndexList(soundList(), false).range(withPaths(config.findTag("range"), "out", {"ii", "id"})); });
    // Clears temporary files out of the work directory, so that they do not pile up from one input
    // to the next.
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().extension() == ".tmp") {
            std::filesystem::remove(entry);
        }
    }
}

void useAsStore(const Configuration& config) {
    const Configuration store = config.findTag("store");
    attempt([&] { use(TableCursor(withPaths(store, "sound", {"dt", "di", "dd"}))); });
    attempt([&] { SCursor(withPaths(store, "orders", {"dt", "di", "dd"})).next(); });
    // Saves the same settings as text, then opens the store through that file. Only dt is changed
    // to saved.dt; di and dd still name the files of the stem.
    for (const char* stem : {"sound", "orders"}) {
        const Configuration saved = withPaths(store, stem, {"dt", "di", "dd"});
        writeFile("saved.dt", QString(saved.toString()).toLatin1().toStdString());
        attempt([&] { use(TableCursor(withPaths(saved, "saved", {"dt"}))); });
    }
}

/// The writer reads each page back, and must never find fault with its own.
void useAsElementKind(const String& text, const Configuration& config) {
    const Configuration store = withPaths(String("<store/>"), "out", {"dt", "di", "dd"});
    try {
        stdSink sink(store);
        // Four values make the four rows that are required below. The last two are equal, which
        // puts a repeated value next to its twin.
        for (const std::string& value : {QString(config.getValue("value")).toStdString(), {"-12.345"}, {"7"}, {"7"}}) {
            sink.startChild(basicElement(text),
                            Ref(reinterpret_cast<const unsigned char*>(value.data()), value.size()));
            sink.endElement({});
            sink.nextSibling(basicElement(), {});
        }
        sink.close();
    } catch (const File_Cant_Write&) {
        // The input may describe an element that cannot be written, and then there is nothing to
        // read back. Other exceptions are not caught here.
        return;
    }
    writeFile("saved.dt", QString(store.toString()).toStdString());
    TableCursor table(Configuration("<store dt='saved.dt'/>"));
    // Row 3 is the last of the four, and the move to row 0 then goes backwards.
    require(table.getRowCount() == 4 && table.moveToRow(3) && table.moveToRow(0));
}

}  // namespace

void fuzzOne(std::string_view input) {
    const String text = QString::fromUtf8(input.data(), static_cast<qsizetype>(input.size()));
    Configuration config;
    if (!attempt([&] { config = Configuration(text); })) {
        return;
    }
    attempt([&] { use(IndexList(soundList(), false).openIndex(7, config)); });
    // The tests do not exclude each other: a configuration that holds both a list and a store is
    // tried as both.
    if (!!config.findTag("index_list") || !!config.findTag("range")) {
        useAsList(config);
    }
    if (!!config.findTag("store")) {
        useAsStore(config);
    }
    // Runs outside any attempt, so an exception that it lets through also leaves fuzzOne.
    useAsElementKind(text, config);
}

}  // namespace Ombix::Fuzz
