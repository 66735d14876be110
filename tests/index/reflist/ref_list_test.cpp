/*
 * Tests lists of references, stored compressed in a file or held as bitmaps in memory, through the
 * one handle RefListCursor. The fixture appends lists to a scratch file and opens them there, or
 * fills a bitmap. Fixed cases pin down bytes, page boundaries, huge bounds, damaged input and what
 * an operation does to its operand. The model test applies random operations both to cursors and
 * to plain sorted vectors and compares the two after each step. A rule that runs through several
 * tests is that a second opNot, with no other change in between, undoes the first whatever its
 * bound.
 */
#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <set>

#include "ombix/index/reflist/gap_list.h"
#include "ombix/index/reflist/ref_list_write.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using testing::ElementsAre;

constexpr std::uint64_t kPage = 65536;

class RefListTest : public InScratchDirectory {
protected:
    RefListTest() { file_.open("lists", File::RandomWriteNew); }

    // refs must not be empty, as the first one goes to the constructor. addRef, write and the
    // returned StoredList have to share one rle flag for the bits to be read as they were written.
    // pools is declared before list, so it is still there when list is destroyed.
    StoredList store(const Refs& refs, bool rle, std::uint64_t maxRef) {
        buildPools pools;
        RefList_Write list(Key(), refs.front());
        for (std::size_t i = 1; i < refs.size(); ++i) {
            list.addRef(refs[i], rle, &pools.nodes, &pools.pages);
        }
        const std::uint64_t start = file_.getLength();
        file_.seek(start);
        list.write(&file_, rle);
        return {&file_, start, file_.getPos() - start, rle, maxRef};
    }

    RefListCursor onDisk(const Refs& refs, bool rle = false, std::uint64_t maxRef = 100) {
        return new RLC_Index(store(refs, rle, maxRef));
    }

    RefListCursor fromBytes(const std::string& bytes, bool rle) {
        file_.seek(0);
        file_.write(bytes.data(), bytes.size());
        return new RLC_Index({&file_, 0, bytes.size(), rle, 100});
    }

    static RefListCursor inMemory(const Refs& refs) {
        RefListCursor list(new RLC_Bitmap(0));
        for (const std::uint64_t ref : refs) {
            list.addRef(ref);
        }
        return list;
    }

    File file_;
};

TEST_F(RefListTest, ListsGiveTheirWorkedBytes) {
    for (const auto& [refs, rle, hex] : std::vector<std::tuple<Refs, bool, const char*>>{
             {{3, 4, 5, 9}, false, "09f9"},
             {{3, 4, 5, 5, 9}, true, "59c9"},
             {{7}, false, "ca"},
             {{7, 7}, false, "ca"},
             {{7}, true, "0a"},
             {{0}, false, "fc"},
             {{0, 1, 2, 3}, false, "00"},  // no fill, and a last value of 0
         }) {
        const StoredList stored = store(refs, rle, 10);
        // readFile reads the file by its name, so bytes still in the buffer of file_ would be
        // absent. The list was written last, so it runs from start to the end of the file.
        file_.flush();
        EXPECT_EQ(QByteArray::fromStdString(readFile("lists").substr(stored.start)).toHex(), hex);
        const std::set<std::uint64_t> distinct(refs.begin(), refs.end());
        EXPECT_THAT(refsOf(new RLC_Index(stored)), testing::ElementsAreArray(distinct));
    }
}

/// A list beside the set that it must stand for.
struct Modelled {
    RefListCursor list;
    Refs refs;
    // An index into refs; refs.size() means that the cursor is past its end.
    std::uint64_t position = 0;
    // What refs was before the last opNot, while that was the latest change to the list; a move
    // keeps it, and become clears it.
    std::optional<Refs> beforeNot = std::nullopt;

    void become(Refs changed) {
        refs = std::move(changed);
        position = 0;
        beforeNot.reset();
    }
};

class RefListModelTest : public RefListTest {
protected:
    static constexpr std::uint64_t kBound = 3 * kPage + 100;

    std::uint64_t below(std::uint64_t n) { return random_() % n; }
    // Lands from 70 below to 69 above a multiple of kPage; for page 1 that is 65466 to 65605. The
    // maximum is taken before the subtraction, because an unsigned value below 70 would wrap
    // around.
    std::uint64_t nearABoundary() { return std::max<std::uint64_t>(below(4) * kPage + below(140), 70) - 70; }

    Modelled makeList() {
        if (below(4) == 0) {
            return {};  // as an answer that matches nothing may be
        }
        Refs refs;
        const std::uint64_t maxGap = std::array{2, 4, 12, 300, 90000}[below(5)];
        const std::uint64_t maxRun = below(4) == 0 ? std::array{40, 140000}[below(2)] : 1;
        // At least 1 in both cases, so below(end) has no zero divisor and the loop yields at least
        // one reference, which store needs.
        const std::uint64_t end = below(2) ? kBound : std::min(kBound, nearABoundary() + 1);
        for (std::uint64_t ref = below(2) ? below(end) : 0; ref < end; ref += below(maxGap)) {
            for (const std::uint64_t runEnd = std::min(end, ref + 1 + below(maxRun)); ref < runEnd;) {
                refs.push_back(ref++);
            }
        }
        return {onDisk(refs, below(2), kBound), refs};
    }

    void move(Modelled& m) {
        const auto size = static_cast<std::int64_t>(m.refs.size());
        const bool isStep = below(2);
        const bool relative = isStep || below(2);
        const auto span = static_cast<std::int64_t>(below(2) ? 6 : size + 3);
        // A relative n runs from -span to span - 1 and an absolute one from -1 to 2 * span - 2, so
        // both ends can be overshot. A failed move still moves: from position 2, an n of -6
        // returns false and leaves the cursor on 0, while one past the end leaves it on size.
        const std::int64_t n = isStep ? 1 : static_cast<std::int64_t>(below(2 * span)) - (relative ? span : 1);
        const std::int64_t target = n + (relative ? static_cast<std::int64_t>(m.position) : 0);
        ASSERT_EQ(m.list.move(n, relative), target >= 0 && target < size);
        m.position = std::clamp<std::int64_t>(target, 0, size);
    }

    void complement(Modelled& m) {
        const std::uint64_t n = below(8) ? nearABoundary() : 0;
        m.list.opNot(n);
        // A second opNot gives back the earlier list and ignores n. become clears beforeNot, so a
        // third one complements again.
        if (m.beforeNot) {
            m.become(*m.beforeNot);
            return;
        }
        Refs all(n);
        std::iota(all.begin(), all.end(), 0);
        Refs rest;
        std::set_difference(all.begin(), all.end(), m.refs.begin(), m.refs.end(), std::back_inserter(rest));
        Refs before = m.refs;
        m.become(rest);
        m.beforeNot = before;
    }

    void combine(Modelled& m, Modelled& source) {
        // The operand has often been walked a little, and must keep its place whatever this list takes from it.
        if (below(2) && source.position + 1 < source.refs.size()) {
            source.list.move(1, true);
            ++source.position;
        }
        // opAnd may write its result into an operand held in memory, so a copy is handed over, and
        // source can be checked for being unchanged. It also allows source and m to be the same
        // list.
        Modelled other = source;
        // A list in memory takes nothing from one that was walked to its end.
        if (other.position == other.refs.size() || below(4) == 0) {
            other.list.move(0, false);
        }
        Refs result;
        if (below(2)) {
            m.list.opAnd(&other.list);
            std::set_intersection(m.refs.begin(), m.refs.end(), other.refs.begin(), other.refs.end(),
                                  std::back_inserter(result));
        } else if (!!other.list) {
            m.list.opOr(&other.list);
            std::set_union(m.refs.begin(), m.refs.end(), other.refs.begin(), other.refs.end(),
                           std::back_inserter(result));
        } else {
            return;
        }
        m.become(result);
        if (&source != &m) {
            inspect(source);
        }
    }

    void edit(Modelled& m) {
        const std::uint64_t ref =
            m.refs.empty() || below(2) ? nearABoundary() + below(99) : m.refs[below(m.refs.size())];
        Refs refs = m.refs;
        std::erase(refs, ref);
        if (below(2)) {
            m.list.removeRef(ref);
        } else {
            // A handle without an implementation takes nothing.
            const bool takes = m.list.constImpl() != nullptr;
            m.list.addRef(ref);
            if (takes) {
                refs.insert(std::lower_bound(refs.begin(), refs.end(), ref), ref);
            }
        }
        m.become(refs);
    }

    void inspect(const Modelled& m) {
        const std::uint64_t ref = nearABoundary();
        const auto found = std::lower_bound(m.refs.begin(), m.refs.end(), ref);
        std::uint64_t position = 0;
        ASSERT_EQ(m.list.hasRef(ref, &position), found != m.refs.end() && *found == ref);
        ASSERT_TRUE(!m.list.hasRef(ref) || m.refs[position] == ref);

        // Read after hasRef, so this also shows that a membership test leaves the cursor where it
        // was.
        ASSERT_EQ(m.list.getPosition(), m.position);
        ASSERT_EQ(!m.list, m.position == m.refs.size());
        if (!!m.list) {
            ASSERT_EQ(*m.list, m.refs[m.position]);
            const auto from = static_cast<std::int64_t>(below(2) ? below(m.refs.size()) : 0);
            const auto count = static_cast<std::int64_t>(below(3) * 50);
            const auto end = count ? std::min(m.refs.end() - m.refs.begin(), from + count) : m.refs.size();
            ASSERT_TRUE(refsOf(m.list, from, count) == Refs(m.refs.begin() + from, m.refs.begin() + end));
        }
        if (below(6) == 0) {
            ASSERT_EQ(m.list.getCount(), m.refs.size());
        }
    }

    std::mt19937_64 random_{11};
};

TEST_F(RefListModelTest, EveryOperationAgreesWithASet) {
    std::array lists{makeList(), makeList(), makeList()};
    // An ASSERT inside a helper leaves only that helper, so the loop has to look for the failure
    // itself.
    for (int step = 0; step < 2500 && !HasFatalFailure(); ++step) {
        SCOPED_TRACE(step);
        Modelled& m = lists[below(lists.size())];
        switch (below(10)) {
            case 0:
            case 1:
                m = makeList();
                break;
            case 2:
                // Copies the handle with its model. Later changes to one must not show in the
                // other, which the second inspect below, on a random list, can catch.
                m = lists[below(lists.size())];
                break;
            case 3:
                complement(m);
                break;
            case 4:
                edit(m);
                break;
            case 5:
                combine(m, lists[below(lists.size())]);
                break;
            case 6: {
                Modelled other = makeList();
                if (below(2)) {
                    complement(other);
                }
                m.list.opAnd(&other.list);
                std::erase_if(m.refs,
                              [&](auto ref) { return !std::binary_search(other.refs.begin(), other.refs.end(), ref); });
                m.become(m.refs);
                break;
            }
            default:
                move(m);
        }
        inspect(m);
        inspect(lists[below(lists.size())]);
    }
}

TEST_F(RefListTest, HugeComplementsAndReferencesCostNothing) {
    constexpr std::uint64_t kHuge = std::uint64_t{1} << 62;
    RefListCursor list = onDisk({1, 3});
    list.opNot(kHuge);
    // Time and memory must not grow with the bound. Leaving out 1 and 3 gives 2^62 - 2 references,
    // so position kHuge - 3 is the last and holds kHuge - 1; 70000 steps back cross a page.
    EXPECT_EQ(list.getCount(), kHuge - 2);
    EXPECT_TRUE(list.move(kHuge - 3, false) && *list == kHuge - 1);
    EXPECT_TRUE(list.move(-70000, true) && *list == kHuge - 70001);

    list.removeRef(std::uint64_t{5} << 32);
    RefListCursor far = inMemory({3, std::uint64_t{5} << 32, (std::uint64_t{5} << 32) + 1, kNoRef - 1});
    RefListCursor united = list;
    united.opOr(&far);
    // After the removal, list lacks 1, 3 and 5 * 2^32 below kHuge. far adds the last two and one
    // value above kHuge, which makes kHuge again.
    EXPECT_EQ(united.getCount(), kHuge);
    list.opAnd(&far);
    EXPECT_THAT(refsOf(list), ElementsAre((std::uint64_t{5} << 32) + 1));
    EXPECT_THROW(list.addRef(kNoRef), Bounds_Error);

    RefListCursor all;
    all.opNot(kNoRef);
    EXPECT_EQ(all.getCount(), kNoRef);
}

TEST_F(RefListTest, RunsAreSetAndClearedAcrossPages) {
    auto* bitmap = new RLC_Bitmap(0);
    const RefListCursor list(bitmap);
    bitmap->setRange(kPage - 2, 5);
    GapReader runs(store({1, kPage - 1, kPage}, true, 2 * kPage));
    // Copied before clearRuns reads runs, so that setRuns starts from the first run again. Of
    // kPage - 2 to kPage + 2, clearing takes kPage - 1 and kPage; setting adds them and 1, which
    // makes 6.
    GapReader again = runs;
    bitmap->clearRuns(runs);
    EXPECT_THAT(refsOf(list), ElementsAre(kPage - 2, kPage + 1, kPage + 2));
    bitmap->setRuns(again);
    EXPECT_TRUE(list.getCount() == 6 && *list == 1);
}

TEST_F(RefListTest, EmptyHandleIsTheEmptyList) {
    RefListCursor empty;
    empty.addRef(1);
    EXPECT_TRUE(!empty && empty.getCount() == 0 && *empty == kNoRef && !empty.move(0, false) && !empty.hasRef(1));

    RefListCursor list = onDisk({1});
    list.opOr(&empty);
    EXPECT_THAT(refsOf(list), ElementsAre(1));
    list.opAnd(&empty);
    EXPECT_EQ(list.constImpl(), nullptr);
}

// Taking over a whole list needs no copy when the operand stands on its first reference, and then
// both handles share one implementation. From an operand that was moved, the result still starts
// at position 0, while the operand stays where it is.
TEST_F(RefListTest, AListTakenOverStandsOnItsFirstReferenceAndTheOtherKeepsItsPlace) {
    const auto takenByOr = [](RefListCursor* other) {
        RefListCursor list;
        list.opOr(other);
        return list;
    };
    const auto takenByAnd = [](RefListCursor* other) {
        std::vector<RefListCursor> lists{*other};
        return RefListCursor::opAnd(&lists);
    };
    using Take = std::function<RefListCursor(RefListCursor*)>;
    for (const Take& take : {Take(takenByOr), Take(takenByAnd)}) {
        for (RefListCursor other : {onDisk({1, 2, 3}), inMemory({1, 2, 3})}) {
            other.move(1, true);
            const RefListCursor list = take(&other);
            EXPECT_TRUE(list.getPosition() == 0 && *list == 1);
            EXPECT_THAT(refsOf(list), ElementsAre(1, 2, 3));
            EXPECT_TRUE(other.getPosition() == 1 && *other == 2);
        }
        RefListCursor atStart = onDisk({1, 2, 3});
        EXPECT_EQ(take(&atStart).constImpl(), atStart.constImpl());
    }
}

// opAnd leaves the result in y as well when y is a bitmap, so a caller that still needs y must
// pass a copy. A cursor walked past its end counts as empty in the or, although its list holds 7.
TEST_F(RefListTest, OperandInMemoryTakesTheResultAndASpentOneAddsNothing) {
    RefListCursor x = onDisk({1, 2});
    RefListCursor y = inMemory({2, 3});
    x.opAnd(&y);
    EXPECT_THAT(refsOf(y), ElementsAre(2));

    RefListCursor spent = onDisk({7});
    spent.move(1, true);
    x.opOr(&spent);
    EXPECT_THAT(refsOf(x), ElementsAre(2));
}

// Once another operation has taken the list over, a following opNot must complement anew. Without
// stored references, opNot(43) gives 0 to 42; after an or has taken that, opNot(50) gives 43 to
// 49. With 1 and 3 stored, these come back as well. Untouched in between, the second opNot simply
// restores the start.
TEST_F(RefListTest, ASecondNotUndoesOnlyANotThatWasTheListsOwnLastOperation) {
    const auto notBelow43 = [](RefListCursor list) {
        list.opNot(43);
        return list;
    };
    Refs above(7);
    std::iota(above.begin(), above.end(), 43);
    Refs stored{1, 3};
    stored.insert(stored.end(), above.begin(), above.end());
    // The list on the left takes the result.
    const auto orOf = [](RefListCursor list, RefListCursor other) {
        list.opOr(&other);
        return list;
    };
    RefListCursor spent = inMemory({7});
    spent.move(1, true);
    for (const auto& [name, made, expected] :
         std::vector<std::tuple<const char*, std::function<RefListCursor()>, Refs>>{
             {"its own", [&] { return notBelow43({}); }, {}},
             {"its own, stored",
              [&] {
                  return notBelow43(onDisk({1, 3}));
              },
              {1, 3}},
             {"taken over by or", [&] { return orOf({}, notBelow43({})); }, above},
             {"taken over by or, stored",
              [&] {
                  return orOf({}, notBelow43(onDisk({1, 3})));
              },
              stored},
             {"or of nothing", [&] { return orOf(notBelow43({}), {}); }, above},
             {"or of a spent list", [&] { return orOf(notBelow43({}), spent); }, above},
             {"taken over by or, stored, and counted",
              [&] {
                  RefListCursor list = orOf({}, notBelow43(onDisk({1, 3})));
                  static_cast<void>(list.getCount());
                  return list;
              },
              stored},
             {"and of one list",
              [&] {
                  std::vector<RefListCursor> lists{notBelow43(onDisk({1, 3}))};
                  return RefListCursor::opAnd(&lists);
              },
              stored},
         }) {
        RefListCursor list = made();
        list.opNot(50);
        EXPECT_EQ(refsOf(list), expected) << name;
    }
}

TEST_F(RefListTest, ManyListsIntersect) {
    RefListCursor notFour = onDisk({4});
    notFour.opNot(9);
    const std::vector<RefListCursor> all{onDisk({2, 3, 4, 5, 9}, true), onDisk({1, 3, 4, 5, 9}), notFour,
                                         inMemory({3, 4, 9}), inMemory({0, 3, 5})};
    // The bits of chosen pick the lists, so 1 to 31 covers each non-empty choice of the five:
    // stored both ways, complemented and in memory.
    for (unsigned chosen = 1; chosen < 1U << all.size(); ++chosen) {
        std::vector<RefListCursor> lists;
        Refs expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (unsigned i = 0; i < all.size(); ++i) {
            if (chosen >> i & 1) {
                lists.push_back(all[i]);
                std::erase_if(expected, [&](auto ref) { return !all[i].hasRef(ref); });
            }
        }
        EXPECT_EQ(refsOf(RefListCursor::opAnd(&lists)), expected) << chosen;
        lists.emplace_back();
        EXPECT_TRUE(!RefListCursor::opAnd(&lists));
    }
}

// forEach takes a position and a count, where 0 means up to the end. The calls visit 4, then 5,
// then nothing, as 7 is past the end, and last 3, 4, 5 and 9. The visitor returns false on 9, and
// forEach passes that on.
TEST_F(RefListTest, PagingThroughAListCanGoBack) {
    RefListCursor list = onDisk({3, 4, 5, 9}, true);
    struct : RefListCursor::forEachRef {
        bool onRef(const std::uint64_t* ref, unsigned) override { return (seen = seen * 10 + *ref) % 10 != 9; }
        std::uint64_t seen = 0;
    } visitor;
    EXPECT_TRUE(list.forEach(&visitor, 1, 1) && list.forEach(&visitor, 2, 1) && list.forEach(&visitor, 7, 0));
    EXPECT_FALSE(list.forEach(&visitor, 0, 0));
    EXPECT_EQ(visitor.seen, 453459);
}

TEST_F(RefListTest, TestsAndVisitsThatKeepStartingOverStopReadingTheFile) {
    Refs refs;
    while (refs.size() < 20000) {
        refs.push_back(7 * refs.size());
    }
    const StoredList stored = store(refs, false, 3 * kPage);
    RefListCursor tested = new RLC_Index(stored);
    RefListCursor paged = new RLC_Index(stored);
    RefListCursor complemented;
    struct : RefListCursor::forEachRef {
        bool onRef(const std::uint64_t* ref, unsigned) override { return (last = *ref) != kNoRef; }
        std::uint64_t last = 0;
    } visitor;
    // Going backwards makes a list that is read from the front start over each time. After 50
    // rounds, at 19499, the file is closed, so later answers have to come from memory.
    for (std::uint64_t position = refs.size() - 1; position > 19000; position -= 10) {
        if (position == 19499) {
            complemented = tested;
            complemented.opNot(9);
            EXPECT_TRUE(complemented.hasRef(8) && !complemented.hasRef(7));
            file_.close();
        }
        std::uint64_t found = 0;
        ASSERT_TRUE(tested.hasRef(7 * position, &found) && found == position && !tested.hasRef(7 * position + 1));
        ASSERT_TRUE(paged.forEach(&visitor, position - 9, 10) && visitor.last == 7 * position);
    }
    EXPECT_TRUE(*tested == 0 && *paged == 0);
}

TEST_F(RefListTest, InterleavedListsUniteOverManyPagesAndAroundFullOnes) {
    constexpr std::uint64_t kPages = 700;
    std::vector<StoredList> lists;
    for (std::uint64_t bit = 0; bit < 4; ++bit) {
        Refs refs;
        for (std::uint64_t page = 0; page < kPages; ++page) {
            refs.push_back(page * kPage + bit);
        }
        lists.push_back(store(refs, false, kPages * kPage));
    }
    Refs run(2 * kPage);
    std::iota(run.begin(), run.end(), 600 * kPage);
    // Placed before the last list, so that a list still follows to be united with the two full
    // pages. Each of the other 698 pages holds 4 references, and the full ones 65536 each.
    lists.insert(lists.end() - 1, store(run, true, kPages * kPage));

    // Taken after the insert, which invalidates iterators into the vector.
    auto next = lists.begin();
    const RefListCursor united =
        RLC_Index::range([&](StoredList& list) { return next != lists.end() && (list = *next++).file; });
    EXPECT_EQ(united.getCount(), 4 * (kPages - 2) + 2 * kPage);
    EXPECT_EQ(refsOf(united).size(), united.getCount());
}

TEST_F(RefListTest, DamageThrowsAndLeavesTheCursorInPlace) {
    EXPECT_THROW(fromBytes("\xFF", false), File_Corrupt);
    EXPECT_THROW(fromBytes("\xFF\xFF\xFF\xFF\x01", false), File_Corrupt);
    EXPECT_THROW(fromBytes("\xCA", true), MemBitStream::Corrupt);   // a gap without its extra
    EXPECT_THROW(fromBytes("\x03", false), MemBitStream::Corrupt);  // a value cut short

    RefListCursor list = onDisk({5, 100, 101}, false, 100);
    // The second attempt shows that a failed read leaves nothing half done: the cursor still gives
    // 5 and the error comes again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_THROW(list.move(1, true), MemBitStream::Corrupt);
        EXPECT_THROW(static_cast<void>(list.getCount()), MemBitStream::Corrupt);
        EXPECT_EQ(*list, 5);
    }
    // opNot itself does not throw on the damaged list; the error comes when the references are
    // fetched.
    list.opNot(100);
    EXPECT_THROW(refsOf(list), Corrupt_Error);

    Refs dense(5000);
    std::iota(dense.begin(), dense.end(), 0);
    EXPECT_THROW(static_cast<void>(onDisk(dense, false, 3000).getCount()), MemBitStream::Corrupt);
}

}  // namespace
}  // namespace Ombix
