/*
 * Checks that calls report an error when memory runs out, and that some need little of it. The
 * operators new and delete at the end keep one budget, bytesLeft: new charges it and fails when a
 * request does not fit, and delete gives the memory back. A test lowers the budget just before the
 * code it watches, and whatever the test framework allocates in the meantime counts too. Memory
 * taken straight from malloc is not counted.
 */
#include <gtest/gtest.h>
#include <malloc.h>
#include <pthread.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <string>
#include <thread>

#include "ombix/ombix.hpp"

namespace {

constexpr long kPlenty = 1L << 60;

/// The memory that is still to be had.
long bytesLeft = kPlenty;

const std::uint16_t* units(const char16_t* text) {
    return reinterpret_cast<const std::uint16_t*>(text);
}

// The error for a lack of memory is shared: a copy is the same handle, and it outlives Destroy.
// That is why its message can still be asked for after it has been destroyed.
void expectOutOfMemory(Ombix_Error error) {
    EXPECT_EQ(Ombix_Error_What(error), nullptr);
    EXPECT_EQ(Ombix_Error_Copy(error), error);
    Ombix_Error_Destroy(Ombix_Error_Why(error));
    Ombix_Error_Destroy(error);

    std::uint16_t* message = Ombix_Error_getMessage(error, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(message)), u"bad allocation");
    Ombix_String_Destroy(message);
}

/// Runs `call` with no memory, and then with more and more, until it succeeds.
template <class Call>
void starve(Call call) {
    // The step is 16 bytes at first and grows by 1/64 of the budget, to 116 at 6400 for example.
    // Small budgets are tried closely, and large calls still need few rounds.
    for (long allowed = 0;; allowed += 16 + allowed / 64) {
        bytesLeft = allowed;
        Ombix_Error error = call();
        // The budget must be back before the checks, which allocate themselves.
        bytesLeft = kPlenty;
        if (!error) {
            // Success at 0 would mean that the call never allocates and the loop has tested
            // nothing.
            EXPECT_GT(allowed, 0);
            return;
        }
        expectOutOfMemory(error);
    }
}

TEST(OutOfMemoryTest, CallsGiveTheSharedErrorAndCanBeRepeated) {
    Ombix_IndexList list = nullptr;
    Ombix_Index index = nullptr;
    Ombix_TableCursor table = nullptr;
    const auto* listConfig =
        units(u"<index_list ii='" OMBIX_TEST_DATA "/quotes.ii' id='" OMBIX_TEST_DATA "/quotes.id'/>");
    const auto* tableConfig =
        units(u"<store type='NYSE' di='" OMBIX_TEST_DATA "/quotes.di' dd='" OMBIX_TEST_DATA "/quotes.dd'/>");
    starve([&] { return Ombix_IndexList_Create(listConfig, 0, &list); });
    starve([&] { return Ombix_IndexList_openIndexNum(list, 4, nullptr, &index); });
    starve([&] { return Ombix_TableCursor_Create(tableConfig, &table); });

    Ombix_RefListCursor matches = nullptr;
    std::uint64_t count = 0;
    starve([&] { return Ombix_IndexList_Eval(list, units(u"<term index='Exchange'>N</term>"), 240, &matches); });
    starve([&] { return Ombix_RefListCursor_getCount(matches, &count); });
    EXPECT_EQ(count, 95);

    unsigned char moved = 0;
    std::uint16_t* text = nullptr;
    starve([&] { return Ombix_TableCursor_moveToRow(table, 100, &moved); });
    starve([&] { return Ombix_TableCursor_getCellStr(table, 0, &text); });
    EXPECT_TRUE(moved && text);

    Ombix_Result result{};
    starve([&] { return Ombix_Search_Table(index, table, units(u"<not><term>N</term></not>"), 0, 0, &result); });
    // The 240 rows less the 95 that have N.
    EXPECT_EQ(result.count, 145);

    bytesLeft = 0;
    const void* page = Ombix_Result_newPage(&result);
    bytesLeft = kPlenty;
    EXPECT_TRUE(!page && result.pages == 1);

    Ombix_Result_Destroy(&result);
    Ombix_String_Destroy(text);
    Ombix_RefListCursor_Destroy(matches);
    Ombix_TableCursor_Destroy(table);
    Ombix_Index_Destroy(index);
    Ombix_IndexList_Destroy(list);
}

TEST(OutOfMemoryTest, ABuiltListCanBeDestroyed) {
    using namespace Ombix;
    const QTemporaryDir directory;
    const QString config = "<index_list ii='%1/a.ii' id='%1/a.id'><index type='string'/></index_list>";
    auto list = std::make_unique<IndexList>(Configuration(config.arg(directory.path())), true);
    TableCursor table(
        Configuration("<store type='NYSE' di='" OMBIX_TEST_DATA "/quotes.di' dd='" OMBIX_TEST_DATA "/quotes.dd'/>"));
    ASSERT_TRUE(list->build(&table));
    // Below zero rather than 0, so that blocks freed on the way cannot pay for new ones: any use
    // of new in the destructor fails.
    bytesLeft = -kPlenty;
    list.reset();
    bytesLeft = kPlenty;
}

TEST(OutOfMemoryTest, NestedIndexesAndChainsOfOrTakeLittleMemory) {
    using namespace Ombix;
    const QTemporaryDir directory;
    const auto repeat = [](const char* text, int times) { return QString(text).repeated(times); };
    // Copying the inner elements at every level would make 250 times 7000, or 1.75 million, of
    // them.
    const QString stored =
        "<list>" + repeat("<index>", 250) + repeat("<a/>", 7000) + repeat("</index>", 250) + "</list>";
    File info;
    ASSERT_TRUE(info.open(directory.filePath("ii"), File::SequentialWriteNew) &&
                info.write(static_cast<std::uint32_t>(8 + 2 * stored.size())) && info.writeString(stored) &&
                info.write(std::array<char, 24>{}) && info.close());
    bytesLeft = 64'000'000;
    EXPECT_NO_THROW(IndexList(Configuration(QString("<index_list ii='%1' id='%1'/>").arg(info.getName())), false));

    // Each range is a page of 8 KB.
    const IndexList list(
        Configuration("<index_list ii='" OMBIX_TEST_DATA "/quotes.ii' id='" OMBIX_TEST_DATA "/quotes.id'/>"), false);
    QDomDocument chain;
    chain.setContent(repeat("<or><ge index='Hour'><t>9</t></ge>", 1000) + "<all index='Hour'/>" +
                     repeat("</or>", 1000));
    // The 1000 ranges would take about 8 MB if all were kept, so they must be merged and freed
    // along the way. The chain is parsed before this limit applies.
    bytesLeft = 1'000'000;
    EXPECT_NO_THROW(EXPECT_EQ(list.eval(chain, 0).getCount(), 240));
    bytesLeft = kPlenty;
}

TEST(OutOfMemoryTest, AThreadThatQueriesAsItEndsLeavesNoPagesBehind) {
    bytesLeft = kPlenty;
    pthread_key_t key{};
    // With glibc, key destructors run after those of thread_local objects, so this list is used
    // when the thread's own objects are already gone.
    pthread_key_create(&key, [](void* /*value*/) {
        Ombix::RefListCursor list(new Ombix::RLC_Bitmap(0));
        for (std::uint64_t page = 0; page < 100; ++page) {
            // References 65536 apart land on different pages, as 8 KB hold that many bits.
            list.addRef(page << 16);
        }
    });
    // The destructor is called only if the value is not null; which value it is does not matter.
    std::thread([&] { pthread_setspecific(key, &key); }).join();
    pthread_key_delete(key);
    EXPECT_GT(bytesLeft, kPlenty - 100000);
}

}  // namespace

// Out of line, or the compiler would pair this malloc with the operator delete that it sees.
[[gnu::noinline]] void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    // malloc(0) may return null, which would look like a failure, so an empty request gets one
    // byte.
    void* memory = static_cast<long>(size) < bytesLeft ? std::malloc(size + (size == 0)) : nullptr;
    // The usable size is charged because delete can find the same number again without knowing the
    // request. It is 0 for null, so a failed request costs nothing.
    bytesLeft -= static_cast<long>(malloc_usable_size(memory));
    return memory;
}

void* operator new(std::size_t size) {
    void* memory = operator new(size, std::nothrow);
    return memory ? memory : throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    bytesLeft += static_cast<long>(malloc_usable_size(memory));
    std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
    operator delete(memory);
}

void operator delete[](void* memory) noexcept {
    operator delete(memory);
}

void operator delete[](void* memory, std::size_t /*size*/) noexcept {
    operator delete(memory);
}
