// No file handed to a batch goes untold: faults put in on purpose (a flush
// that fails, a thread that cannot start, a thread that raises, a listener
// that raises, a batch dropped with a group in flight) still end every file
// as saved or failed with a reason, and its bytes say which.

#include "files/BatchCalls.h"
#include "files/Flushes.h"
#include "files/OutputBatch.h"
#include "files/PinnedFile.h"
#include "files/PlatformErrors.h"
#include "files/SaveBatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace sveltra::test {
namespace {

const std::vector<std::string> kNames{"a.htm", "b.htm", "c.htm"};

std::string Outcome(const std::string& what, const std::string& name, std::exception_ptr error = nullptr)
{
    if (!error) return what + " " + name;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return what + " " + name + ": " + e.what();
    }
}

std::string LastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A flush that fails with `error` as the system would: of a folder, or of
// every file of a group.
struct FailingWith {
    int error;
    os::IoStatus operator()(os::HandleRef) const { return os::StatusOfFlushCode(error); }
    std::vector<os::IoStatus> operator()(std::span<const os::HandleRef> files) const
    {
        return std::vector<os::IoStatus>(files.size(), os::StatusOfFlushCode(error));
    }
};
// A flush that raises, as an allocation failing in it would.
struct Raising {
    os::IoStatus operator()(os::HandleRef) const { throw std::bad_alloc(); }
    std::vector<os::IoStatus> operator()(std::span<const os::HandleRef>) const { throw std::bad_alloc(); }
};

// Hears a SaveBatch; raises once, at the file named `raiseAt`, after noting it.
class SaveRecorder : public SaveBatch::Listener {
public:
    std::vector<std::string> events;
    std::string raiseAt;

    void Committed(const PinnedFile& file, std::size_t) override { Note(Outcome("saved", LastName(file.Path()))); }
    void Failed(const PinnedFile& file, std::exception_ptr error) override
    {
        Note(Outcome("failed", LastName(file.Path()), error));
    }

private:
    void Note(std::string event)
    {
        events.push_back(event);
        if (!raiseAt.empty() && event.find(" " + raiseAt) != std::string::npos) {
            raiseAt.clear();
            throw std::runtime_error("listener gave up");
        }
    }
};

class BatchReports : public TempDirTest {
protected:
    std::string CaseFolder(const std::string& name)
    {
        const std::string dir = PathOf(name);
        EXPECT_EQ(::mkdir(dir.c_str(), 0755), 0) << dir;
        for (const std::string& file : kNames) WriteFileBytes(dir + "/" + file, "old " + file);
        return dir;
    }
    // "new" or "old" for each file of kNames.
    static std::vector<std::string> Contents(const std::string& dir)
    {
        std::vector<std::string> found;
        for (const std::string& file : kNames) found.push_back(ReadFileBytes(dir + "/" + file).substr(0, 3));
        return found;
    }
};

TEST_F(BatchReports, SaveBatchTellsEveryFileWhateverFails)
{
    const FailingWith eio{EIO};
    const FailingWith unsupported{EINVAL};
    const Raising outOfMemory;
    const auto noThread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    using Stop = SaveBatch::OnFailure;
    const std::string kWrite = ": Stream write error";
    const struct Case {
        const char* name;
        Stop onFailure;
        std::function<void(BatchCalls&)> fault;
        std::vector<std::string> events; // outcome per file, in order
        std::vector<std::string> contents;
    } cases[] = {
        {"group flush fails", Stop::GoOn, [&](BatchCalls& c) { c.flushFiles = eio; },
         {"failed a.htm" + kWrite, "failed b.htm" + kWrite, "failed c.htm" + kWrite}, {"old", "old", "old"}},
        {"group flush not supported", Stop::GoOn, [&](BatchCalls& c) { c.flushFiles = unsupported; },
         {"saved a.htm", "saved b.htm", "saved c.htm"}, {"new", "new", "new"}},
        // The names are given, but a crash could take them back.
        {"folder flush fails", Stop::GoOn, [&](BatchCalls& c) { c.flushFolder = eio; },
         {"failed a.htm" + kWrite, "failed b.htm" + kWrite, "failed c.htm" + kWrite}, {"new", "new", "new"}},
        {"folder flush fails, stop", Stop::Stop, [&](BatchCalls& c) { c.flushFolder = eio; },
         {"failed a.htm" + kWrite, "failed b.htm" + kWrite, "failed c.htm" + kWrite}, {"new", "new", "new"}},
        {"folder flush not supported", Stop::GoOn, [&](BatchCalls& c) { c.flushFolder = FailingWith{ENOTSUP}; },
         {"saved a.htm", "saved b.htm", "saved c.htm"}, {"new", "new", "new"}},
        {"thread cannot start", Stop::GoOn, [&](BatchCalls& c) { c.startThread = noThread; },
         {"failed a.htm: Resource temporarily unavailable", "failed b.htm: Resource temporarily unavailable",
          "failed c.htm: Resource temporarily unavailable"},
         {"old", "old", "old"}},
        {"thread cannot start, stop", Stop::Stop, [&](BatchCalls& c) { c.startThread = noThread; },
         {"failed a.htm: Resource temporarily unavailable"}, {"old", "old", "old"}},
        {"putter raises before the names", Stop::GoOn, [&](BatchCalls& c) { c.flushFiles = outOfMemory; },
         {"failed a.htm: std::bad_alloc", "failed b.htm: std::bad_alloc", "failed c.htm: std::bad_alloc"},
         {"old", "old", "old"}},
        {"putter raises after the names", Stop::GoOn, [&](BatchCalls& c) { c.flushFolder = outOfMemory; },
         {"failed a.htm: std::bad_alloc", "failed b.htm: std::bad_alloc", "failed c.htm: std::bad_alloc"},
         {"new", "new", "new"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = CaseFolder(std::to_string(++n));
        BatchCalls calls;
        c.fault(calls);
        SaveRecorder recorder;
        bool finished = false;
        {
            SaveBatch batch(recorder, c.onFailure, {}, calls);
            for (const std::string& name : kNames) {
                PinnedFile file = PinnedFile::OpenNamed(dir + "/" + name);
                EXPECT_TRUE(batch.Save(std::move(file), "new " + name));
            }
            finished = batch.Finish();
        }
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(finished, c.onFailure == Stop::GoOn || c.events.back().starts_with("saved"));
        EXPECT_EQ(Contents(dir), c.contents);
        EXPECT_EQ(FolderEntries(dir), kNames); // no temporary file left
    }
}

// A listener that raises while a group is told of, and a batch dropped
// while its group is being put in place: the rest are still told, in order.
TEST_F(BatchReports, SaveBatchTellsTheRestAfterTheListenerRaisesOrTheBatchGoes)
{
    const struct Case {
        const char* name;
        std::string raiseAt;
        bool finish; // else the batch is dropped after handing the group over
    } cases[] = {
        {"listener raises at the first of a group, with a group pending", "a.htm", true},
        {"batch dropped with a group in flight", "", false},
        {"batch dropped with a group in flight, the listener raising", "a.htm", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = CaseFolder(std::to_string(++n));
        SaveRecorder recorder;
        recorder.raiseAt = c.raiseAt;
        int raised = 0;
        {
            // Two files a group: a.htm and b.htm are in flight while c.htm waits.
            SaveBatch batch(recorder, SaveBatch::OnFailure::GoOn, {.files = 2});
            try {
                for (const std::string& name : kNames) batch.Save(PinnedFile::OpenNamed(dir + "/" + name), "new " + name);
                if (c.finish) batch.Finish();
            } catch (const std::runtime_error&) {
                ++raised;
                if (c.finish) {
                    EXPECT_TRUE(batch.Finish());
                }
            }
        }
        EXPECT_EQ(raised, c.finish && !c.raiseAt.empty() ? 1 : 0); // a destructor raises nothing
        if (c.finish) {
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"saved a.htm", "saved b.htm", "saved c.htm"}));
            EXPECT_EQ(Contents(dir), (std::vector<std::string>{"new", "new", "new"}));
        } else {
            // The group handed over is told of; c.htm was never handed over.
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"saved a.htm", "saved b.htm"}));
            EXPECT_EQ(Contents(dir), (std::vector<std::string>{"new", "new", "old"}));
        }
        EXPECT_EQ(FolderEntries(dir), kNames);
    }
}

class OutputRecorder : public OutputBatch::Listener {
public:
    std::vector<std::string> events;
    void Written(const std::string& path, std::uint64_t) override { events.push_back(Outcome("written", LastName(path))); }
    void Failed(const std::string& path, std::exception_ptr error) override
    {
        events.push_back(Outcome("failed", LastName(path), error));
    }
};

TEST_F(BatchReports, OutputBatchFailsFilesWhoseFlushFailed)
{
    const std::string kWrite = ": Stream write error";
    const std::vector<std::string> allFailed{"failed a.htm" + kWrite, "failed b.htm" + kWrite, "failed c.htm" + kWrite};
    const std::vector<std::string> allWritten{"written a.htm", "written b.htm", "written c.htm"};
    os::NativeHandle made = os::kNoHandle; // the folder made for the group
    const struct Case {
        const char* name;
        std::function<void(BatchCalls&)> fault;
        bool madeFolder; // the output folder was made for this group
        std::vector<std::string> events;
        bool named;      // the output names exist
    } cases[] = {
        {"file flush fails", [](BatchCalls& c) { c.flushFiles = FailingWith{EIO}; }, false, allFailed, false},
        {"file flush not supported", [](BatchCalls& c) { c.flushFiles = FailingWith{EINVAL}; }, false, allWritten,
         true},
        {"folder flush fails", [](BatchCalls& c) { c.flushFolder = FailingWith{ENOSPC}; }, false, allFailed, true},
        // Its parent holds the entry that leads to the files.
        {"made folder's flush fails",
         [&](BatchCalls& c) {
             c.flushFolder = [&made](os::HandleRef folder) {
                 return folder.native() == made ? os::StatusOfFlushCode(EIO) : os::IoStatus{};
             };
         },
         true, allFailed, true},
        {"folder flush not supported", [](BatchCalls& c) { c.flushFolder = FailingWith{EROFS}; }, true, allWritten,
         true},
        {"allocation fails in the flush", [](BatchCalls& c) { c.flushFolder = Raising{}; },
         false,
         {"failed a.htm: std::bad_alloc", "failed b.htm: std::bad_alloc", "failed c.htm: std::bad_alloc"}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = PathOf("out" + std::to_string(++n));
        ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
        BatchCalls calls;
        c.fault(calls);
        OutputRecorder recorder;
        {
            OutputBatch batch(recorder, {}, calls);
            const FolderRef folder = OpenFolderAt(out);
            if (c.madeFolder) {
                FolderRef madeFolder = OpenFolderAt(Dir());
                made = madeFolder->handle.native();
                batch.FlushWithGroup(std::move(madeFolder));
            }
            for (const std::string& name : kNames) batch.Write(folder, name, out + "/" + name, "new " + name, 0644, {});
            batch.Commit();
        }
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(FolderEntries(out), c.named ? kNames : std::vector<std::string>{});
    }
}

// Only the answers of a file system that cannot flush at all are passed over.
TEST(Flushes, OnlyNotSupportedAnswersArePassedOver)
{
    for (const int error : {EINVAL, EROFS, ENOTSUP, EOPNOTSUPP, ENOSYS})
        EXPECT_NO_THROW(CheckFlush(os::StatusOfFlushCode(error))) << error;
    for (const int error : {EIO, ENOSPC, EDQUOT, EBADF, EINTR})
        EXPECT_THROW_MSG(CheckFlush(os::StatusOfFlushCode(error)), EWriteError, "Stream write error");
    EXPECT_NO_THROW(CheckFlush(os::IoStatus{})); // success
}

} // namespace
} // namespace sveltra::test
