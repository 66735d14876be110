/*
 * Keeps one byte position over a single buffer that serves reads and writes alike; the position is
 * `bufferPos_ + cursor_`. Small transfers stay in the buffer. When it runs out, `fileRead` and
 * `fileWrite` drain it through `restartBufferAt`, move whole blocks directly and pass the rest
 * through the buffer. Written bytes are `dirty_` until `drain` gives them to the system and
 * `unsynced_` until `flush` syncs them, while `lostBytes_` remembers a loss until the file is
 * closed. Copies share one `SystemFile`, but each has its own buffer and position.
 */
#include "ombix/util/file.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "ombix/util/system_file.h"

namespace Ombix {

namespace {

constexpr unsigned kBlockBytes = 4096;
constexpr unsigned kSequentialBufferBytes = 65536;
constexpr unsigned kRandomBufferBytes = 16384;
constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::int64_t>::max();

struct ModeInfo {
    const char* text;
    SystemFile::Options options;
};

// Indexed by the value of `OpenMode`, so the rows must stay in the order of that enum.
constexpr std::array<ModeInfo, 6> kModes{{
    {"sequential read", {.writable = false, .truncate = false, .sequential = true}},
    {"random read", {.writable = false, .truncate = false, .sequential = false}},
    {"sequential write", {.writable = true, .truncate = false, .sequential = true}},
    {"sequential write new)", {.writable = true, .truncate = true, .sequential = true}},
    {"random write", {.writable = true, .truncate = false, .sequential = false}},
    {"random write (new)", {.writable = true, .truncate = true, .sequential = false}},
}};

const ModeInfo* describe(File::OpenMode mode) {
    // The cast turns a negative mode into a huge index, so -1 is refused just as 6 is.
    return static_cast<unsigned>(mode) < kModes.size() ? &kModes[mode] : nullptr;
}

// A host may pass no file at all, and its error then names none.

String nameOf(const File* file) {
    return file ? file->getName() : String();
}

String positionOf(const File* file) {
    return file ? String(QString::number(file->getPos())) : String();
}

}  // namespace

// Lies above `kMaxPosition`, so `seek` refuses it, and is the largest value, which `getLength`
// relies on.
const std::uint64_t File::errorPosition = ~std::uint64_t{0};

File::File() = default;

File::File(const File& other) {
    openLike(other);
}

File& File::operator=(const File& other) {
    if (this != &other) {
        // From here on the old file is closed, even if `openLike` then throws `Cant_Copy`.
        close();
        openLike(other);
    }
    return *this;
}

File::~File() {
    File::close();
}

void File::openLike(const File& other) {
    if (other.writable_) {
        throw Cant_Copy(&other);
    }
    share(other, other.bufferSize_);
    // The buffer starts out empty at the position of `other`, so the first read loads it afresh.
    bufferPos_ = other.getPos();
}

void File::openReaderOf(const File& other) {
    if (this != &other) {
        File::close();
        // The reader starts at position 0 and sees only what `other` has drained, since the buffer
        // is not shared.
        share(other, kRandomBufferBytes);
    }
}

void File::share(const File& other, unsigned bufSize) {
    name_ = other.name_;
    location_ = other.location_;
    // If `other` is closed, only its name and location carry over.
    if (other.system_) {
        buffer_ = std::make_unique_for_overwrite<unsigned char[]>(bufSize);
        bufferSize_ = bufSize;
        system_ = other.system_;
    }
}

bool File::open(String name, OpenMode mode, unsigned bufSize) {
    return openPath(std::move(name), mode, bufSize, false);
}

bool File::openScratch(String name) {
    return openPath(std::move(name), SequentialWriteNew, 0, true);
}

bool File::openPath(String name, OpenMode mode, unsigned bufSize, bool refusesLinks) {
    File::close();
    // Set before the open can fail, so that an error can still name the file.
    name_ = std::move(name);
    location_ = SystemFile::locate(name_);
    const ModeInfo* info = describe(mode);
    if (!info) {
        return false;
    }
    if (bufSize == 0) {
        bufSize = info->options.sequential ? kSequentialBufferBytes : kRandomBufferBytes;
    }
    // Allocated before the system file is opened: if memory runs out here, a file that was to be
    // emptied is still untouched.
    auto buffer = std::make_unique_for_overwrite<unsigned char[]>(bufSize);
    auto system = std::make_shared<SystemFile>();
    SystemFile::Options options = info->options;
    options.refusesLinks = refusesLinks;
    if (!system->open(name_, options)) {
        return false;
    }
    // The open state is set only once the system has the file, so a failed open leaves this object
    // closed.
    system_ = std::move(system);
    buffer_ = std::move(buffer);
    bufferSize_ = bufSize;
    writable_ = info->options.writable;
    return true;
}

bool File::operator!() const {
    return !system_;
}

String File::getName() const {
    return name_;
}

unsigned File::getBufSize() const {
    return bufferSize_;
}

bool File::drain() {
    if (dirty_) {
        unsynced_ = true;
        // Writes everything up to `end_`, loaded bytes included. After a failure `dirty_` stays
        // set and the bytes stay put, so a later call tries again.
        dirty_ = !seekFile(bufferPos_) || system_->write(systemPos_, buffer_.get(), end_).failed;
    }
    return !dirty_;
}

bool File::flush() {
    if (!drain()) {
        return false;
    }
    // After a failed sync the system may have dropped the bytes, so a second try would prove nothing.
    if (std::exchange(unsynced_, false) && !system_->sync()) {
        lostBytes_ = true;
    }
    return !lostBytes_;
}

// `remove` calls this on a closed file too; `writable_` is false then, so the null `system_` is
// not followed.
bool File::release() {
    // A reader has nothing to lose in closing, and leaves that to the last of its copies.
    const bool closed = !writable_ || system_->close();
    system_.reset();
    buffer_.reset();
    spill_ = std::vector<unsigned char>();
    bufferPos_ = bufferSize_ = cursor_ = end_ = 0;
    writable_ = dirty_ = unsynced_ = lostBytes_ = false;
    return closed;
}

bool File::close() {
    if (!system_) {
        return false;
    }
    const bool flushed = flush();
    // `release` stands on the left so that it runs even after a failed flush.
    return release() && flushed;
}

bool File::remove() {
    // `isAt` needs the open file, so the deletion comes before `release`. With no file open, the
    // location stored last decides.
    const bool removed = (!system_ || system_->isAt(location_)) && SystemFile::remove(location_);
    return release() && removed;
}

std::uint64_t File::getLength(String name) {
    return SystemFile::lengthOf(name).value_or(errorPosition);
}

std::uint64_t File::getLength() const {
    const std::uint64_t stored = system_ ? system_->length().value_or(errorPosition) : errorPosition;
    // With 100 bytes stored and a dirty buffer of 10 bytes from 96 on, the length is 106. An
    // `errorPosition` survives the maximum.
    return dirty_ ? std::max(stored, bufferPos_ + end_) : stored;
}

std::uint64_t File::getPos() const {
    return bufferPos_ + cursor_;
}

std::uint64_t File::bytesLeft() const {
    const std::uint64_t length = getLength();
    // A position past the end leaves 0 bytes instead of wrapping.
    return length == errorPosition ? 0 : length - std::min(length, getPos());
}

bool File::isAt(const String& path) const {
    return system_ && system_->isAt(QString(path));
}

bool File::restartBufferAt(std::uint64_t pos) {
    // If the drain fails, the buffer and the position stay as they were, so no unwritten byte is
    // dropped.
    if (!system_ || !drain()) {
        return false;
    }
    bufferPos_ = pos;
    cursor_ = end_ = 0;
    return true;
}

bool File::seek(std::uint64_t pos) {
    if (seekInBuffer(pos)) {
        return true;
    }
    // With a 16384-byte buffer, position 5000 loads from 4096 and puts the cursor at 904. A
    // 500-byte buffer would not reach that far, so it loads from 5000 itself.
    const std::uint64_t blockStart = pos - pos % kBlockBytes;
    if (pos > kMaxPosition || !restartBufferAt(pos - blockStart < bufferSize_ ? blockStart : pos)) {
        return false;
    }
    fillBuffer();
    // Past the end there is nothing to load, and the buffer starts out empty at the position itself.
    return (seekInBuffer(pos) || restartBufferAt(pos)) && !fillFailed_;
}

bool File::seekRel(std::int64_t delta) {
    // A target below 0 wraps to a position that `seek` refuses.
    return seek(getPos() + static_cast<std::uint64_t>(delta));
}

bool File::seekFile(std::uint64_t pos) {
    // Moves nothing in the system; the next transfer passes this position along.
    systemPos_ = pos;
    return system_ && pos <= kMaxPosition;
}

// Overwrites the buffer, so callers go through `restartBufferAt` first, which drains it.
unsigned File::fillBuffer() {
    const SystemFile::Transfer loaded = seekFile(bufferPos_) ? system_->read(systemPos_, buffer_.get(), bufferSize_)
                                                             : SystemFile::Transfer{.failed = true};
    fillFailed_ = loaded.failed;
    cursor_ = 0;
    end_ = loaded.bytes;
    return end_;
}

/// Whole blocks bypass the buffer, and so does a rest that the buffer could not hold.
unsigned File::unbufferedPart(unsigned n) const {
    // With a 64 KB buffer, 10000 bytes split into 8192 direct and 1808 buffered. With a 1000-byte
    // buffer the 1808 would not fit, and all 10000 go direct.
    const unsigned rest = n % kBlockBytes;
    return rest <= bufferSize_ ? n - rest : n;
}

unsigned File::takeBuffered(unsigned char* p, unsigned n) {
    n = std::min(n, bufRemains());
    std::copy_n(buffer_.get() + cursor_, n, p);
    cursor_ += n;
    return n;
}

unsigned File::read(void* p, unsigned n) {
    auto* bytes = static_cast<unsigned char*>(p);
    const unsigned taken = takeBuffered(bytes, n);
    return taken == n ? n : taken + fileRead(bytes + taken, n - taken);
}

unsigned File::fileRead(unsigned char* p, unsigned n) {
    // Dirty bytes must reach the system first, since the direct read below goes past the buffer.
    if (!restartBufferAt(getPos()) || !seekFile(bufferPos_)) {
        return 0;
    }
    const unsigned direct = unbufferedPart(n);
    const unsigned delivered = system_->read(systemPos_, p, direct).bytes;
    // The buffer is empty here, so moving its start moves the position past the direct bytes.
    bufferPos_ += delivered;
    if (delivered < direct || delivered == n) {
        return delivered;
    }
    fillBuffer();
    return delivered + takeBuffered(p + delivered, n - delivered);
}

unsigned char* File::spill(unsigned n) {
    // Growing may move the storage, which ends the life of a pointer handed out earlier.
    if (spill_.size() < n) {
        spill_.resize(n);
    }
    return spill_.data();
}

unsigned File::get(unsigned char** p, unsigned n) {
    // Refilling an empty buffer avoids a copy; near the end of the file `n` shrinks to what was
    // loaded.
    if (n > 0 && bufRemains() == 0 && n <= bufferSize_ && restartBufferAt(getPos())) {
        n = std::min(n, fillBuffer());
    }
    if (n <= bufRemains()) {
        *p = buffer_.get() + cursor_;
        cursor_ += n;
        return n;
    }
    // Keeps a huge `n` from reserving more memory than the file has bytes left.
    if (n > bufferSize_) {
        n = static_cast<unsigned>(std::min<std::uint64_t>(n, bytesLeft()));
    }
    *p = spill(n);
    // The piece may straddle the buffer: of 200 bytes with 100 ahead, `read` takes 100, refills,
    // and takes the other 100.
    return read(*p, n);
}

bool File::readAt(std::uint64_t pos, void* p, unsigned n) const {
    return system_ && system_->read(pos, static_cast<unsigned char*>(p), n).bytes == n;
}

unsigned File::putBuffered(const unsigned char* p, unsigned n) {
    n = std::min(n, bufferSize_ - cursor_);
    std::copy_n(p, n, buffer_.get() + cursor_);
    cursor_ += n;
    // Writing 10 bytes at cursor 20 over 100 loaded ones keeps `end_` at 100, so the bytes behind
    // them survive the next drain.
    end_ = std::max(end_, cursor_);
    dirty_ = dirty_ || n > 0;
    return n;
}

unsigned File::write(const void* p, unsigned n) {
    if (!writable_) {
        return 0;
    }
    const auto* bytes = static_cast<const unsigned char*>(p);
    unsigned accepted = putBuffered(bytes, n);
    if (accepted < n) {
        accepted += fileWrite(bytes + accepted, n - accepted);
        // The refused bytes are held nowhere here, so the loss sticks, even if the caller writes
        // them again.
        lostBytes_ = lostBytes_ || accepted < n;
    }
    return accepted;
}

// With 65530 of 65536 bytes used, a write of 10000 puts 6 into the buffer and brings 9994 here:
// 8192 go direct and 1802 start the new buffer.
unsigned File::fileWrite(const unsigned char* p, unsigned n) {
    if (!restartBufferAt(getPos()) || !seekFile(bufferPos_)) {
        return 0;
    }
    const SystemFile::Transfer direct = system_->write(systemPos_, p, unbufferedPart(n));
    // Set even if the write failed, since part of it may have arrived.
    unsynced_ = true;
    bufferPos_ += direct.bytes;
    return direct.failed ? direct.bytes : direct.bytes + putBuffered(p + direct.bytes, n - direct.bytes);
}

bool File::copy(File* dst, std::uint64_t n) {
    // Writing to itself would move the position being read and could overwrite `piece`.
    if (n == 0 || !dst || dst == this) {
        return false;
    }
    while (n > 0) {
        // Asking for no more than the buffer has, or can hold, lets `get` point into it instead of
        // copying.
        const unsigned atHand = bufRemains() > 0 ? bufRemains() : bufferSize_;
        unsigned char* piece = nullptr;
        const unsigned length = get(&piece, static_cast<unsigned>(std::min<std::uint64_t>(n, atHand)));
        if (length == 0 || dst->write(piece, length) != length) {
            return false;
        }
        n -= length;
    }
    return true;
}

bool File::writeString(const String& s) {
    const std::uint32_t count = s.getLength();
    // The limit keeps `2 * count` within 32 bits: 2147483647 units make 4294967294 bytes.
    return count <= ~0U / 2 && write(count) && count > 0 && write(s.toUtf16(), 2 * count) == 2 * count;
}

String File::readString(bool rest, unsigned maxBytes) {
    const std::uint64_t start = getPos();
    const std::uint64_t left = bytesLeft();
    std::uint32_t count = 0;
    // A count above the bytes left cannot be met, and is refused before memory is reserved for it.
    if (rest || (read(count) && count <= left)) {
        const auto bytes =
            static_cast<unsigned>(std::min<std::uint64_t>(maxBytes, rest ? left : std::uint64_t{2} * count));
        // The spare unit takes an odd last byte.
        QString text(bytes / 2 + 1, Qt::Uninitialized);
        if (read(text.data(), bytes) == bytes) {
            // Of 5 bytes, 4 make 2 units; the odd one is consumed but cut off.
            text.truncate(bytes / 2);
            return text;
        }
    }
    // A record with count 0 also answers the empty text, but leaves the position behind its count.
    seek(start);
    return {};
}

String File::readString8(unsigned maxBytes) {
    const std::uint64_t start = getPos();
    const auto length = static_cast<unsigned>(std::min<std::uint64_t>(maxBytes, bytesLeft()));
    unsigned char* bytes = nullptr;
    if (get(&bytes, length) == length) {
        return fromLatin1({bytes, length});
    }
    seek(start);
    return {};
}

File::Cant_Copy::Cant_Copy(const File* file) : Exception("Can't copy file \"%1\".") {
    addParam(nameOf(file));
}

File_Cant_Open::File_Cant_Open(const String& path, File::OpenMode mode) : Exception("Can't open file \"%1\" for %2.") {
    addParam(path);
    // An unknown mode has no text, and its placeholder gets no parameter.
    if (const ModeInfo* info = describe(mode)) {
        addParam(info->text);
    }
}

// The position is the one at the time of the throw, so after a short read it lies behind the bytes
// delivered.
File_Cant_Read::File_Cant_Read(const File* file) : Exception("Can't read file \"%1\" at position \"%2\".") {
    addParam(nameOf(file));
    addParam(positionOf(file));
}

File_Cant_Write::File_Cant_Write(const File* file) : Exception("Can't write file \"%1\" at position \"%2\".") {
    addParam(nameOf(file));
    addParam(positionOf(file));
}

File_Cant_Close::File_Cant_Close(const File* file) : Exception("Can't close file \"%1\".") {
    addParam(nameOf(file));
}

File_Corrupt::File_Corrupt(const File* file) : Exception("File \"%1\" corrupt at position \"%2\".") {
    addParam(nameOf(file));
    addParam(positionOf(file));
}

}  // namespace Ombix
