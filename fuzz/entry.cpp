#include <filesystem>

#include "harness.h"

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // libFuzzer reads and writes its corpus by relative paths between runs.
    const std::filesystem::path outside = std::filesystem::current_path();
    static const std::filesystem::path inside = (Ombix::Fuzz::enterWorkDirectory(), std::filesystem::current_path());
    std::filesystem::current_path(inside);
    Ombix::Fuzz::fuzzOne({reinterpret_cast<const char*>(data), size});
    std::filesystem::current_path(outside);
    return 0;
}
