// What only a program on the far side of the shared library can show: that a host can extend the interfaces, catch
// each exception by its type, and use the library before main and after it.

#include <cstdio>
#include <cstdlib>
#include <ombix/ombix.hpp>

using namespace Ombix;

namespace {

// _Exit skips the destructors of static objects, so a failure does not run the query in
// ~OutsideMain once more, and the check also works when it is called from that destructor.
void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "failed: %s\n", what);
        std::_Exit(EXIT_FAILURE);
    }
}

const char* const kQuotes = "<index_list ii='quotes.ii' id='quotes.id'/>";
const char* const kOrders = "<store dt='orders.dt' di='orders.di' dd='orders.dd'/>";

// This static object is constructed before main and destroyed after main returns, so whatever
// static state the library uses must be ready this early and last this long.
const struct OutsideMain {
    OutsideMain() { query(); }
    ~OutsideMain() { query(); }

    static void query() {
        const IndexList list(Configuration(kQuotes), false);
        // Of the 240 records 95 hold N, and the negation leaves the other 145.
        check(list.eval("<not><term index='Exchange'>N</term></not>", 240).getCount() == 145, "a query outside main");
        // An unknown name gives an index that tests false, while a number out of range throws, as
        // catchEachException shows.
        check(!list.openIndex("no such index"), "the empty index outside main");
    }
} outsideMain;

// Catching by reference also accepts types derived from Error. Another exception passes through
// and, with nothing in main to catch it, ends the program.
template <class Error, class Work>
void checkThrows(Work work) {
    try {
        work();
    } catch (const Error&) {
        return;
    }
    check(false, typeid(Error).name());
}

/// For the errors that only damage provokes: making one needs its constructor and its type from the library.
template <class Error, class... Arguments>
void checkLinks(Arguments... arguments) {
    checkThrows<Error>([&] { throw Error(arguments...); });
}

void catchEachException() {
    const IndexList list(Configuration(kQuotes), false);
    // Nothing is written to this file. It serves the copy, the index and the key read that must
    // fail, and is the argument for File_Cant_Close.
    File file;
    file.open("scratch", File::RandomWriteNew);
    const auto index = [](const char* config) { return Index(Configuration(config)); };

    checkThrows<XML_Error>([] { Configuration("<"); });
    checkThrows<XML_No_Value>([] { TableCursor(Configuration("<other/>")); });
    checkThrows<XML_Bad_Value>([&] { index("<index type='signed' fixed='x'/>"); });
    checkThrows<Collator::CantCreate>([&] { index("<index/>"); });
    // The key is nine bytes long, more than an int takes.
    checkThrows<Collator::Key_Too_Long>([] { int_Collator<int>().makeKey(bytesOf("123456789").data, 9, nullptr); });
    // The list has 13 indexes, numbered from 0 to 12, so 13 is the first number out of range.
    checkThrows<Bounds_Error>([&] { return list.openIndex(13); });
    checkThrows<evalCantOpenIndex>([&] { return list.eval("<all/>", 0); });
    checkThrows<evalBadOperator>([&] { return list.eval("<or/>", 0); });
    checkThrows<IndexList::cantOpen>([] { IndexList(Configuration("<index_list/>"), false); });
    checkThrows<TableCursor::cantOpen>([] { TableCursor(Configuration("<store type='table'/>")); });
    checkThrows<SCursor::cantOpen>([] { SCursor(Configuration("<store/>")); });
    // The element's name decides the error, since the same constructor gives XML_No_Value for
    // `other` above.
    checkThrows<Store_Cant_Open>([] { TableCursor(Configuration("<store/>")); });
    checkThrows<MemBitStream::Corrupt>([] { MemBitStream(nullptr, 0).getVar<unsigned>(); });
    checkThrows<File::Cant_Copy>([&] { return File(file); });
    checkThrows<File_Corrupt>([&] { Index(Configuration("<index type='date'/>"), &file, 5, 1); });
    checkThrows<File_Cant_Read>([&] { UTF8_Codepoint_Collator().readKey(&file, nullptr); });
    checkThrows<File_Cant_Write>([] { IndexList().write(); });
    checkLinks<File_Cant_Open>(String("path"), File::RandomRead);
    checkLinks<File_Cant_Close>(&file);
    checkLinks<Corrupt_Error>(String("what"), 0);
}

/// A C++ host can call the C functions too, once it casts its UTF-16 literals.
void callC() {
    // In C++ char16_t and std::uint16_t are distinct types even at the same size, so the literal
    // does not convert by itself.
    const auto* config = reinterpret_cast<const std::uint16_t*>(u"<index_list ii='quotes.ii' id='quotes.id'/>");
    Ombix_IndexList list = nullptr;
    std::uint32_t count = 0;
    // The C functions return 0 on success, and the count is asked for only once the handle is
    // there.
    const bool opened = !Ombix_IndexList_Create(config, 0, &list);
    check(opened && !Ombix_IndexList_getCount(list, &count) && count == 13, "the C functions from C++");
    Ombix_IndexList_Destroy(list);
}

/// One object for the visitors of walks, which counts the calls.
struct Counter : Configuration::doThis,
                 RefListCursor::forEachRef,
                 Index::forEachAct,
                 Index::writeStatus,
                 IndexList::buildStatus,
                 SCursor::nodeDoThis,
                 SCursor::classTreeDoThis {
    // A count that has just been raised is nonzero and converts to true, which lets the walk go
    // on. The other visits rely on this too.
    bool onElement(const Configuration&) override { return ++calls; }
    bool onRef(const std::uint64_t*, unsigned) override { return ++calls; }
    bool onTerm(const Key&, std::uint64_t) override { return ++calls; }
    bool onProgress(std::uint64_t, String, std::uint64_t) override { return ++calls; }
    bool onProgress(std::uint64_t, std::uint64_t, std::uint64_t) override { return ++calls; }
    bool onNode(std::vector<std::uint64_t>&, Ref<unsigned char>, SCursor::classTreeNodeInfo) override {
        return ++calls;
    }
    bool onClassTreeNode(const String&, const Configuration&, std::vector<unsigned>*,
                         SCursor::classTreeNodeInfo*) override {
        return ++calls;
    }
    // Resetting the count makes each check see only the calls of its own walk.
    bool wasCalled() { return std::exchange(calls, 0) > 0; }

    unsigned calls = 0;
};

void visit() {
    Counter counter;
    const Configuration config("<index_list ii='host.ii' id='host.id'><index tag='desk' type='string'/></index_list>");
    SCursor orders{Configuration(kOrders)};
    check(config.traverse(&counter, 0) && counter.wasCalled(), "Configuration::doThis");
    check(orders.classTreeTraverse(&counter) && counter.wasCalled(), "classTreeDoThis");
    // The walk gets a copy of the cursor, and the build below takes the original.
    check(SCursor(orders).traverse(counter) && counter.wasCalled(), "nodeDoThis");

    IndexList writer(config, true);
    check(writer.build(&orders, &counter) && counter.wasCalled(), "buildStatus");
    // The list below opens the files while the writer still lives, so they must be complete when
    // write returns.
    check(writer.write(&counter) && counter.wasCalled(), "writeStatus");
    const IndexList list(config, false);
    check(list.openIndex(0).forEachTerm(&counter) && counter.wasCalled(), "forEachAct");
    check(list.openIndex(0).begin().getRefList().forEach(&counter) && counter.wasCalled(), "forEachRef");
}

/// An index side with the one term 7, and its iterator.
class Seven : public Index::Impl {
public:
    struct Term : Index::Iter::Impl {
        using Impl::Impl;
        [[nodiscard]] SharedImpl* clone() const override { return new Term(*this); }
        [[nodiscard]] Key getKey() const override { return Collator::makeKey(7); }
        // With only one term, a range up to another iterator adds nothing to the term's own list.
        [[nodiscard]] RefListCursor getRefList(const Impl&) const override { return getRefList(); }
        [[nodiscard]] RefListCursor getRefList() const override { return new RLC_Bitmap(0); }
        [[nodiscard]] bool isEnd() const override { return false; }
        // There is no neighbour to go to, so only a move by 0 succeeds.
        bool move(std::int64_t n) override { return n == 0; }
        [[nodiscard]] std::int64_t diff(const Impl&) const override { return 0; }
    };

    Seven() : Impl(Configuration("<index type='signed'/>")) {}
    [[nodiscard]] std::uint64_t getTermCount() const override { return 1; }
    // Leads to the one term whatever the key is, and leaves the caller's flag untouched.
    Term* begin(const Key&, bool*) const override { return begin(); }
    [[nodiscard]] Term* begin() const override { return new Term(this); }
    [[nodiscard]] Term* end() const override { return nullptr; }
};

struct CountingFile : File {
    // The comma counts the call first and then returns what the base's fill gives.
    unsigned fillBuffer() override { return ++fills, File::fillBuffer(); }
    unsigned fills = 0;
};

void extend() {
    const Seven index;
    check(Index::Iter(index.begin()).getStr() == "7", "Index::Impl");

    CountingFile file;
    FileBitStream bits;
    check(file.open("orders.di", File::RandomRead) && bits.setFile(&file, 0, 0), "FileBitStream");
    // The right number shows that the override hands on the file's real bytes, and the fills show
    // that the library went through it. The bits must be read before the fills are looked at.
    check(bits.getBits<unsigned>(32) == 2060 && file.fills > 0, "File");

    check(elementWithID(1, "<a/>").getConfig() == basicElement("<a/>").getConfig(), "Element");
    const Trace trace("host", "%d", 1);
    MemBitStream::test();
    SharedImpl::test();
}

}  // namespace

// The remaining interfaces. Defining a destructor makes the linker look for all that a subclass needs of its base.
template <class Interface>
struct Extension : Interface {
    ~Extension() override = default;
};
// Nothing else uses these types, so it takes explicit instantiation to have their destructors
// generated, and with them the references to the bases.
template struct Extension<SCursor::Impl>;
template struct Extension<RefListCursor::Impl>;
template struct Extension<TableCursor::forEachCell>;
template struct Extension<Element>;

// The destructor of outsideMain still runs after the closing message, so success shows in the exit
// status and not in the message alone.
int main() {
    catchEachException();
    callC();
    visit();
    extend();
    std::puts("A host can catch, visit and extend.");
}
