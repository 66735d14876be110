#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <ostream>
#include <string>

#include "ombix/base/string.h"

namespace Ombix {

/// Runs each test in an empty directory of its own, so that tests name their files by relative paths.
class InScratchDirectory : public testing::Test {
protected:
    InScratchDirectory();
    ~InScratchDirectory() override;

    /// Copies the frozen files whose names begin with `prefix` here.
    static void copyFrozenFiles(const std::string& prefix);

private:
    std::filesystem::path previous_ = std::filesystem::current_path();
    QTemporaryDir directory_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

inline Ref<unsigned char> asBytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), static_cast<unsigned>(text.size())};
}

inline std::string asStd(Ref<unsigned char> bytes) {
    return {bytes.begin(), bytes.end()};
}

inline std::string asStd(const String& text) {
    return QString(text).toStdString();
}

inline void PrintTo(const String& text, std::ostream* out) {
    *out << '"' << asStd(text) << '"';
}

}  // namespace Ombix
