#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "ombix/util/system_file.h"

namespace Ombix {

namespace {

using Status = struct stat;

/// A path with a 0 inside would name another file than it says; it becomes the empty path, which names none.
QByteArray nativePath(const QString& path) {
    return path.contains(QChar(0)) ? QByteArray() : QFile::encodeName(path);
}

template <class Call>
auto retryInterrupted(Call call) {
    auto result = call();
    while (result < 0 && errno == EINTR) {
        result = call();
    }
    return result;
}

/// Calls `step(bytes done)` until `length` bytes are moved, or it moves none.
template <class Step>
SystemFile::Transfer transfer(unsigned length, Step step) {
    SystemFile::Transfer result;
    while (result.bytes < length) {
        const ssize_t moved = retryInterrupted([&] { return step(result.bytes); });
        if (moved <= 0) {
            result.failed = moved < 0;
            break;
        }
        result.bytes += static_cast<unsigned>(moved);
    }
    return result;
}

bool prepare(int descriptor, SystemFile::Options options) {
    Status status{};
    if (fstat(descriptor, &status) != 0 ||
        (options.refusesLinks && (!S_ISREG(status.st_mode) || status.st_nlink > 1))) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        return !S_ISDIR(status.st_mode) && lseek(descriptor, 0, SEEK_CUR) >= 0;
    }
    // Only a held lock refuses: a file system without locks must not stop every writer.
    if (options.writable && flock(descriptor, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return false;
    }
    if (options.sequential) {
        posix_fadvise(descriptor, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    return !options.truncate || retryInterrupted([&] { return ftruncate(descriptor, 0); }) == 0;
}

}  // namespace

bool SystemFile::open(const QString& path, Options options) {
    close();
    // Without O_NONBLOCK, opening a pipe would wait for its other end.
    const int flags = (options.writable ? O_RDWR | O_CREAT : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK |
                      (options.refusesLinks ? O_NOFOLLOW : 0);
    const QByteArray name = nativePath(path);
    descriptor_ = retryInterrupted([&] { return ::open(name.constData(), flags, 0666); });
    lockingProcess_ = isOpen() && options.writable ? getpid() : 0;
    if (isOpen() && !prepare(descriptor_, options)) {
        close();
    }
    return isOpen();
}

bool SystemFile::close() {
    // A child shares the lock: it would keep it beyond our close, and could end it before.
    if (const pid_t process = std::exchange(lockingProcess_, 0); process != 0 && process == getpid()) {
        flock(descriptor_, LOCK_UN);
    }
    return isOpen() && (::close(std::exchange(descriptor_, -1)) == 0 || errno == EINTR);
}

SystemFile::Transfer SystemFile::read(std::uint64_t position, unsigned char* bytes, unsigned length) const {
    return transfer(length, [&](unsigned done) {
        return pread(descriptor_, bytes + done, length - done, static_cast<off_t>(position + done));
    });
}

SystemFile::Transfer SystemFile::write(std::uint64_t position, const unsigned char* bytes, unsigned length) const {
    Transfer result = transfer(length, [&](unsigned done) {
        return pwrite(descriptor_, bytes + done, length - done, static_cast<off_t>(position + done));
    });
    result.failed = result.bytes < length;
    return result;
}

bool SystemFile::sync() const {
    // EINVAL comes from a device that has nothing to wait for.
    return retryInterrupted([&] { return fdatasync(descriptor_); }) == 0 || errno == EINVAL;
}

std::optional<std::uint64_t> SystemFile::length() const {
    Status status{};
    return fstat(descriptor_, &status) == 0 ? std::optional<std::uint64_t>(status.st_size) : std::nullopt;
}

bool SystemFile::isAt(const Location& location) const {
    Status own{};
    Status other{};
    return fstat(descriptor_, &own) == 0 && stat(location.constData(), &other) == 0 && own.st_dev == other.st_dev &&
           own.st_ino == other.st_ino;
}

bool SystemFile::isAt(const QString& path) const {
    return isAt(nativePath(path));
}

SystemFile::Location SystemFile::locate(const QString& path) {
    std::error_code ignored;
    return std::filesystem::absolute(nativePath(path).constData(), ignored).c_str();
}

bool SystemFile::exists(const QString& path) {
    Status status{};
    return lstat(nativePath(path).constData(), &status) == 0;
}

std::optional<std::uint64_t> SystemFile::lengthOf(const QString& path) {
    Status status{};
    return stat(nativePath(path).constData(), &status) == 0 ? std::optional<std::uint64_t>(status.st_size)
                                                            : std::nullopt;
}

bool SystemFile::remove(const Location& location) {
    return unlink(location.constData()) == 0;
}

// Not a thread_local's destructor: those have all been run by the time that the keys' are, and a host's may query.
ThreadExitHook::ThreadExitHook(void (*function)(void*)) {
    if (pthread_key_t key{}; pthread_key_create(&key, function) == 0) {
        key_ = key;
    }
}

bool ThreadExitHook::arm() const {
    return key_ && pthread_setspecific(*key_, this) == 0;
}

}  // namespace Ombix
