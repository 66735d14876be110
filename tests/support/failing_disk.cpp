/*
 * Stands between the library and the disk: the wrappers for pwrite and fdatasync ask the active
 * FailingDisk, reached through one global pointer, what may pass. Without one, writes go through
 * whole and syncs report success without being done.
 */
#include "support/failing_disk.h"

#include <unistd.h>

#include <cerrno>

namespace Ombix {

namespace {

FailingDisk* activeDisk = nullptr;

}  // namespace

FailingDisk::FailingDisk(int failingCall, Kind kind) : failingCall_(failingCall), kind_(kind) {
    activeDisk = this;
}

FailingDisk::~FailingDisk() {
    activeDisk = nullptr;
}

long FailingDisk::admit(long bytes) {
    const int call = calls_++;
    if (call < failingCall_ || (call > failingCall_ && kind_ != Kind::ForGood)) {
        return bytes;
    }
    if (call == failingCall_ && kind_ == Kind::ForGood && bytes > 1) {
        // A 4096-byte write stores 2048 bytes, and the next call gets the error. A sync brings 0
        // bytes and has nothing to halve, so it fails at once.
        return bytes / 2;
    }
    errno = ENOSPC;
    return -1;
}

// The linker sends the library's calls here.
extern "C" {

ssize_t __real_pwrite(int descriptor, const void* bytes, size_t length, off_t position);

ssize_t __wrap_pwrite(int descriptor, const void* bytes, size_t length, off_t position) {
    if (activeDisk && activeDisk->swallows()) {
        return static_cast<ssize_t>(length);
    }
    const long admitted = activeDisk ? activeDisk->admit(static_cast<long>(length)) : static_cast<long>(length);
    return admitted < 0 ? -1 : __real_pwrite(descriptor, bytes, admitted, position);
}

// No test outlives a power cut, so none waits for the disk.
int __wrap_fdatasync(int /*descriptor*/) {
    return activeDisk ? static_cast<int>(activeDisk->admit(0)) : 0;
}
}

}  // namespace Ombix
