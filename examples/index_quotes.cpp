// Makes up a million quotes and indexes all thirteen columns.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <ombix/ombix.hpp>

#include "samples/quotes.h"

namespace {

constexpr unsigned kQuotes = 1'000'000;

class ShowProgress : public Ombix::IndexList::buildStatus {
public:
    // 1,000,000 / 4 = 250,000, which keeps the reports few.
    ShowProgress() { interval = kQuotes / 4; }

    bool onProgress(std::uint64_t row, std::uint64_t values, std::uint64_t /*poolItems*/) override {
        // %ju takes a uintmax_t, and std::uint64_t need not be that same type, hence the
        // conversions.
        std::printf("  at row %7ju, %8ju values indexed\n", std::uintmax_t{row}, std::uintmax_t{values});
        return true;  // false would stop the build
    }
};

double megabytes(const char* path) {
    // file_size throws a std::filesystem::filesystem_error if there is no such file, and the last
    // handler of main catches it.
    return static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

}  // namespace

int main() try {
    Ombix::TableCursor quotes(Ombix::Samples::writeQuotes(kQuotes, "quotes.di", "quotes.dd"));

    // The clock starts after the quotes are written, so that the time covers the list alone:
    // creating, building and writing it.
    const auto start = std::chrono::steady_clock::now();
    Ombix::IndexList list(Ombix::Samples::quoteIndexList("quotes.ii", "quotes.id"), true);
    // build() gets the address of this object, so it has to live until build() returns.
    ShowProgress progress;
    list.build(&quotes, &progress);
    list.write();
    const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;

    // The sizes are read from disk, so this has to follow write().
    std::printf("%u indexes over %u quotes (%.1f MB) took %.2f s and %.1f MB.\n", list.getCount(), kQuotes,
                megabytes("quotes.dd"), time.count(), megabytes("quotes.ii") + megabytes("quotes.id"));
} catch (const Ombix::Exception& error) {
    std::fprintf(stderr, "%s\n", error.what());  // what failed; the causes say why, such as a missing file
    for (Ombix::Exception cause = error.why(); !!cause; cause = cause.why()) {
        std::fprintf(stderr, "  because: %s\n", cause.what());
    }
    return 1;
} catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
}
