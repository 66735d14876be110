#pragma once

#include <QDomNode>
#include <vector>

#include "ombix/index/collator/external_collator.h"
#include "ombix/index/reflist/ref_list_cursor.h"

struct Ombix_Result;

namespace Ombix {

/// A mapping from keys (terms) to the references in which they occur. Copies share it.
///
/// An index has a side in memory, which a build fills and `write` writes, or a side on disk, which answers the read
/// operations. Without the latter they answer as for an index with no terms. Iterators and reference lists must not
/// outlive the index's file, nor iterators the index.
class OMBIX_EXPORT Index : public Configurable {
public:
    class Impl;

    /// A term of an index, or the place after its last. One without an implementation is at the end of nothing.
    class OMBIX_EXPORT Iter {
    public:
        class Impl;

        Iter() = default;
        Iter(Impl* impl);

        Impl* impl();
        [[nodiscard]] const Impl* impl() const { return constImpl(); }
        [[nodiscard]] const Impl* constImpl() const;

        /// True past the last term, where the key, its text and the list are empty.
        bool operator!() const;
        /// The bytes of a long text key are valid until the next operation on the index.
        [[nodiscard]] Key getKey() const;
        [[nodiscard]] String getStr() const;
        [[nodiscard]] RefListCursor getRefList() const;
        /// Every reference of this term and the following ones, stopping short of `to`.
        [[nodiscard]] RefListCursor getRefList(const Iter& to) const;

        /// Moves by `n` terms. If there is no such term it goes past the last one and answers false.
        bool move(std::int64_t n);
        /// This position minus the other's.
        [[nodiscard]] std::int64_t diff(const Iter& other) const;

    private:
        SharedPointer<Impl> impl_;
    };

    /// The visitor of the walks. False from either operation stops the walk.
    class OMBIX_EXPORT forEachAct {
    public:
        virtual ~forEachAct();
        /// `number` is always 0.
        virtual bool onTerm(const Key& key, std::uint64_t number) = 0;
        /// Called by `forEachRef` for each reference of the term, with `n` = 1.
        virtual bool onRef(const std::uint64_t* refs, unsigned n);
    };

    /// Is told how writing goes.
    class OMBIX_EXPORT writeStatus {
    public:
        virtual ~writeStatus();
        /// Within an index: the term's number, its text and the bytes of lists so far; false abandons that index.
        /// After each index of a list: its number, an empty text and what `write` returned; the answer is ignored.
        virtual bool onProgress(std::uint64_t number, String text, std::uint64_t value) = 0;

        /// The bytes of lists between two reports within an index.
        std::uint64_t interval = 0;
    };

    Index();
    /// An index in memory. This and the next throw `Collator::CantCreate` if `cfg` names no key type.
    Index(const Configuration& cfg);
    /// The index that `write` put into `file`, given what that returned. Its references lie below `maxRef`. A null
    /// file throws `File_Cant_Read`, unless `trailerPos` is 0.
    Index(const Configuration& cfg, File* file, std::uint64_t trailerPos, std::uint64_t maxRef);
    Index(const Index& other);
    Index& operator=(const Index& other);
    ~Index();

    /// True if it has neither side.
    bool operator!() const { return !load_ && !read_; }
    /// Null if it has neither side. The collator belongs to the side on disk if there is one, else to the one in
    /// memory, and lasts as long as some handle keeps that side: this one, a copy, or the list that opened it. A
    /// `clone` is the caller's to delete, but borrows the key type of that side, and must not outlive it either.
    [[nodiscard]] const Collator* getCollator() const;

    [[nodiscard]] std::uint64_t getTermCount() const;
    [[nodiscard]] Iter begin() const;
    [[nodiscard]] Iter end() const;
    // The first term that is not less than the value; `*exact`, when given, tells whether it is equal. A text that
    // names no value of the key type gives the end.
    Iter begin(String text, bool* exact = nullptr) const;
    Iter begin(std::int64_t value, bool* exact = nullptr) const;
    Iter begin(const Ref<unsigned char>& bytes, bool* exact = nullptr) const;

    // An index on disk takes no terms: these give an iterator without an implementation and leave `*added` alone.
    Iter beginAdd(String text, bool* added);
    Iter beginAdd(std::int64_t value, bool* added);
    Iter beginAdd(const Ref<unsigned char>& bytes, bool* added);

    // The walks answer false if the visitor stopped them, or if there is no term number `from`. An iterator `from`
    // moves along, up to `to` or the end of the index.
    bool forEachTerm(Iter& from, Iter& to, forEachAct* act) const;
    bool forEachTerm(std::uint64_t from, std::uint64_t count, forEachAct* act) const;
    bool forEachTerm(forEachAct* act) const { return forEachTerm(0, kAllTerms, act); }
    bool forEachRef(Iter& from, Iter& to, forEachAct* act) const;
    bool forEachRef(std::uint64_t from, std::uint64_t count, forEachAct* act) const;
    bool forEachRef(forEachAct* act) const { return forEachRef(0, kAllTerms, act); }

    /// Initialises `result` and fills it with the texts of `count` terms from number `from` on. The flag is ignored.
    void getTerms(std::uint64_t from, std::uint64_t count, bool, Ombix_Result* result) const;

    // The documents that match a query tree; "not" and "all" mean those below `docCount`. An answer that matches
    // nothing may be a handle without an implementation, which takes no `addRef` (ref_list_cursor.h).
    [[nodiscard]] RefListCursor eval(String query, std::uint64_t docCount) const;
    [[nodiscard]] RefListCursor eval(QDomNode query, std::uint64_t docCount) const;

    /// Writes the side in memory at the file's position and returns where its trailer lies: 0 if it has no terms,
    /// `File::errorPosition` if `status` stopped it. A failed write throws `File_Cant_Write`, and so do an index
    /// that has only a side on disk and, for an index in memory, a null file.
    std::uint64_t write(File* file, writeStatus* status = nullptr);
    /// Writes one index with the terms and references of all `sources`, and returns where its trailer lies: 0 if they
    /// have no terms, if their key types differ, if `out` is null or the file of one of them, or if a list cannot be
    /// copied.
    static std::uint64_t merge(File* out, std::vector<Index>& sources);

private:
    friend class indexListImpl;
    friend Iter evalTerm(const Index& index, const QDomNode& node, bool* exact);

    static constexpr std::uint64_t kAllTerms = ~std::uint64_t{0};

    Index(const Configuration& cfg, Impl* load);
    /// As the public one, for an index whose writer can have put no reference at or above `limit` into it.
    Index(const Configuration& cfg, File* file, std::uint64_t trailerPos, std::uint64_t maxRef, std::uint64_t limit);

    std::uint64_t write_temp(File* file, writeStatus* status);

    Impl* load_impl();
    Impl* read_impl();
    [[nodiscard]] const Impl* load_constImpl() const;
    [[nodiscard]] const Impl* read_constImpl() const;

    SharedPointer<Impl> load_;
    SharedPointer<Impl> read_;
};

/// What stands behind an `Index::Iter`.
class OMBIX_EXPORT Index::Iter::Impl : public SharedImpl {
public:
    explicit Impl(const Index::Impl* index) : index_(index) {}
    Impl(const Impl&) = default;
    Impl& operator=(const Impl&) = default;
    ~Impl() override;

    [[nodiscard]] virtual Key getKey() const = 0;
    [[nodiscard]] virtual RefListCursor getRefList(const Impl& to) const = 0;
    [[nodiscard]] virtual RefListCursor getRefList() const = 0;
    [[nodiscard]] virtual bool isEnd() const = 0;
    virtual bool move(std::int64_t n) = 0;
    [[nodiscard]] virtual std::int64_t diff(const Impl& other) const = 0;
    /// `getRefList(to)` for a caller who will intersect it with `within`, so that other references may be left out.
    [[nodiscard]] virtual RefListCursor getRefListWithin(const Impl& to, const RLC_Bitmap* within) const;

    [[nodiscard]] String getStr() const;

protected:
    [[nodiscard]] const Index::Impl* getIndex() const { return index_; }

private:
    const Index::Impl* index_;
};

/// One side of an `Index`. The caller owns the iterators that it returns, which may be null.
class OMBIX_EXPORT Index::Impl : public SharedImpl {
public:
    explicit Impl(const Configuration& cfg);
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() override;

    /// A side is never copied: all handles keep sharing it.
    [[nodiscard]] SharedImpl* clone() const override { return nullptr; }

    [[nodiscard]] virtual std::uint64_t getTermCount() const = 0;
    virtual Iter::Impl* begin(const Key& key, bool* exact) const = 0;
    [[nodiscard]] virtual Iter::Impl* begin() const = 0;
    virtual Iter::Impl* beginAdd(const Key& /*key*/, bool* /*added*/) { return nullptr; }
    [[nodiscard]] virtual Iter::Impl* end() const = 0;
    virtual std::uint64_t write(File* /*file*/, writeStatus* /*status*/) { return 0; }
    virtual std::uint64_t write_temp(File* /*file*/, writeStatus* /*status*/) { return 0; }

    [[nodiscard]] const Collator* getCollator() const { return &publicCollator_; }

    // These make the key and go on with it. They answer null for what names no value.
    Iter::Impl* begin(String text, bool* exact) const;
    Iter::Impl* begin(std::int64_t value, bool* exact) const { return begin(bytesOf(value), exact); }
    Iter::Impl* begin(const Ref<unsigned char>& bytes, bool* exact) const;
    Iter::Impl* beginAdd(String text, bool* added);
    Iter::Impl* beginAdd(std::int64_t value, bool* added) { return beginAdd(bytesOf(value), added); }
    Iter::Impl* beginAdd(const Ref<unsigned char>& bytes, bool* added);

protected:
    [[nodiscard]] internalCollator* collator() const { return collator_; }

private:
    SharedPointer<internalCollator> ownedCollator_;
    internalCollator* collator_;
    externalCollator publicCollator_;
};

}  // namespace Ombix
