#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "ombix/base/exception.h"

namespace Ombix {

class SystemFile;

/// A buffered file that behaves as an array of bytes with one position, whatever the mode and the buffer size.
///
/// Operations report failure by their results. A file has at most one writer at a time, and any number of readers.
class OMBIX_EXPORT File {
public:
    /// The write modes can read too, and create a missing file. The "New" ones empty an existing file.
    enum OpenMode : int {
        SequentialRead,
        RandomRead,
        SequentialWrite,
        SequentialWriteNew,
        RandomWrite,
        RandomWriteNew
    };

    /// A file that is open for writing cannot be copied.
    class OMBIX_EXPORT Cant_Copy : public Exception {
    public:
        explicit Cant_Copy(const File* file);
    };

    /// The answer for a length or position that cannot be had.
    static const std::uint64_t errorPosition;

    File();
    /// Reads the very file that `other` has open, from the same position, whatever has become of its name.
    File(const File& other);
    File& operator=(const File& other);
    virtual ~File();

    /// Closes what was open. A `bufSize` of 0 gives 64 KB for sequential access and 16 KB for random access.
    virtual bool open(String name, OpenMode mode, unsigned bufSize = 0);
    /// As `open` with `SequentialWriteNew`, but refuses a link: for names that the host did not choose.
    bool openScratch(String name);
    /// Opens for random reading the very file that `other` has open, in whatever mode.
    void openReaderOf(const File& other);
    /// True while no file is open.
    virtual bool operator!() const;
    [[nodiscard]] virtual String getName() const;
    [[nodiscard]] virtual unsigned getBufSize() const;

    /// True when every byte ever given to `write` is on the disk.
    virtual bool flush();
    /// Flushes and closes. The file is closed afterwards even if this answers false.
    virtual bool close();
    /// Closes without flushing, and deletes the file where `open` found it. False, with nothing deleted, if another
    /// file has taken the name of the open one.
    virtual bool remove();

    /// The length of the file called `name`, whatever is open here.
    virtual std::uint64_t getLength(String name);
    /// The length, bytes still in the buffer included.
    [[nodiscard]] virtual std::uint64_t getLength() const;
    [[nodiscard]] virtual std::uint64_t getPos() const;
    /// The position may lie past the end; a write there leaves zeros in the gap.
    virtual bool seek(std::uint64_t pos);
    bool seekRel(std::int64_t delta);
    /// How much of the buffer lies ahead of the position.
    [[nodiscard]] unsigned bufRemains() const { return end_ - cursor_; }
    /// Whether `path` leads to the open file, by whatever name or link.
    [[nodiscard]] bool isAt(const String& path) const;

    /// Returns the bytes delivered: fewer than `n` at the end of the data or on a failure.
    unsigned read(void* p, unsigned n);
    /// Reads without copying where it can. `*p` is valid until the next operation on this file.
    unsigned get(unsigned char** p, unsigned n);
    /// Reads `n` bytes at `pos` from the disk, past the buffer and without moving. Threads may do so at the same time.
    [[nodiscard]] bool readAt(std::uint64_t pos, void* p, unsigned n) const;

    /// Returns the bytes accepted: fewer than `n` on a failure, 0 in a read mode.
    unsigned write(const void* p, unsigned n);
    /// Hands the buffered bytes to the system, so that readers see them. Unlike `flush` it does not wait for the disk.
    bool drain();
    /// Whether a write has failed for good, so that `flush` and `close` will answer false.
    [[nodiscard]] bool hasLostBytes() const { return lostBytes_; }
    /// Moves the next `n` bytes to `dst`. False if they did not all arrive, and for an `n` of 0.
    bool copy(File* dst, std::uint64_t n);

    /// The next value, valid until the next operation on this file; null if the data ends first.
    template <class T>
    T* get() {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));
        // Not a pointer into the buffer, where the value may be misaligned.
        return read(spill(sizeof(T)), sizeof(T)) == sizeof(T) ? reinterpret_cast<T*>(spill_.data()) : nullptr;
    }
    template <class T>
    bool read(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return read(&v, sizeof v) == sizeof v;
    }
    template <class T>
    bool write(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        return write(&v, sizeof v) == sizeof v;
    }

    /// Writes a string record, `count:u32 | count UTF-16 units`. An empty text is written too, but answers false.
    bool writeString(const String& s);
    /// Reads a string record, or with `rest` the units up to the end of the file; in both cases at most `maxBytes` of
    /// them. If they are not there it answers the empty text and does not move.
    String readString(bool rest, unsigned maxBytes);
    /// Reads at most `maxBytes` of the rest of the file as Latin-1 text.
    String readString8(unsigned maxBytes);

protected:
    /// Sets where the next transfer to or from the system happens.
    virtual bool seekFile(std::uint64_t pos);
    /// Loads the empty buffer from its position, and returns the bytes loaded.
    virtual unsigned fillBuffer();
    /// Goes on with a read that has used up the buffer.
    virtual unsigned fileRead(unsigned char* p, unsigned n);
    /// Goes on with a write that has filled the buffer.
    virtual unsigned fileWrite(const unsigned char* p, unsigned n);

private:
    friend class FileBitStream;

    /// The buffered bytes from `pos` on, if there are `n` of them; else null.
    [[nodiscard]] const unsigned char* buffered(std::uint64_t pos, unsigned n) const {
        const std::uint64_t offset = pos - bufferPos_;
        return offset <= end_ && n <= end_ - offset ? buffer_.get() + offset : nullptr;
    }
    bool seekInBuffer(std::uint64_t pos) {
        if (!buffered(pos, 0)) {
            return false;
        }
        cursor_ = static_cast<unsigned>(pos - bufferPos_);
        return true;
    }

    bool openPath(String name, OpenMode mode, unsigned bufSize, bool refusesLinks);
    void openLike(const File& other);
    void share(const File& other, unsigned bufSize);
    bool release();
    bool restartBufferAt(std::uint64_t pos);
    [[nodiscard]] unsigned unbufferedPart(unsigned n) const;
    [[nodiscard]] std::uint64_t bytesLeft() const;
    unsigned takeBuffered(unsigned char* p, unsigned n);
    unsigned putBuffered(const unsigned char* p, unsigned n);
    unsigned char* spill(unsigned n);

    String name_;
    QByteArray location_;                 ///< where the name led when it was opened
    std::shared_ptr<SystemFile> system_;  ///< null while closed; readers share it
    std::uint64_t systemPos_ = 0;

    // The buffer holds the file's bytes from bufferPos_ on, and cursor_ <= end_ <= bufferSize_.
    std::unique_ptr<unsigned char[]> buffer_;
    std::uint64_t bufferPos_ = 0;
    unsigned bufferSize_ = 0;
    unsigned cursor_ = 0;
    unsigned end_ = 0;
    std::vector<unsigned char> spill_;  ///< what `get` hands out when the buffer cannot

    bool writable_ = false;
    bool dirty_ = false;       ///< the buffer has bytes that the system has not
    bool unsynced_ = false;    ///< the system has bytes that the disk may not have
    bool lostBytes_ = false;   ///< some bytes will never arrive
    bool fillFailed_ = false;  ///< the last `fillBuffer` met an error rather than the end
};

class OMBIX_EXPORT File_Cant_Open : public Exception {
public:
    File_Cant_Open(const String& path, File::OpenMode mode);
};

// These name the file and, but for closing, the position in it; a null file leaves both empty.

class OMBIX_EXPORT File_Cant_Read : public Exception {
public:
    explicit File_Cant_Read(const File* file);
};

class OMBIX_EXPORT File_Cant_Write : public Exception {
public:
    explicit File_Cant_Write(const File* file);
};

class OMBIX_EXPORT File_Cant_Close : public Exception {
public:
    explicit File_Cant_Close(const File* file);
};

/// A file holds what no writer of its format writes.
class OMBIX_EXPORT File_Corrupt : public Exception {
public:
    explicit File_Corrupt(const File* file);
};

}  // namespace Ombix
