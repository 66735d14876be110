#pragma once

// File operations for the readers and writers of the formats, where a failure is an exception.

#include "ombix/util/file.h"

namespace Ombix {

inline void openOrThrow(File& file, const String& path, File::OpenMode mode) {
    if (!file.open(path, mode, 0)) {
        throw File_Cant_Open(path, mode);
    }
}

/// Takes the result of a write, a flush or a seek in a file being written.
inline void checkWritten(bool succeeded, const File* file) {
    if (!succeeded) {
        throw File_Cant_Write(file);
    }
}

inline void writeOrThrow(File* file, const void* bytes, unsigned length) {
    checkWritten(file->write(bytes, length) == length, file);
}

/// Takes a condition that holds in every file of the format.
inline void checkSound(bool holds, const File* file) {
    if (!holds) [[unlikely]] {
        throw File_Corrupt(file);
    }
}

/// The next value, which the format promises to be there.
template <class T>
[[nodiscard]] T readOrThrow(File* file) {
    T value{};
    checkSound(file->read(value), file);
    return value;
}

[[nodiscard]] inline std::uint64_t lengthOrThrow(const File* file) {
    const std::uint64_t length = file->getLength();
    if (length == File::errorPosition) {
        throw File_Cant_Read(file);
    }
    return length;
}

}  // namespace Ombix
