// The save on real files: it writes only to the file that was loaded, keeps
// what makes the file that file, and a batch that fails part-way leaves every
// file old or new as its failure rule says.

#include "files/FileAccess.h"
#include "optimizer/OptimizeBatch.h"
#include "files/PinnedFile.h"
#include "files/PlatformErrors.h"
#include "files/Replacement.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sveltra::test {
namespace {

// kOld has LF line ends, blank runs and a comment, and kNew differs from it, so reading a file
// tells which of the two it holds.
const std::string kOld = "<html>\n  <body>  <!-- old -->\n</body>\n</html>\n";
const std::string kNew = "<html><body></body></html>\r\n";
// This is the content of a bystander file, secret.htm, which no save may write to, even after
// page.htm's name has been made a link to it.
const std::string kSecret = "secret: not to be written\n";

// lstat describes a symbolic link itself rather than its target. When the call fails, the test is
// marked failed but a zeroed struct is still returned.
struct stat Lstat(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// Names of the save's own files (temporary or safety copies) in `dir`.
std::vector<std::string> Leftovers(const std::string& dir)
{
    // A save's file is recognised by a name that starts with '.' and contains ".sveltra-", such as
    // ".a.htm.sveltra-tmp-…".
    std::vector<std::string> found;
    for (const std::string& name : FolderEntries(dir))
        if (name.starts_with('.') && name.find(".sveltra-") != std::string::npos) found.push_back(name);
    return found;
}

std::string CommandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If the command cannot be started, the result is empty and no failure is recorded; a nonzero
    // exit status is reported only after all output is read.
    if (pipe == nullptr) return output;
    std::array<char, 4096> buffer{};
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), got);
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return output;
}

std::optional<std::string> Xattr(const std::string& path, const char* name)
{
    char value[256];
    // getxattr follows links. A missing attribute, or a value larger than 256 bytes, makes it
    // fail, and that gives nullopt.
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0) return std::nullopt;
    return std::string(value, static_cast<std::size_t>(size));
}

// Hears a batch's outcome as one line per file.
class Recorder : public BatchObserver {
public:
    // One entry for each callback, in the order the batch called them.
    std::vector<std::string> events;

    // The two sizes a save reports are ignored, so only which files were saved is compared.
    void Saved(const std::string& path, std::uint64_t, std::uint64_t) override { events.push_back("saved " + path); }
    void PassedOver(const std::string& path) override { events.push_back("passed over " + path); }
    void Vanished(const std::string& path) override { events.push_back("vanished " + path); }
    void Failed(const std::string& path, std::exception_ptr error) override
    {
        // The error is rethrown so its message can be recorded as "failed <path>: <what>". An
        // exception not derived from std::exception is not caught here.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            events.push_back("failed " + path + ": " + e.what());
        }
    }
};

// The two ways a file's new bytes are saved: alone, and in a batch over its folder.
struct Saver {
    const char* name;
    std::function<void(const std::string& dir, const std::string& file, const std::string& bytes)> save;
};
// The metadata and hard-link tests run once per saver, so the single-file path and the batch path
// must meet the same rules.
const Saver kSavers[] = {
    {"one file", [](const std::string& dir, const std::string& file,
                    const std::string& bytes) { ReplaceFileContent(dir + "/" + file, bytes); }},
    {"batch",
     [](const std::string& dir, const std::string& file, const std::string& bytes) {
         Recorder recorder;
         // The optimizer ignores the bytes it is given and returns the wanted content, and
         // failures stop the batch.
         BatchOptimizer batch([&](std::string_view) { return bytes; }, recorder, BatchOptimizer::OnFailure::Stop);
         batch.OptimizeListed(dir, file);
         batch.Finish();
         // Finish must run before the events are checked; exactly one "saved" event is allowed.
         EXPECT_EQ(recorder.events, std::vector<std::string>{"saved " + dir + "/" + file});
     }},
};

class SaveGuarantees : public TempDirTest {
protected:
    // A fresh folder for one case of a table.
    std::string CaseFolder(const std::string& name)
    {
        // mkdir fails if the folder already exists, so each test numbers its cases to keep the
        // names unique. FolderEntries and Leftovers then see only that case's files.
        const std::string dir = PathOf(name);
        EXPECT_EQ(::mkdir(dir.c_str(), 0755), 0) << dir;
        return dir;
    }
};

TEST_F(SaveGuarantees, NameThatNoLongerHoldsTheLoadedFileGetsNothing)
{
    // What another program does to the name between load and save; `after`
    // is what the name then holds, read through any link.
    struct Change {
        const char* what;
        std::function<void(const std::string& dir)> apply;
        std::optional<std::string> after;
        // Only the append writes into the loaded file itself. Every other change puts something
        // else under the name, so a second name still shows kOld.
        bool inodeChanged = false; // a second name sees the change too
    };
    const Change changes[] = {
        {"appended",
         [](const std::string& dir) {
             const int fd = ::open((dir + "/page.htm").c_str(), O_WRONLY | O_APPEND);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::write(fd, "<p>added</p>\n", 13), 13);
             ::close(fd);
         },
         kOld + "<p>added</p>\n", true},
        {"swapped for a link to another file",
         [](const std::string& dir) {
             ASSERT_EQ(::symlink("secret.htm", (dir + "/swap").c_str()), 0);
             ASSERT_EQ(::rename((dir + "/swap").c_str(), (dir + "/page.htm").c_str()), 0);
         },
         kSecret},
        {"replaced by another file",
         [](const std::string& dir) {
             WriteFileBytes(dir + "/swap", "theirs");
             ASSERT_EQ(::rename((dir + "/swap").c_str(), (dir + "/page.htm").c_str()), 0);
         },
         "theirs"},
        {"swapped for a FIFO",
         [](const std::string& dir) {
             ASSERT_EQ(::mkfifo((dir + "/swap").c_str(), 0644), 0);
             ASSERT_EQ(::rename((dir + "/swap").c_str(), (dir + "/page.htm").c_str()), 0);
         },
         std::nullopt},
        {"removed", [](const std::string& dir) { ASSERT_EQ(::unlink((dir + "/page.htm").c_str()), 0); },
         std::nullopt},
    };
    int n = 0;
    for (const Change& change : changes) {
        // A second name makes the save rewrite the file in place instead of replacing it.
        for (const bool secondName : {false, true}) {
            SCOPED_TRACE(std::string(change.what) + (secondName ? ", two names" : ", one name"));
            // Each combination of change and name count gets its own folder, numbered by n.
            const std::string dir = CaseFolder(std::to_string(++n));
            const std::string path = dir + "/page.htm";
            WriteFileBytes(path, kOld);
            WriteFileBytes(dir + "/secret.htm", kSecret);
            if (secondName) {
                ASSERT_EQ(::link(path.c_str(), (dir + "/second.htm").c_str()), 0);
            }

            // The file is opened and read before the change, so the save has a loaded state to
            // compare against what the name holds now.
            PinnedFile file = PinnedFile::OpenNamed(path);
            ASSERT_EQ(file.Read(), kOld);
            change.apply(dir);
            // A FIFO opened for writing without a reader would block for ever.
            ::alarm(20);
            // Every change must make the save refuse with EFChangedError and this exact message.
            // The alarm ends the process, instead of letting it hang, if opening the FIFO blocks.
            EXPECT_THROW_MSG(SaveFile(file, kNew), EFChangedError, "Cannot save changed file " + path);
            ::alarm(0);

            EXPECT_EQ(ReadFileBytes(dir + "/secret.htm"), kSecret);
            // There is no expected content for the FIFO, since reading it would wait for a writer,
            // or for the removed name, which has nothing to read.
            if (change.after) {
                EXPECT_EQ(ReadFileBytes(path), *change.after);
            }
            if (secondName) {
                // second.htm names the loaded file. It shows the appended bytes only when the file
                // itself was written to, and otherwise still holds kOld, which shows that no
                // in-place rewrite ran.
                EXPECT_EQ(ReadFileBytes(dir + "/second.htm"), change.inodeChanged ? *change.after : kOld);
            }
            EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
        }
    }
}

TEST_F(SaveGuarantees, AclExtendedAttributesAndModeAreKept)
{
    int n = 0;
    for (const Saver& saver : kSavers) {
        SCOPED_TRACE(saver.name);
        const std::string dir = CaseFolder(std::to_string(++n));
        const std::string path = dir + "/page.htm";
        WriteFileBytes(path, kOld);
        // Mode 0640 gives the group read access only. Adding the named-user entry below makes
        // setfacl recompute the ACL mask, so the mode and the group:: entry are both compared
        // after the save.
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        // Each skip ends the whole test when the file system lacks user attributes or ACLs.
        if (::setxattr(path.c_str(), "user.test", "kept", 4, 0) != 0)
            GTEST_SKIP() << "no user extended attributes on this file system";
        if (std::system(("setfacl -m u:nobody:rw '" + path + "'").c_str()) != 0)
            GTEST_SKIP() << "no ACLs on this file system";
        // With -c the header lines are left out, so the whole output before and after the save can
        // be compared as one string.
        const std::string acl = CommandOutput("getfacl -cp '" + path + "'");
        ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
        ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;
        const mode_t mode = Lstat(path).st_mode;

        saver.save(dir, "page.htm", kNew);

        EXPECT_EQ(ReadFileBytes(path), kNew);
        EXPECT_EQ(CommandOutput("getfacl -cp '" + path + "'"), acl) << "the group must not gain write permission";
        EXPECT_EQ(Xattr(path, "user.test"), std::optional<std::string>("kept"));
        EXPECT_EQ(Lstat(path).st_mode, mode);
        // After either saver, page.htm is the folder's only entry.
        EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"page.htm"});
    }
}

// What a change of metadata leaves on a file, as the tools show it.
struct Metadata {
    mode_t mode;
    uid_t owner;
    gid_t group;
    std::string acl;
    std::optional<std::string> attribute;
    // The defaulted comparison is available, but the test below compares field by field, so a
    // failure names the field that differs.
    bool operator==(const Metadata&) const = default;
};

Metadata MetadataOf(const std::string& path)
{
    const struct stat info = Lstat(path);
    // Reads only "user.late", which stays nullopt unless the setfattr change has set it.
    return {info.st_mode, info.st_uid, info.st_gid, CommandOutput("getfacl -cp '" + path + "'"),
            Xattr(path, "user.late")};
}

// Metadata changed while a run holds the file (after it was loaded, or once
// the new content is written, just before the rename) is what the saved
// file has: never the metadata as it was at load.
TEST_F(SaveGuarantees, MetadataChangedDuringARunIsTheMetadataSaved)
{
    // Giving the file to another user needs root. Without it, the whole test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    // Each change returns false when the system does not offer it. The GTEST_SKIP that follows
    // then ends the test, including every remaining combination.
    const struct {
        const char* what;
        std::function<bool(const std::string& path)> change;
    } changes[] = {
        {"chmod 600", [](const std::string& path) { return ::chmod(path.c_str(), 0600) == 0; }},
        {"chown nobody:nogroup", [](const std::string& path) { return ::chown(path.c_str(), 65534, 65534) == 0; }},
        {"setfattr", [](const std::string& path) { return ::setxattr(path.c_str(), "user.late", "new", 3, 0) == 0; }},
        {"setfacl", [](const std::string& path) {
             return std::system(("setfacl -m u:nobody:r '" + path + "'").c_str()) == 0;
         }},
    };
    // With AfterLoad, the change lands before the replacement is prepared. With AfterWrite, it
    // lands after the new content is written but before the commit.
    enum class Moment { AfterLoad, AfterWrite };
    int n = 0;
    for (const auto& change : changes) {
        for (const Moment moment : {Moment::AfterLoad, Moment::AfterWrite}) {
            for (const bool hardLinked : {false, true}) {
                SCOPED_TRACE(std::string(change.what) +
                             (moment == Moment::AfterLoad ? ", after load" : ", after write") +
                             (hardLinked ? ", hard-linked" : ""));
                const std::string dir = CaseFolder(std::to_string(++n));
                const std::string path = dir + "/page.htm";
                WriteFileBytes(path, kOld);
                ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
                if (hardLinked) {
                    ASSERT_EQ(::link(path.c_str(), (dir + "/second.htm").c_str()), 0);
                }

                PinnedFile file = PinnedFile::OpenNamed(path);
                if (moment == Moment::AfterLoad && !change.change(path)) GTEST_SKIP() << "not offered here";
                PreparedReplacement replacement(file, kNew);
                // The replacement is rewritten in place exactly when the file has a second name.
                ASSERT_EQ(replacement.InPlace(), hardLinked);
                if (moment == Moment::AfterWrite && !change.change(path)) GTEST_SKIP() << "not offered here";
                // The metadata as it is just before the commit is what the saved file must carry.
                const Metadata changed = MetadataOf(path);
                // The commit is driven step by step, along the branch that InPlace reports, so the
                // change can land between preparing and committing.
                if (replacement.InPlace()) {
                    RewriteInPlace(file, kNew);
                } else {
                    ASSERT_TRUE(os::Flush(replacement.TempHandle()).ok());
                    replacement.PutInPlace(file);
                }

                EXPECT_EQ(ReadFileBytes(path), kNew);
                const Metadata saved = MetadataOf(path);
                EXPECT_EQ(saved.mode, changed.mode);
                EXPECT_EQ(saved.owner, changed.owner);
                EXPECT_EQ(saved.group, changed.group);
                EXPECT_EQ(saved.acl, changed.acl);
                EXPECT_EQ(saved.attribute, changed.attribute);
                EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
            }
        }
    }
}

TEST_F(SaveGuarantees, EveryNameOfAHardLinkedFileSeesTheNewBytes)
{
    int n = 0;
    for (const Saver& saver : kSavers) {
        SCOPED_TRACE(saver.name);
        const std::string dir = CaseFolder(std::to_string(++n));
        WriteFileBytes(dir + "/page.htm", kOld);
        ASSERT_EQ(::link((dir + "/page.htm").c_str(), (dir + "/other name.htm").c_str()), 0);
        // The inode number is taken before saving, for comparison afterwards.
        const ino_t inode = Lstat(dir + "/page.htm").st_ino;

        saver.save(dir, "page.htm", kNew);

        EXPECT_EQ(ReadFileBytes(dir + "/page.htm"), kNew);
        EXPECT_EQ(ReadFileBytes(dir + "/other name.htm"), kNew);
        EXPECT_EQ(Lstat(dir + "/page.htm").st_ino, inode);
        // Keeping the same inode and a link count of 2 shows that both savers wrote into the
        // existing file rather than putting a new file under one name.
        EXPECT_EQ(Lstat(dir + "/page.htm").st_nlink, 2u);
        EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"other name.htm", "page.htm"}));
    }
}

TEST_F(SaveGuarantees, BatchFailingPartWayStopsOrGoesOn)
{
    // c.htm has no write bit, which makes it read-only even for root.
    const std::vector<std::string> names{"a.htm", "b.htm", "c.htm", "d.htm", "e.htm"};
    // Under Stop, nothing after c.htm's failure is saved. Under GoOn, d.htm and e.htm are still
    // saved.
    const struct {
        BatchOptimizer::OnFailure onFailure;
        std::vector<std::string> savedAfterFailure;
    } cases[] = {
        {BatchOptimizer::OnFailure::Stop, {}},
        {BatchOptimizer::OnFailure::GoOn, {"d.htm", "e.htm"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dir = CaseFolder(std::to_string(++n));
        SCOPED_TRACE(dir);
        // Each file holds "old <name>". The optimizer below replaces the first 4 bytes, so "old
        // a.htm" becomes "new a.htm".
        for (const std::string& name : names) WriteFileBytes(dir + "/" + name, "old " + name);
        // Mode 0444 leaves c.htm without a write bit, which makes it the one file in the batch
        // that fails.
        ASSERT_EQ(::chmod((dir + "/c.htm").c_str(), 0444), 0);

        Recorder recorder;
        {
            BatchOptimizer batch([](std::string_view bytes) { return "new " + std::string(bytes.substr(4)); },
                                 recorder, c.onFailure);
            // The files are listed a to e, so the events must come in that order, with c.htm's
            // failure third.
            for (const std::string& name : names) batch.OptimizeListed(dir, name);
            batch.Finish();
        }

        std::vector<std::string> expected{"saved " + dir + "/a.htm", "saved " + dir + "/b.htm",
                                          "failed " + dir + "/c.htm: Cannot create file " + dir + "/c.htm"};
        for (const std::string& name : c.savedAfterFailure) expected.push_back("saved " + dir + "/" + name);
        EXPECT_EQ(recorder.events, expected);
        for (const std::string& name : names) {
            // A file counts as saved if its name sorts before "c.htm" (that is, a.htm and b.htm)
            // or if the case lists it as saved after the failure.
            const bool saved = name < "c.htm" || std::count(c.savedAfterFailure.begin(), c.savedAfterFailure.end(),
                                                            name) == 1;
            EXPECT_EQ(ReadFileBytes(dir + "/" + name), (saved ? "new " : "old ") + name);
        }
        // Exactly the five original names remain, whether the batch stopped or went on.
        EXPECT_EQ(FolderEntries(dir), names);
    }
}

TEST_F(SaveGuarantees, FailureAtCommitStopsAFileRewrittenInPlaceAfterIt)
{
    // a.htm waits in the batch while b.htm, which has a second name, is
    // rewritten in place; a.htm changes meanwhile, so its commit fails.
    const struct {
        BatchOptimizer::OnFailure onFailure;
        bool bSaved;
    } cases[] = {{BatchOptimizer::OnFailure::Stop, false}, {BatchOptimizer::OnFailure::GoOn, true}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string dir = CaseFolder(std::to_string(++n));
        SCOPED_TRACE(dir);
        WriteFileBytes(dir + "/a.htm", "old a");
        WriteFileBytes(dir + "/b.htm", "old b");
        ASSERT_EQ(::link((dir + "/b.htm").c_str(), (dir + "/b second.htm").c_str()), 0);

        Recorder recorder;
        {
            // When the optimizer is given b.htm's bytes, it appends to a.htm, which has already
            // been loaded. That makes a.htm's later commit fail. "old b" becomes "new b".
            const auto optimize = [&](std::string_view bytes) {
                if (bytes == "old b") {
                    const int fd = ::open((dir + "/a.htm").c_str(), O_WRONLY | O_APPEND);
                    EXPECT_EQ(::write(fd, " changed", 8), 8);
                    ::close(fd);
                }
                return "new" + std::string(bytes.substr(3));
            };
            BatchOptimizer batch(optimize, recorder, c.onFailure);
            batch.OptimizeListed(dir, "a.htm");
            batch.OptimizeListed(dir, "b.htm");
            batch.Finish();
        }

        // a.htm's failure comes first. Under Stop, b.htm's in-place rewrite does not happen; under
        // GoOn, b.htm is saved after it.
        std::vector<std::string> expected{"failed " + dir + "/a.htm: Cannot save changed file " + dir + "/a.htm"};
        if (c.bSaved) expected.push_back("saved " + dir + "/b.htm");
        EXPECT_EQ(recorder.events, expected);
        // a.htm keeps the appended bytes and is not touched by the failed save.
        EXPECT_EQ(ReadFileBytes(dir + "/a.htm"), "old a changed");
        EXPECT_EQ(ReadFileBytes(dir + "/b.htm"), c.bSaved ? "new b" : "old b");
        // Both names of b.htm always agree, since they name one file.
        EXPECT_EQ(ReadFileBytes(dir + "/b second.htm"), c.bSaved ? "new b" : "old b");
        EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"a.htm", "b second.htm", "b.htm"}));
    }
}

// A listed entry's folder part is opened beneath the listed folder: an entry
// through a link, or above the folder, is never opened, nothing is written
// there, and no clean-up runs there.
TEST_F(SaveGuarantees, ListedEntryThroughALinkOrAboveTheFolderIsNeverReached)
{
    const std::string site = CaseFolder("site");
    const std::string secret = CaseFolder("secret");
    CaseFolder("site/sub");
    WriteFileBytes(site + "/sub/a.htm", "old");
    WriteFileBytes(secret + "/a.htm", "old");
    // The stale temporary name of a process that is gone, as a killed run leaves it.
    const std::string stale = secret + "/.a.htm.sveltra-tmp-999999999-abcdef";
    WriteFileBytes(stale, "stale");
    // site/inc leads to the secret folder beside site, and site/sub/up leads back to site.
    ASSERT_EQ(::symlink("../secret", (site + "/inc").c_str()), 0);
    ASSERT_EQ(::symlink("..", (site + "/sub/up").c_str()), 0);

    const struct {
        std::string entry;
        std::string event;
    } cases[] = {
        {"inc/a.htm", "failed " + site + "/inc/a.htm: Cannot open file " + site + "/inc/a.htm"},
        {"sub/up/secret/a.htm",
         "failed " + site + "/sub/up/secret/a.htm: Cannot open file " + site + "/sub/up/secret/a.htm"},
        {"../secret/a.htm", "failed " + site + "/../secret/a.htm: Cannot open file " + site + "/../secret/a.htm"},
        {"sub/a.htm", "saved " + site + "/sub/a.htm"},
    };
    // Each entry gets a fresh batch that goes on after failures, and each batch must report
    // exactly one event.
    for (const auto& c : cases) {
        Recorder recorder;
        BatchOptimizer batch([](std::string_view) { return std::string("new"); }, recorder,
                             BatchOptimizer::OnFailure::GoOn);
        batch.OptimizeListed(site, c.entry);
        batch.Finish();
        EXPECT_EQ(recorder.events, std::vector<std::string>{c.event}) << c.entry;
    }
    // Only sub/a.htm, reached without links, is rewritten. The secret file and the stale temporary
    // keep their bytes.
    EXPECT_EQ(ReadFileBytes(site + "/sub/a.htm"), "new");
    EXPECT_EQ(ReadFileBytes(secret + "/a.htm"), "old");
    EXPECT_EQ(ReadFileBytes(stale), "stale");
}

// A file whose size reads as 0 (as under /proc) is read to its end.
TEST_F(SaveGuarantees, FileIsReadToItsEndWhateverItsSizeSays)
{
    const std::string proc = "/proc/self/status";
    struct stat info {};
    // The test runs only where /proc/self/status exists and stat reports its size as 0.
    if (::stat(proc.c_str(), &info) != 0 || info.st_size != 0) GTEST_SKIP() << "no /proc here";
    const std::string bytes = ReadWholeFile(proc);
    EXPECT_NE(bytes.find("Name:"), std::string::npos);
    // A final newline shows the read went on to the real end of the file instead of stopping at
    // the reported size of 0.
    EXPECT_EQ(bytes.back(), '\n');
}

// Every byte of a large file lands in its place, and a file that shrank after
// it was opened is a read error, not a short text.
TEST_F(SaveGuarantees, LargeFileIsReadWholeOrNotAtAll)
{
    // The size is 21 MiB plus 77 bytes. Adding i/4093 shifts the letter pattern every 4093 bytes,
    // so a block read into the wrong place changes the bytes. For example, i = 1 gives 'h'.
    std::string bytes(std::size_t{21} << 20 | 77, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    // The three sizes are: no truncation, truncation to 3 MiB, and truncation by a single byte.
    for (const std::size_t keep : {bytes.size(), std::size_t{3} << 20, bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        const std::string path = PathOf("large.html");
        WriteFileBytes(path, bytes);
        PinnedFile file = PinnedFile::OpenNamed(path);
        // The file is opened first and truncated afterwards, so it shrinks after it was opened.
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep)), 0);
        // Comparing with == inside EXPECT_TRUE keeps a failure from printing two strings of about
        // 21 MiB. Any truncation must make Read throw EReadError.
        if (keep == bytes.size())
            EXPECT_TRUE(file.Read() == bytes);
        else
            EXPECT_THROW(file.Read(), EReadError);
    }
}

} // namespace
} // namespace sveltra::test
