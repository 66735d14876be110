#pragma once

#include <memory>

#include "ombix/data/structure_cursor.h"
#include "ombix/data/table_cursor.h"
#include "ombix/index/index.h"

namespace Ombix {

class indexListImpl;

/// The indexes that one "index_list" element describes, in an information file ("ii") and a data file ("id").
///
/// A list opened for writing is built and then written; to query it, open it again for reading. Until then it gives no
/// index, so `openIndex`, `eval` and a search throw `cantOpen`. Indexes and reference lists taken from a list read its
/// data file, so they must not be used after it, nor on another thread meanwhile.
class OMBIX_EXPORT IndexList : public Configurable {
public:
    /// A list's files cannot be opened or read, or the list was not opened for reading. `why()` tells more.
    class OMBIX_EXPORT cantOpen : public Exception {
    public:
        cantOpen(const Configuration& cfg, const Exception& cause);
    };

    /// The cause of a `cantOpen` from a list that gives no index, because it was opened for writing or not at all.
    class OMBIX_EXPORT notOpenForReading : public Exception {
    public:
        explicit notOpenForReading(const String& infoPath);
    };

    /// Is told how a build goes.
    class OMBIX_EXPORT buildStatus {
    public:
        virtual ~buildStatus();
        /// The current record, the values indexed so far, and the terms that have occurred more than once (0 when
        /// building from a structure cursor). First comes (0, 0, 0); after that, false stops the build.
        virtual bool onProgress(std::uint64_t records, std::uint64_t terms, std::uint64_t poolItems) = 0;

        /// The rows of a table, or the values of a structure cursor, between two reports. 0: only the first report.
        unsigned interval = 0;
        unsigned reserved = 0;
    };

    IndexList();
    /// With `writable` both files are made anew. Otherwise the configuration stored in them replaces `cfg`.
    ///
    /// A writer holds a lock on its files for as long as it lives, and a second writer of either of them, in this
    /// process or another, throws `cantOpen`. Readers take no lock, so a list that is open for reading while its
    /// files are written anew answers with wrong rows, or finds them damaged. To replace a list that may be read, write
    /// the new one under other names, rename its two files over the old ones, and open it again. Readers that were
    /// open already keep reading the old files; none should be opened between the two renames.
    IndexList(const Configuration& cfg, bool writable);
    IndexList(const IndexList&) = delete;
    IndexList& operator=(const IndexList&) = delete;
    ~IndexList();

    /// The number of indexes.
    [[nodiscard]] unsigned getCount() const;
    /// The "index" element number `n`, with its full tag, or the `cfg` that `openIndex` was given for it. Throws
    /// `Bounds_Error` beyond the last.
    [[nodiscard]] Configuration getIndexConfig(unsigned n) const;

    /// Index `n`, opened on first use and kept; a `cfg` given then takes the place of its stored configuration. The
    /// index is read as that says, so one that names another key type reads the keys as other values, or as damage.
    /// An index that was not written gives an empty `Index`, and a number beyond the last throws `Bounds_Error`.
    Index& openIndex(unsigned n, Configuration cfg = Configuration());
    [[nodiscard]] const Index& openIndex(unsigned n, Configuration cfg = Configuration()) const;
    /// The same by full tag, with its number in `*n` when given. An unknown tag gives an empty `Index`.
    Index& openIndex(const String& tag, unsigned* n = nullptr, Configuration cfg = Configuration());
    const Index& openIndex(const String& tag, unsigned* n = nullptr, Configuration cfg = Configuration()) const;

    // The documents that match a query tree; "not" and "all" mean those below `docCount`. An answer that matches
    // nothing may be a handle without an implementation, which takes no `addRef` (ref_list_cursor.h).
    [[nodiscard]] RefListCursor eval(String query, std::uint64_t docCount) const;
    [[nodiscard]] RefListCursor eval(QDomNode query, std::uint64_t docCount) const;

    // A build fills the indexes in memory, in place of any earlier build's, and answers true even if `status` stopped
    // it. A list that is open for reading, or written already, throws `File_Cant_Write`. So does building or writing
    // a list from the callback of its build. The last argument is ignored.

    /// Column i feeds index i.
    bool build(TableCursor* table, buildStatus* status = nullptr, Index::writeStatus* = nullptr);
    /// An element kind feeds the index whose full tag is its dotted name.
    ///
    /// The build starts where the cursor stands. From outside any record it takes all of them; from inside a record
    /// only the current element and what lies below it, which after a single `next` is one record; at the end
    /// nothing, and a build of all records ends there. `move(SCursor::AXIS_LEVEL_ABS, 1)` and then
    /// `move(SCursor::AXIS_LEVEL_ABS, 0)` rewind a cursor from anywhere. Every build replaces the word of each kind
    /// (`getClassTreeNodeInfo`) with one of its own, or null.
    ///
    /// False if the source has records and none of their elements was reached: the cursor is at its end, or is culled.
    bool build(SCursor* cursor, buildStatus* status = nullptr, Index::writeStatus* = nullptr);

    /// Writes what was built. When it answers, with true, both files are on the disk; a failure throws
    /// `File_Cant_Write`. A second call changes nothing: it answers true after a success, and throws after a failure.
    bool write(Index::writeStatus* status = nullptr);

    // These two write a new list from lists that are open for reading; it must not share a file with them. True means
    // that it is on the disk. What can be refused beforehand is, and leaves an existing target as it was.

    /// Index i of the "index_list" in `cfg` unites index i of all `lists`, and the record count is the largest of
    /// theirs. Rows are not renumbered: each keeps the number that it has in its own list, so two lists that both
    /// number their rows from 0 merge into wrong answers. False if there is no such element, if key types differ (its
    /// own included), or if copying fails. `status` is ignored.
    static bool merge(const Configuration& cfg, const std::vector<IndexList*>& lists,
                      Index::writeStatus* status = nullptr);
    /// Copies this list to the files of the "range" element in `cfg`, with all of `cfg` as its configuration. An index
    /// whose "range" value there is a signed decimal whole number of 64 bits comes out without terms; with any other
    /// value it keeps them. A list that was not opened for reading throws `IndexList::cantOpen`, as `openIndex` does.
    bool range(const Configuration& cfg, Index::writeStatus* status = nullptr);

private:
    std::unique_ptr<indexListImpl> impl_;
};

}  // namespace Ombix
