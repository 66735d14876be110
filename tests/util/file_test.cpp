/*
 * Tests File against a plain array of bytes, on a failing disk, and with second openers, forked
 * processes and files replaced under their names. FileAndModel does each random operation to both
 * the file and the array, compares position and length after every step, and compares contents on
 * reads and at the close. The other tests often check the result through readFile, past the File
 * itself.
 */
#include "ombix/util/file.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <random>

#include "support/failing_disk.h"
#include "support/scratch.h"

namespace Ombix {
namespace {

using FileTest = InScratchDirectory;

/// Does the same random operations to a file and to a plain array of bytes.
class FileAndModel {
public:
    // random_ is declared before bytes_ and so is ready when randomBytes draws from it here. Its
    // seed follows from mode and buffer size, so each combination repeats the same steps. The
    // comparison with >= needs the writing modes to come last in the enum.
    FileAndModel(File::OpenMode mode, unsigned bufferSize)
        : random_(mode * 100003 + bufferSize), writable_(mode >= File::SequentialWrite), bytes_(randomBytes(30000)) {
        writeFile("data", bytes_);
        EXPECT_TRUE(file_.open("data", mode, bufferSize));
        if (mode == File::SequentialWriteNew || mode == File::RandomWriteNew) {
            bytes_.clear();
        }
    }

    void step() {
        constexpr std::array kOperations{&FileAndModel::read, &FileAndModel::get, &FileAndModel::write,
                                         &FileAndModel::seek, &FileAndModel::seekRel};
        (this->*kOperations[random_() % kOperations.size()])();
        ASSERT_TRUE(random_() % 50 != 0 || file_.flush());
        ASSERT_EQ(file_.getPos(), position_);
        ASSERT_EQ(file_.getLength(), bytes_.size());
    }

    void close() {
        EXPECT_TRUE(file_.close());
        EXPECT_TRUE(readFile("data") == bytes_);
    }

private:
    unsigned randomLength() {
        constexpr std::array kLimits{4, 100, 5000, 20000};
        return random_() % 10 == 0 ? 4096 : random_() % kLimits[random_() % kLimits.size()];
    }

    std::string randomBytes(unsigned length) {
        std::string bytes(length, 0);
        // std::ref lets generate advance random_ itself; a copy would leave it where it was and
        // repeat the same numbers.
        std::generate(bytes.begin(), bytes.end(), std::ref(random_));
        return bytes;
    }

    void expectNext(unsigned asked, const std::string& delivered) {
        // After a seek position_ may lie past the end, where substr would throw; with min nothing
        // is expected there.
        ASSERT_TRUE(delivered == bytes_.substr(std::min(position_, bytes_.size()), asked));
        position_ += delivered.size();
    }

    void read() {
        const unsigned length = randomLength();
        std::string bytes(length, 0);
        bytes.resize(file_.read(bytes.data(), length));
        expectNext(length, bytes);
    }

    void get() {
        const unsigned length = randomLength();
        unsigned char* bytes = nullptr;
        const unsigned delivered = file_.get(&bytes, length);
        expectNext(length, {bytes, bytes + delivered});
    }

    void write() {
        const std::string bytes = randomBytes(randomLength());
        ASSERT_EQ(file_.write(bytes.data(), bytes.size()), writable_ ? bytes.size() : 0);
        // A write of no bytes past the end must not lengthen the file. Any other write there fills
        // the gap with zeros: 10 bytes at position 100 of a file of 40 make it 110 long.
        if (writable_ && !bytes.empty()) {
            bytes_.resize(std::max(bytes_.size(), position_ + bytes.size()));
            bytes_.replace(position_, bytes.size(), bytes);
            position_ += bytes.size();
        }
    }

    void seek() {
        position_ = random_() % (bytes_.size() + 6000);
        ASSERT_TRUE(file_.seek(position_));
    }

    void seekRel() {
        const std::int64_t delta = static_cast<std::int64_t>(randomLength()) - randomLength();
        const bool possible = static_cast<std::int64_t>(position_) + delta >= 0;
        ASSERT_EQ(file_.seekRel(delta), possible);
        position_ += possible ? delta : 0;
    }

    std::minstd_rand random_;
    bool writable_;
    std::string bytes_;
    std::size_t position_ = 0;
    File file_;
};

TEST_F(FileTest, BehavesAsAnArrayOfBytesInEveryModeAndBufferSize) {
    for (int mode = File::SequentialRead; mode <= File::RandomWriteNew; ++mode) {
        for (const unsigned bufferSize : {0, 1, 7, 1000, 4095, 4096, 4097, 10000}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", buffer " << bufferSize);
            FileAndModel both(static_cast<File::OpenMode>(mode), bufferSize);
            for (int i = 0; i < 600; ++i) {
                // A failed ASSERT in step only returns from step, so the loop has to look for it.
                ASSERT_NO_FATAL_FAILURE(both.step());
            }
            both.close();
        }
    }
}

TEST_F(FileTest, CloseAnswersTrueOnlyIfEveryByteArrived) {
    const std::string piece(3000, 'x');
    for (const auto kind : {FailingDisk::Kind::Once, FailingDisk::Kind::ForGood}) {
        // Each turn lets the failure come one call later, until a turn without any failure shows
        // that no call is left to try.
        for (int call = 0;; ++call) {
            const FailingDisk disk(call, kind);
            File file;
            ASSERT_TRUE(file.open("data", File::SequentialWriteNew, 1000));
            // A careless writer, who looks at nothing but the result of `close`.
            file.write(piece.data(), 500);
            file.flush();
            file.write(piece.data(), 3000);
            file.write(piece.data(), 700);
            const bool closed = file.close();
            // After a single failure close may still answer true, but then all 500 + 3000 + 700
            // bytes must be there.
            EXPECT_TRUE(!closed || readFile("data") == std::string(4200, 'x')) << "call " << call;
            EXPECT_TRUE(!file);
            if (!disk.hasFailed()) {
                EXPECT_TRUE(closed);
                break;
            }
            EXPECT_FALSE(closed && kind == FailingDisk::Kind::ForGood) << "call " << call;
        }
    }
}

TEST_F(FileTest, AFailedSyncIsNotForgotten) {
    File file;
    ASSERT_TRUE(file.open("data", File::SequentialWriteNew) && file.write(7));
    const FailingDisk disk(1, FailingDisk::Kind::Once);
    EXPECT_FALSE(file.flush());
    // The disk fails just once, in the flush, so this answer has to come from a failure that was
    // remembered.
    EXPECT_FALSE(file.close());
}

TEST_F(FileTest, CopyAnswersTrueOnlyForAllTheBytes) {
    writeFile("source", std::string(20000, 's') + "end");
    File source;
    File target;
    ASSERT_TRUE(source.open("source", File::RandomRead) && target.open("target", File::SequentialWriteNew, 100));
    EXPECT_FALSE(source.copy(&target, 0));
    EXPECT_TRUE(source.copy(&target, 20001));
    // After 20001 of the 20003 bytes only two are left for these three. They are copied all the
    // same, as the comparison below shows.
    EXPECT_FALSE(source.copy(&target, 3));
    ASSERT_TRUE(target.flush());
    EXPECT_TRUE(readFile("target") == readFile("source"));

    const FailingDisk disk(1, FailingDisk::Kind::ForGood);
    EXPECT_FALSE(source.seek(0) && source.copy(&target, 8192));
}

TEST_F(FileTest, RefusesASecondWriterBeforeItTruncates) {
    File writer;
    File other;
    ASSERT_TRUE(writer.open("data", File::RandomWriteNew) && writer.write('x') && writer.flush());
    // This is another path to the same file, so comparing names would not be enough. The content
    // must survive although the mode would truncate it.
    EXPECT_FALSE(other.open("./data", File::SequentialWriteNew));
    EXPECT_EQ(readFile("data"), "x");
    EXPECT_TRUE(other.open("data", File::RandomRead));
    EXPECT_TRUE(writer.close() && writer.open("data", File::RandomWrite));
}

TEST_F(FileTest, TheLockEndsWhenTheProcessThatTookItCloses) {
    File writer;
    ASSERT_TRUE(writer.open("data", File::RandomWriteNew));
    const pid_t child = fork();
    if (child == 0) {
        writer.close();
        // Leaves without running destructors, which would remove the directory that the parent
        // still uses.
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(File().open("data", File::RandomWrite));

    // This child keeps its inherited copy of the open file, and the parent's close has to end the
    // lock in spite of it.
    const pid_t lingering = fork();
    if (lingering == 0) {
        pause();
    }
    // After a failed fork the kill below would go to pid -1, which means every process it may
    // signal.
    ASSERT_GT(lingering, 0);
    EXPECT_TRUE(writer.close() && writer.open("data", File::RandomWrite));
    kill(lingering, SIGKILL);
    waitpid(lingering, nullptr, 0);
}

TEST_F(FileTest, CopyAndRemoveKeepToTheFileThatWasOpened) {
    std::filesystem::create_directory("elsewhere");
    std::array<File, 3> files;
    for (unsigned i = 0; i < files.size(); ++i) {
        writeFile(std::to_string(i), "old");
        writeFile("elsewhere/" + std::to_string(i), "new");
        ASSERT_TRUE(files[i].open(QString::number(i), File::RandomRead));
    }
    auto& [stillOpen, closed, replaced] = files;
    closed.close();
    std::filesystem::rename("elsewhere/2", "2");
    // From here on the relative names 0 and 1 lead to the new files, while the opened ones lie in
    // the parent directory.
    std::filesystem::current_path("elsewhere");

    File copy = replaced;
    // The third file has lost its name to a new one, so remove must refuse, yet the copy still
    // reads the old content.
    EXPECT_TRUE(stillOpen.remove() && closed.remove() && !replaced.remove());
    EXPECT_EQ(copy.readString8(9), "old");
    EXPECT_EQ(readFile("0") + readFile("1") + readFile("../0") + readFile("../1") + readFile("../2"), "newnewnew");
    EXPECT_FALSE(std::filesystem::exists("../0"));
}

TEST_F(FileTest, RefusesWhatIsNoFileOrNoMode) {
    writeFile("data", "");
    File file;
    EXPECT_FALSE(file.open(".", File::SequentialRead));
    EXPECT_FALSE(file.open("missing", File::RandomRead));
    // The explicit 9 keeps the zero byte in the name; cut off there, it would name a file that
    // exists.
    EXPECT_FALSE(file.open(fromLatin1(asBytes({"data\0more", 9})), File::RandomRead));
    EXPECT_FALSE(file.open("data", static_cast<File::OpenMode>(6)));
    EXPECT_EQ(file.getName(), "data");
    EXPECT_TRUE(!file && !file.close() && !file.seek(0) && !file.get<int>() && !file.write(1));
    EXPECT_EQ(file.getLength(), File::errorPosition);
    EXPECT_TRUE(file.remove());
    EXPECT_EQ(file.getLength("data"), File::errorPosition);
}

TEST_F(FileTest, OnlyAReaderCanBeCopied) {
    writeFile("data", "abc");
    File file;
    ASSERT_TRUE(file.open("data", File::RandomRead) && file.seek(1));
    File copy = file;
    EXPECT_EQ(*copy.get<char>(), 'b');
    EXPECT_EQ(file.getPos(), 1U);
    ASSERT_TRUE(file.open("data", File::RandomWrite));
    EXPECT_THROW(copy = file, File::Cant_Copy);
}

TEST_F(FileTest, StringRecordsAreReadUpToALimitOrNotAtAll) {
    File file;
    ASSERT_TRUE(file.open("data", File::RandomWriteNew));
    EXPECT_FALSE(file.writeString(""));
    EXPECT_TRUE(file.writeString("abc") && file.write(std::uint32_t{2}) && file.write(u'd') && file.flush());
    // A record is its length in four bytes, then two bytes for each character. The empty string is
    // written too, in spite of the false result, and the last record claims two characters but has
    // one.
    EXPECT_EQ(readFile("data"), std::string("\0\0\0\0\3\0\0\0a\0b\0c\0\2\0\0\0d\0", 20));

    file.seek(0);
    EXPECT_EQ(file.readString(false, 100), "");
    // The limit counts bytes, so 4 gives two characters. The next call, with true, goes on within
    // the same record.
    EXPECT_EQ(file.readString(false, 4), "ab");
    EXPECT_EQ(file.readString(true, 2), "c");
    EXPECT_EQ(file.readString(false, 100), "");
    // The record that is cut short gives nothing, and the position is back at its start: 4 + 4 + 6
    // = 14.
    EXPECT_EQ(file.getPos(), 14U);
}

}  // namespace
}  // namespace Ombix
