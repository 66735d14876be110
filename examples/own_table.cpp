// Indexes and searches a host's own data, by showing it to Ombix as a table, and later adds rows to the index.

#include <array>
#include <cstring>
#include <iostream>
#include <ombix/ombix.hpp>
#include <string>

using namespace Ombix;

namespace {

struct Body {
    const char* name;          // upper case, as query text will be
    std::int64_t diameter;     // km, for an index of the default size: 8 bytes
    std::int32_t temperature;  // the mean in degrees Celsius, for an index with size='4'
    const char* moon;          // the largest, or null
};

constexpr std::array<Body, 10> kBodies{{{"MERCURY", 4879, 167, nullptr},
                                        {"VENUS", 12104, 464, nullptr},
                                        {"EARTH", 12756, 15, "MOON"},
                                        {"MARS", 6792, -65, "PHOBOS"},
                                        {"JUPITER", 142984, -110, "GANYMEDE"},
                                        {"SATURN", 120536, -140, "TITAN"},
                                        {"URANUS", 51118, -195, "TITANIA"},
                                        {"NEPTUNE", 49528, -200, "TRITON"},
                                        {"CERES", 939, -105, nullptr},
                                        {"PLUTO", 2377, -225, "CHARON"}}};
constexpr std::uint64_t kPlanets = 8;

constexpr const char* kIndexes =
    "<index tag='name' type='string'/><index tag='diameter' type='signed'/>"
    "<index tag='temperature' type='signed' size='4'/><index tag='moon' type='string'/>";

Configuration listConfig(const std::string& name) {
    return String(("<index_list ii='" + name + ".ii' id='" + name + ".id'>" + kIndexes + "</index_list>").c_str());
}

/// The bodies below `end`. Those before `first` are rows without data, so that the others keep their numbers.
class BodyTable : public TableCursor::Impl {
public:
    explicit BodyTable(std::uint64_t end, std::uint64_t first = 0) : end_(end), first_(first) {}

    [[nodiscard]] std::uint64_t getRowCount() const override { return end_; }
    [[nodiscard]] unsigned getColumnCount() const override { return 4; }
    bool moveToRow(std::uint64_t row) override {
        if (row >= end_) {
            return false;
        }
        body_ = row >= first_ ? &kBodies[row] : nullptr;
        return true;
    }

    // What a build indexes: a null range for a cell without data.
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned column) const override {
        if (!body_) {
            return {};
        }
        switch (column) {
            case 0:
                return text(body_->name);
            case 1:
                return bytesOf(body_->diameter);
            case 2:
                return bytesOf(body_->temperature);
            default:
                return text(body_->moon);
        }
    }

    // What a search copies: the cells that have data.
    bool forEach(std::uint64_t row, TableCursor::forEachCell* visitor) override {
        if (!moveToRow(row)) {
            return false;
        }
        if (!body_) {
            return true;
        }
        const auto textCell = [&](unsigned column) {
            const String text = getCellStr(column);
            const Ref<unsigned short> units(text.toUtf16(), text.getLength());
            return visitor->cellString(row, column, &units);
        };
        return textCell(0) && visitor->cellInt(row, 1, body_->diameter) &&
               visitor->cellInt(row, 2, body_->temperature) && (!body_->moon || textCell(3));
    }

    [[nodiscard]] String getCellStr(unsigned column) const override {
        bool isInteger = false;
        const std::int64_t value = getCellInt(column, &isInteger);
        if (isInteger) {
            return String().setNum(value);
        }
        const char* chars = !body_ ? nullptr : column == 0 ? body_->name : column == 3 ? body_->moon : nullptr;
        return chars ? String(chars) : String();
    }
    std::int64_t getCellInt(unsigned column, bool* ok) const override {
        const bool isInteger = body_ && (column == 1 || column == 2);
        if (ok) {
            *ok = isInteger;
        }
        return !isInteger ? 0 : column == 1 ? body_->diameter : body_->temperature;
    }
    [[nodiscard]] const Configuration getColumnConfig(unsigned column) const override {
        static constexpr std::array<const char*, 4> kFields{
            "<field name='name' type='string'/>", "<field name='diameter' type='signed'/>",
            "<field name='temperature' type='signed'/>", "<field name='moon' type='string'/>"};
        return String(kFields.at(column));
    }
    [[nodiscard]] String getName() const override { return "Bodies"; }
    [[nodiscard]] SharedImpl* clone() const override { return new BodyTable(*this); }
    bool operator!() const override { return false; }

    bool addColumn(const Configuration& /*field*/) override { return false; }
    bool addRow() override { return false; }
    bool setCell(unsigned /*column*/, std::int64_t /*value*/) override { return false; }
    bool setCell(unsigned /*column*/, const String& /*text*/) override { return false; }

private:
    static Ref<unsigned char> text(const char* value) {
        return value ? bytesOf(*value, std::strlen(value)) : Ref<unsigned char>();
    }

    std::uint64_t end_;
    std::uint64_t first_;
    const Body* body_ = nullptr;
};

/// Reads the pieces of a result in order, page after page.
class ResultReader {
public:
    explicit ResultReader(const Ombix_Result& result) : result_(result) {}

    template <class T>
    T take() {
        T value;
        std::memcpy(&value, next(sizeof value), sizeof value);
        return value;
    }

    std::string takeText() {
        std::string text;
        while (const auto unit = take<char16_t>()) {
            text += static_cast<char>(unit);
        }
        return text;
    }

private:
    // No piece straddles two pages, so one that is not on this page begins the next.
    const unsigned char* next(std::size_t size) {
        if (offset_ == result_.pageTable[page_].used) {
            ++page_;
            offset_ = 0;
        }
        const unsigned char* piece = result_.pageTable[page_].data + offset_;
        offset_ += size;
        return piece;
    }

    const Ombix_Result& result_;
    std::uint32_t page_ = 0;
    std::size_t offset_ = 0;
};

void search(const IndexList& list, TableCursor& table, const char* title, const char* query) {
    // The query is UTF-8, which a `String` takes from unsigned bytes: from `const char*` it would read Latin-1.
    const String text(reinterpret_cast<const unsigned char*>(query));
    Ombix_Result result = searchListTable(list, table, text, 0, 0);
    // The pages hold no row numbers. Every matching row of this table has data, so the nth row copied is the nth match.
    RefListCursor matches = list.eval(text, table.getRowCount());
    std::cout << title << '\n';
    ResultReader reader(result);
    for (std::uint32_t row = 0; row < result.count; ++row, matches.move(1, true)) {
        const auto columns = reader.take<std::uint8_t>();  // bit c is set if column c has data
        std::cout << "  row " << *matches << ": " << reader.takeText() << ", " << reader.take<std::int64_t>() << " km, "
                  << reader.take<std::int64_t>() << " °C, ";
        std::cout << ((columns & 8) != 0 ? "largest moon " + reader.takeText() : "no moon") << '\n';
    }
    Ombix_Result_Destroy(&result);
}

}  // namespace

int main() try {
    TableCursor planets(new BodyTable(kPlanets));
    IndexList writer(listConfig("planets"), true);
    writer.build(&planets);
    writer.write();

    // A 4-byte cell keeps its sign because its index has size='4'. Mercury and Venus have no moon.
    IndexList list(listConfig("planets"), false);
    search(list, planets, "Hotter than 100 °C, or colder than -150 °C:",
           "<or><gt index='temperature'><term>100</term></gt><lt index='temperature'><term>-150</term></lt></or>");

    // Two dwarf planets come later. A merge does not renumber rows, so their list must give them rows 8 and 9.
    TableCursor dwarfs(new BodyTable(kBodies.size(), kPlanets));
    IndexList added(listConfig("dwarfs"), true);
    added.build(&dwarfs);
    added.write();
    IndexList dwarfList(listConfig("dwarfs"), false);
    if (!IndexList::merge(listConfig("bodies"), {&list, &dwarfList})) {
        std::cerr << "The lists do not merge.\n";
        return 1;
    }
    std::cout << '\n';  // after the progress that the merge prints, on one line

    // Query text is upper-cased, so "Saturn" finds SATURN.
    const IndexList bodies(listConfig("bodies"), false);
    TableCursor all(new BodyTable(kBodies.size()));
    search(bodies, all, "Of all ten, colder than -100 °C, and not Saturn:",
           "<and><lt index='temperature'><term>-100</term></lt><not><term index='name'>Saturn</term></not></and>");
} catch (const Exception& error) {
    std::cerr << error.what() << '\n';  // what failed; the causes say why, such as a missing file
    for (Exception cause = error.why(); !!cause; cause = cause.why()) {
        std::cerr << "  because: " << cause.what() << '\n';
    }
    return 1;
}
