#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace Ombix {

/// An open file of the operating system: all that `File` needs of a platform. Transfers name their position, so the
/// const operations may run on several threads at once.
class SystemFile {
public:
    struct Options {
        bool writable;  ///< creates a missing file, and keeps other writers out while it is open
        bool truncate;
        bool sequential;  ///< a hint
    };

    /// The bytes moved by a transfer. It stops short at the end of the file, or when it has `failed`.
    struct Transfer {
        unsigned bytes = 0;
        bool failed = false;
    };

    SystemFile() = default;
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;
    ~SystemFile() { close(); }

    /// Refuses what has no positions (a directory, a pipe), and a second writer before anything is truncated.
    [[nodiscard]] bool open(const QString& path, Options options);
    [[nodiscard]] bool isOpen() const { return descriptor_ >= 0; }
    bool close();

    [[nodiscard]] Transfer read(std::uint64_t position, unsigned char* bytes, unsigned length) const;
    [[nodiscard]] Transfer write(std::uint64_t position, const unsigned char* bytes, unsigned length) const;
    /// Waits until what was written is on the disk.
    [[nodiscard]] bool sync() const;

    [[nodiscard]] std::optional<std::uint64_t> length() const;
    /// Whether `path` leads to this very file, by whatever name or link.
    [[nodiscard]] bool isAt(const QString& path) const;

    [[nodiscard]] static std::optional<std::uint64_t> lengthOf(const QString& path);
    static bool remove(const QString& path);

private:
    int descriptor_ = -1;
};

}  // namespace Ombix
