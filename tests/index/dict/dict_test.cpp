/*
 * Exercises the term dictionary, which keeps sorted keys with a few numbers, their targets, in
 * compressed pages. WDict takes the terms in key order and finish() answers where the header lies;
 * RDict opens that position and finds keys again. dictHash is the unsorted stage before it, where
 * terms are looked up while they are gathered and sorted once at the end. In the fixture,
 * useType() has to come first, as it sets the collator and the empty file that the other helpers
 * use.
 */
#include <random>
#include <set>

#include "ombix/index/collator/collator_factory.h"
#include "ombix/index/dict/dict_hash.h"
#include "ombix/index/dict/dict_reader.h"
#include "ombix/index/dict/dict_writer.h"
#include "support/failing_disk.h"
#include "support/lists.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

// Limits for RDict: one is far above the size of any dictionary here, so it is held whole, and
// with 0 its pages are fetched one by one.
constexpr unsigned kWhole = 100'000'000;
constexpr unsigned kPageByPage = 0;

class DictTest : public InScratchDirectory {
protected:
    void useType(const std::string& attributes) {
        // The holder keeps the collator alive, and collator_ just points into it, so a new type
        // replaces both together.
        holder_ = createCollator(fromStd("<index " + attributes + "/>"));
        collator_ = holder_.data();
        ASSERT_TRUE(file_.open("dict", File::RandomWriteNew));
    }

    std::vector<Key> sortedKeys(const std::vector<std::string>& values) {
        const auto isLess = [this](const Key& a, const Key& b) { return collator_->lt(a, b); };
        // The set sorts by the collator's own order, which WDict needs, and drops keys that the
        // collator holds equal. The bytes of long keys stay in pool_, which lives as long as the
        // test.
        std::set<Key, decltype(isLess)> keys(isLess);
        for (const std::string& value : values) {
            keys.insert(collator_->makeKey(asBytes(value).data, value.size(), &pool_));
        }
        return {keys.begin(), keys.end()};
    }

    // The first target grows with the term and is written under the flag true, which stores
    // differences. The second runs 615, 614, 613 and so on, jumping to 999 after 0, so it needs
    // the flag false.
    static std::vector<OffsetTarg> targetsOf(std::uint64_t term) { return {term * term, ~term % 1000}; }

    std::uint64_t write(const std::vector<Key>& keys) {
        WDict writer(collator_, &file_, {true, false});
        for (std::size_t term = 0; term < keys.size(); ++term) {
            writer.add(keys[term], targetsOf(term));
        }
        return writer.finish();
    }

    /// Stores every second key, and looks for all of them in both modes.
    void expectReadsBack(const std::vector<std::string>& values) {
        const std::vector<Key> all = sortedKeys(values);
        std::vector<Key> stored;
        for (std::size_t i = 0; i < all.size(); ++i) {
            // The last key is stored too, so that a search for any of the keys has a stored one at
            // or after it.
            if (i % 2 == 0 || i + 1 == all.size()) {
                stored.push_back(all[i]);
            }
        }
        const std::uint64_t position = write(stored);
        dictHeader header;
        ASSERT_TRUE(file_.seek(position) && file_.read(header));
        // With more than three pages, the searches have to cross page borders.
        EXPECT_GT(header.pageCount, 3);

        for (const unsigned limit : {kWhole, kPageByPage}) {
            RDict<OffsetTarg> dict(&file_, position, collator_, limit);
            dict.open({true, false});
            ASSERT_EQ(dict.getTermCount(), stored.size());
            for (std::size_t i = 0; i < all.size(); ++i) {
                bool exact = false;
                const auto found = dict.find(all[i], &exact);
                // A key that is missing leads to the next stored one. Key 3 is not stored and
                // gives (3 + 1) / 2 = 2, which is key 4; key 4 itself gives 5 / 2 = 2 and is
                // exact.
                const std::size_t term = (i + 1) / 2;
                ASSERT_EQ(found.diff(dict.begin()), term);
                ASSERT_EQ(exact, i % 2 == 0 || i + 1 == all.size());
                ASSERT_TRUE(collator_->eq(found.getKey(), stored[term]));
                ASSERT_EQ((std::vector{found.getTarg(0), found.getTarg(1)}), targetsOf(term));
            }
            auto term = dict.begin();
            EXPECT_FALSE(term.move(-1));
            // A step before the first term fails and leaves the iterator at the end, from where
            // one step back reaches the last term. The extreme distances must be refused without
            // overflowing into a valid place.
            EXPECT_TRUE(term.isEnd() && term.move(-1) && !term.move(INT64_MAX) && !term.move(INT64_MIN));
        }
    }

    SharedPointer<internalCollator> holder_;
    internalCollator* collator_ = nullptr;
    BytePool pool_;
    File file_;
    std::mt19937_64 random_{7};
};

TEST_F(DictTest, TwoTermsGiveTheirWorkedBytes) {
    useType("type='unsigned' size='4'");
    WDict writer(collator_, &file_, {true});
    // Finishing without terms writes no dictionary and answers 0. The writer can still be used
    // afterwards.
    EXPECT_EQ(writer.finish(), 0);
    writer.add(Collator::makeKey(5), {10});
    writer.add(Collator::makeKey(6), {25});
    // The header starts after the two bytes of the terms, hence 2. Key 5 stands in the page's
    // record, the step to the neighbouring key 6 is stored as 0, and the target 25 as 25 - 10 =
    // 15.
    EXPECT_EQ(writer.finish(), 2);
    EXPECT_EQ(QByteArray::fromStdString(readFile("dict")).toHex(),
              "162a"                                                              // 10, a key step of 0, 15
              "0200000000000000010000000400000000000000000000000000000000000000"  // the header
              "02000200080008000400"                                              // the page's record
              "05000000");
}

TEST_F(DictTest, IntegersOfEveryWidthReadBack) {
    std::vector<std::string> values;
    for (const std::int64_t extreme : {INT64_MIN, INT64_MAX, -1L, 0L, long{INT32_MIN}, long{INT32_MAX}}) {
        values.push_back(cell(extreme));
    }
    while (values.size() < 20000) {
        values.push_back(cell(static_cast<std::int64_t>(random_())));
    }
    for (const char* type : {"type='signed'", "type='unsigned'", "type='signed' size='4'", "type='date'"}) {
        SCOPED_TRACE(type);
        useType(type);
        expectReadsBack(values);
    }
}

TEST_F(DictTest, TextsReadBack) {
    useType("type='string'");
    std::vector<std::string> values{"", std::string(32767, '\xFF'), std::string(32767, 'a'), std::string(9000, 'b')};
    while (values.size() < 12000) {
        std::string& value = values.emplace_back(random_() % 20, 0);
        // Few letters make many shared beginnings. A NUL and a byte above 127 are among them,
        // since keys are bytes with a length and not C strings.
        std::generate(value.begin(), value.end(), [&] { return "\0abc\xE9"[random_() % 5]; });
    }
    // So much is shared that a page would hold more than its 16-bit storage sum can say.
    for (int i = 0; i < 600; ++i) {
        // Each has 1001 to 1003 bytes, so 66 of them together already exceed 65535.
        values.push_back(std::string(1000, 'c') + std::to_string(i));
    }
    expectReadsBack(values);
}

TEST_F(DictTest, WrappedStorageSumOfIntegersIsAccepted) {
    useType("type='unsigned'");
    WDict writer(collator_, &file_, {true});
    // Neighbouring keys with equal targets pack tightly, but at eight bytes each these 10000 come
    // to 80000 unpacked, more than 16 bits can say. The reader must not take the wrapped sum for
    // damage.
    for (std::uint64_t key = 0; key < 10000; ++key) {
        writer.add(Collator::makeKey(key), {0});
    }
    RDict<OffsetTarg> dict(&file_, writer.finish(), collator_, kWhole);
    dict.open({true});
    EXPECT_EQ(dict.getTermCount(), 10000);
}

TEST_F(DictTest, DamageIsReportedOrHarmless) {
    useType("type='string'");
    const std::uint64_t position = write(sortedKeys({"alpha and omega", "alphabet", "beta", "betamax player"}));
    // Closing comes first, so that the bytes read next are all that was written.
    file_.close();
    const std::string sound = readFile("dict");
    const auto termCount = [&](const std::string& bytes) {
        writeFile("dict", bytes);
        file_.open("dict", File::RandomRead);
        RDict<OffsetTarg> dict(&file_, position, collator_, kWhole);
        dict.open({true, false});
        return dict.getTermCount();
    };
    for (std::size_t length = 0; length < sound.size(); ++length) {
        EXPECT_THROW(termCount(sound.substr(0, length)), File_Corrupt) << length;
    }
    EXPECT_THROW(termCount(std::string(sound.size(), 0)), File_Corrupt);
    for (std::size_t bit = 0; bit < 8 * sound.size(); ++bit) {
        std::string damaged = sound;
        // Flips one bit: number 13 is in byte 1 under the mask 1 << 5. The dictionary then either
        // opens with terms or reports damage by one of the two exceptions; any other exception
        // ends the test as a failure.
        damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ 1 << bit % 8);
        try {
            EXPECT_GT(termCount(damaged), 0);
        } catch (const File_Corrupt&) {
        } catch (const MemBitStream::Corrupt&) {
        }
    }
}

TEST_F(DictTest, FailedWriteThrows) {
    useType("type='string'");
    // Fails from the first write on. A dictionary of one small key must still not seem to have
    // been written.
    const FailingDisk disk(0, FailingDisk::Kind::ForGood);
    EXPECT_THROW(write(sortedKeys({"a"})), File_Cant_Write);
}

TEST_F(DictTest, HashFindsAValueHoweverItIsPadded) {
    useType("type='signed' size='4'");
    dictHash terms(collator_);
    for (int value = 100; value > -100; --value) {
        // The keys are made from eight bytes for a four-byte type. Below, four bytes, one byte and
        // eight bytes all have to find them.
        terms.insert({collator_->makeKey(bytesOf(std::int64_t{value}).data, 8, nullptr), 0});
    }
    EXPECT_FALSE(terms.find(bytesOf(-5))->isEmpty());
    EXPECT_EQ(terms.find(asBytes("\x07")), terms.find(bytesOf(std::int64_t{7})));
    EXPECT_TRUE(terms.find(bytesOf(101))->isEmpty());
    // Before sort() there is nothing to iterate over, although the 200 terms from -99 to 100 can
    // be found.
    EXPECT_TRUE(terms.begin().isEnd());

    terms.sort();
    int expected = -99;
    for (dictHash::Iter term = terms.begin(); !term.isEnd(); term.next()) {
        EXPECT_TRUE(collator_->eq(term.get()->getKey(), bytesOf(expected++)));
    }
    EXPECT_EQ(expected, 101);
}

}  // namespace
}  // namespace Ombix
