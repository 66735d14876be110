// Indexes and searches a host's own data, by showing it to Ombix as a table.

#include <array>
#include <cstring>
#include <iostream>
#include <ombix/ombix.hpp>

using namespace Ombix;

namespace {

struct Planet {
    const char* name;  // upper case, as query text will be
    std::int64_t diameter;
};

constexpr std::array<Planet, 8> kPlanets{{{"MERCURY", 4879},
                                          {"VENUS", 12104},
                                          {"EARTH", 12756},
                                          {"MARS", 6792},
                                          {"JUPITER", 142984},
                                          {"SATURN", 120536},
                                          {"URANUS", 51118},
                                          {"NEPTUNE", 49528}}};

class PlanetTable : public TableCursor::Impl {
public:
    [[nodiscard]] std::uint64_t getRowCount() const override { return kPlanets.size(); }
    [[nodiscard]] unsigned getColumnCount() const override { return 2; }
    bool moveToRow(std::uint64_t row) override {
        const bool exists = row < kPlanets.size();
        planet_ = exists ? &kPlanets[row] : planet_;
        return exists;
    }

    // What a build indexes.
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned column) const override {
        return column == 0 ? bytesOf(*planet_->name, std::strlen(planet_->name)) : bytesOf(planet_->diameter);
    }

    // What a search copies.
    bool forEach(std::uint64_t row, TableCursor::forEachCell* visitor) override {
        if (!moveToRow(row)) {
            return false;
        }
        const String name = getCellStr(0);
        const Ref<unsigned short> text(name.toUtf16(), name.getLength());
        return visitor->cellString(row, 0, &text) && visitor->cellInt(row, 1, planet_->diameter);
    }

    [[nodiscard]] String getCellStr(unsigned column) const override {
        return column == 0 ? String(planet_->name) : String().setNum(planet_->diameter);
    }
    std::int64_t getCellInt(unsigned column, bool* ok) const override {
        if (ok) {
            *ok = column == 1;
        }
        return column == 1 ? planet_->diameter : 0;
    }
    [[nodiscard]] const Configuration getColumnConfig(unsigned column) const override {
        return String(column == 0 ? "<field name='name' type='text'/>" : "<field name='diameter' type='signed'/>");
    }
    [[nodiscard]] String getName() const override { return "Planets"; }
    [[nodiscard]] SharedImpl* clone() const override { return new PlanetTable(*this); }
    bool operator!() const override { return false; }

    bool addColumn(const Configuration& /*field*/) override { return false; }
    bool addRow() override { return false; }
    bool setCell(unsigned /*column*/, std::int64_t /*value*/) override { return false; }
    bool setCell(unsigned /*column*/, const String& /*text*/) override { return false; }

private:
    const Planet* planet_ = kPlanets.data();
};

template <class T>
T take(const unsigned char*& bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    bytes += sizeof value;
    return value;
}

}  // namespace

int main() try {
    TableCursor planets(new PlanetTable);
    const Configuration config(
        "<index_list ii='planets.ii' id='planets.id'>"
        "<index tag='name' type='string'/><index tag='diameter' type='signed'/>"
        "</index_list>");
    IndexList writer(config, true);
    writer.build(&planets);
    writer.write();

    const IndexList list(config, false);
    const char* query =
        "<and><gt index='diameter'><term>20000</term></gt><not><term index='name'>Saturn</term></not></and>";
    Ombix_Result result = searchListTable(list, planets, query, 0, 0);

    std::cout << "Over 20,000 km across, and not Saturn:\n";
    const unsigned char* bytes = result.pageTable[0].data;  // so few rows fit in one page
    for (unsigned row = 0; row < result.count; ++row) {
        take<std::uint8_t>(bytes);  // which columns have data: here always both
        std::cout << "  ";
        while (const auto unit = take<char16_t>(bytes)) {
            std::cout << static_cast<char>(unit);
        }
        std::cout << ", " << take<std::int64_t>(bytes) << " km\n";
    }
    Ombix_Result_Destroy(&result);
} catch (const Exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
}
