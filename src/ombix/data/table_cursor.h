#pragma once

#include <cstdint>

#include "ombix/base/date_time.h"
#include "ombix/base/shared_impl.h"
#include "ombix/data/configuration.h"

namespace Ombix {

class RefListCursor;

/// A table of typed cells and a position on one of its rows. Rows and columns count from 0.
///
/// Copies share the implementation until one of them moves, so moving one never moves another. A handle without
/// implementation behaves as a table without rows and columns.
class OMBIX_EXPORT TableCursor : public Configurable {
public:
    /// Receives the cells of a row; false ends the visit. What the pointers lead to is valid only during the call.
    class OMBIX_EXPORT forEachCell {
    public:
        virtual ~forEachCell();
        virtual bool cellBytes(std::uint64_t row, unsigned column, const Ref<unsigned char>* bytes) = 0;
        virtual bool cellTime(std::uint64_t row, unsigned column, Time time) = 0;
        virtual bool cellDate(std::uint64_t row, unsigned column, Date date) = 0;
        virtual bool cellInt(std::uint64_t row, unsigned column, std::int64_t value) = 0;
        /// UTF-16 text without a terminator.
        virtual bool cellString(std::uint64_t row, unsigned column, const Ref<unsigned short>* text) = 0;
    };

    /// What a kind of table implements. The cell readers read the current row.
    class OMBIX_EXPORT Impl : public SharedImpl {
    public:
        ~Impl() override;
        /// A new implementation on the same row.
        [[nodiscard]] SharedImpl* clone() const override = 0;
        /// True when the table is not usable.
        virtual bool operator!() const = 0;
        [[nodiscard]] virtual String getName() const = 0;
        virtual bool addColumn(const Configuration& field) = 0;
        /// A "field" element with the column's "name" and "type". A build reads a column whose "type" is "date" or
        /// "time", for an index of the same type, through `getCellInt`, as the number YYYYMMDD or HHMMSS; where that
        /// answers with `*ok` false it takes `getCellBytes` instead, so `getCellInt` wins where both could answer.
        [[nodiscard]] virtual const Configuration getColumnConfig(unsigned column) const = 0;
        [[nodiscard]] virtual std::uint64_t getRowCount() const = 0;
        [[nodiscard]] virtual unsigned getColumnCount() const = 0;
        /// True when the table now stands on `row`.
        virtual bool moveToRow(std::uint64_t row) = 0;
        virtual bool addRow() = 0;
        [[nodiscard]] virtual String getCellStr(unsigned column) const = 0;
        virtual bool setCell(unsigned column, std::int64_t value) = 0;
        virtual bool setCell(unsigned column, const String& text) = 0;
        /// `*ok` tells whether the cell is an integer. `ok` may be null.
        virtual std::int64_t getCellInt(unsigned column, bool* ok) const = 0;
        /// What an index over the column takes as this row's key. The table owns the bytes, and may reuse them at
        /// the next move or the next cell.
        ///
        /// Only a null `data` means that the cell has no data. Any other pointer is indexed, even with length 0: the
        /// `data()` of an empty `std::string` is the empty text, or 0 for an integer index.
        ///
        /// A "signed" or "unsigned" index takes a key of 8 bytes, or of 4 if its "size" is 4 or less; "size" is 8 if
        /// not given. A "date" or "time" index takes 4 bytes, the number YYYYMMDD or HHMMSS, not a packed `Date` or
        /// `Time`: it would take their bytes for another number, without an error. So a date or time column answers
        /// `getCellInt` instead (see `getColumnConfig`). The key is the cell's first bytes, least significant first,
        /// filled up with zeros and never sign-extended. So give a `std::int64_t` for the default size, and a
        /// `std::int32_t` only with size="4": a negative 4-byte cell in an 8-byte key turns into a large positive
        /// number, and an 8-byte cell in a 4-byte key keeps only its low half. More than 8 bytes throw
        /// `Collator::Key_Too_Long`. A "string" index takes the bytes as they are, and orders them as `memcmp` does. A
        /// query's text on it becomes upper case by Unicode's rules (a sharp s turns into "SS"), and then Latin-1: a
        /// byte for each UTF-16 unit, and "?" for one beyond Latin-1, as the capital of a y with diaeresis is. A
        /// character beyond U+FFFF takes two units, and so becomes "??". To be found, a cell holds its text in that
        /// form: the French word for summer, typed in any case, is found as the bytes C9 54 C9. As every "?" stands for
        /// any unit beyond Latin-1, texts that differ only there are found together: Ştefan finds Ștefan too, and a
        /// Cyrillic name of eight letters finds every other one of eight.
        [[nodiscard]] virtual Ref<unsigned char> getCellBytes(unsigned column) const = 0;
        /// Moves to `row` and reports its cells in column order. False as soon as the visitor answers false.
        virtual bool forEach(std::uint64_t row, forEachCell* visitor) = 0;
    };

    /// The table that a configuration describes cannot be opened.
    class OMBIX_EXPORT cantOpen : public Exception {
    public:
        cantOpen(const String& name, const Configuration& config, const Exception& cause);
    };

    TableCursor() = default;
    /// Takes ownership of `impl`, which may be null.
    TableCursor(Impl* impl) : impl_(impl) {}
    /// Opens the table that the "store" element of `config` describes, and keeps that element.
    TableCursor(const Configuration& config);
    /// A copy shares the table but has an empty configuration, and assignment leaves the configuration alone.
    TableCursor(const TableCursor& other);
    TableCursor& operator=(const TableCursor& other);
    ~TableCursor();

    bool operator!() const { return !impl_ || !*constImpl(); }
    [[nodiscard]] String getName() const;
    [[nodiscard]] const Configuration getColumnConfig(unsigned column) const;
    [[nodiscard]] std::uint64_t getRowCount() const { return !impl_ ? 0 : constImpl()->getRowCount(); }
    [[nodiscard]] unsigned getColumnCount() const { return !impl_ ? 0 : constImpl()->getColumnCount(); }

    bool moveToRow(std::uint64_t row) { return !!impl_ && impl()->moveToRow(row); }

    [[nodiscard]] String getCellStr(unsigned column) const {
        return !impl_ ? String() : constImpl()->getCellStr(column);
    }
    std::int64_t getCellInt(unsigned column, bool* ok = nullptr) const {
        if (!!impl_) [[likely]] {
            return constImpl()->getCellInt(column, ok);
        }
        if (ok) {
            *ok = false;
        }
        return 0;
    }
    [[nodiscard]] Ref<unsigned char> getCellBytes(unsigned column) const {
        return !impl_ ? Ref<unsigned char>() : constImpl()->getCellBytes(column);
    }

    /// Reports the cells of the rows that `list` names: at most `count` rows (0 for all), from position `from` of the
    /// list on. False if the visit was ended early, or the list is at its end. A list that names a row at or past the
    /// row count, in the window or not, throws `Bounds_Error` before any row is reported. A list from an index list
    /// is taken to lie below that list's record count, so it costs only its window when the table has as many rows.
    /// One exception: a list whose record count is its last reference, which a reader still takes, names the row equal
    /// to that count; over a table of just that many rows it throws only when the visit reaches that row.
    ///
    /// The visitor may copy, move or replace this handle: the copy stays on its row, and the visit goes on undisturbed.
    bool forEach(forEachCell* visitor, RefListCursor* list, std::uint64_t from, std::uint64_t count);

    // The library's own tables are read-only, and answer false to these four.
    bool addColumn(const Configuration& field);
    bool addRow();
    bool setCell(unsigned column, std::int64_t value);
    bool setCell(unsigned column, String text);

    /// The implementation for changing: one that is shared is cloned first.
    Impl* impl() { return impl_.data(); }
    [[nodiscard]] const Impl* impl() const { return constImpl(); }
    [[nodiscard]] const Impl* constImpl() const { return impl_.constData(); }

private:
    SharedPointer<Impl> impl_;
};

}  // namespace Ombix
