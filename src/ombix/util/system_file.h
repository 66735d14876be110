#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace Ombix {

/// An open file of the operating system: all that `File` needs of a platform. Transfers name their position, so the
/// const operations may run on several threads at once.
class SystemFile {
public:
    /// A path in the system's own form, which does not depend on the current directory.
    using Location = QByteArray;

    struct Options {
        bool writable;  ///< creates a missing file, and keeps other writers out while it is open
        bool truncate;
        bool sequential;            ///< a hint
        bool refusesLinks = false;  ///< opens only a plain file that has no other name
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
    /// In the process that opened the file this lets the next writer in, whatever its children have inherited.
    bool close();

    [[nodiscard]] Transfer read(std::uint64_t position, unsigned char* bytes, unsigned length) const;
    [[nodiscard]] Transfer write(std::uint64_t position, const unsigned char* bytes, unsigned length) const;
    /// Waits until what was written is on the disk.
    [[nodiscard]] bool sync() const;

    [[nodiscard]] std::optional<std::uint64_t> length() const;
    /// Whether `path` leads to this very file, by whatever name or link.
    [[nodiscard]] bool isAt(const QString& path) const;
    [[nodiscard]] bool isAt(const Location& location) const;

    /// Empty if `path` can name no file.
    [[nodiscard]] static Location locate(const QString& path);
    /// Whether the name is taken, be it by a link that leads nowhere.
    [[nodiscard]] static bool exists(const QString& path);
    [[nodiscard]] static std::optional<std::uint64_t> lengthOf(const QString& path);
    static bool remove(const Location& location);

private:
    int descriptor_ = -1;
    int lockingProcess_ = 0;  ///< 0 without a lock
};

/// Calls a function in each thread that asks for it, when that thread ends.
class ThreadExitHook {
public:
    explicit ThreadExitHook(void (*function)(void*));

    /// Works in a thread that is ending already, too. False if the system lacks the means.
    [[nodiscard]] bool arm() const;

private:
    std::optional<unsigned> key_;
};

}  // namespace Ombix
