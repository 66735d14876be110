#pragma once

namespace Ombix {

/// While one lives, the library's writes and syncs are counted from 0, and the one with the given number fails.
class FailingDisk {
public:
    enum class Kind {
        Once,      ///< that call fails, and the disk recovers
        ForGood,   ///< that call stores half its bytes and all later ones fail, as if the disk were full
        Silently,  ///< that call stores nothing, and says that it did
    };

    FailingDisk(int failingCall, Kind kind);
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;
    ~FailingDisk();

    /// Whether the failing call was reached.
    [[nodiscard]] bool hasFailed() const { return calls_ > failingCall_; }

    /// Counts a call that brings `bytes` bytes, and says how many of them get through; -1 is an error.
    long admit(long bytes);
    /// Counts a call if it is the one that gets lost.
    bool swallows() { return kind_ == Kind::Silently && calls_ == failingCall_ && ++calls_ > 0; }

private:
    int failingCall_;
    Kind kind_;
    int calls_ = 0;
};

}  // namespace Ombix
