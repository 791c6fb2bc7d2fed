// The POSIX side of the file layer's seam on real files: what each call
// answers for the names a save meets (missing, taken, links, FIFOs, folders),
// and the temporary file every writer goes through.

#include "files/ByteTransfers.h"
#include "files/GrowingFileFlush.h"
#include "files/PlatformErrors.h"
#include "files/SystemFiles.h"
#include "files/TempFile.h"
#include "files/TemporaryNames.h"
#include "TempTree.h"
#include "SeamOutcomes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace sveltra::test {
namespace {

using os::ErrorKind;


// Names a folder holds, sorted, "." and ".." never among them.
std::vector<std::string> Names(os::HandleRef folder)
{
    // The entries are sorted because the system gives them in no fixed order. A failed listing
    // records a test failure and returns an empty vector.
    os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder);
    EXPECT_TRUE(entries.ok());
    std::vector<std::string> names;
    if (entries)
        for (const os::FolderEntry& entry : *entries) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets two files, a subfolder, three links (to a file, to a folder, to a missing name)
// and a FIFO. folder_ is an open handle to the tree's root, and the calls below work relative to
// it.
class SystemFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.write("page.htm", "old bytes");
        tree_.write("other.htm", "other bytes");
        tree_.folder("sub");
        tree_.symlink("page.htm", "link.htm");
        tree_.symlink("sub", "sublink");
        tree_.symlink("missing.htm", "dangling.htm");
        tree_.fifo("pipe");
        os::Result<os::Handle> folder = os::OpenFolder(tree_.root());
        ASSERT_TRUE(folder.ok());
        // take() moves the handle out of the Result, so folder_ owns it for the rest of the test.
        folder_ = folder.take();
    }

    std::string Read(const std::string& name) const { return tree_.read(name); }

    TempTree tree_;
    os::Handle folder_;
};

// What each call answers for each kind of name: the policy above decides by
// these kinds alone, so a wrong one changes what a save does.
TEST_F(SystemFiles, CallsAnswerWithTheKindOfWhatTheNameHolds)
{
    const os::HandleRef f = folder_;
    struct Case {
        const char* call;
        std::function<std::string()> run;
        const char* expected;
    };
    // "create over a dangling link" must answer Exists. Creating through the link would instead
    // make missing.htm. Opening the FIFO for reading answers at all, which shows the open does not
    // wait for a writer.
    const Case cases[] = {
        {"open a file", [&] { return Outcome(os::OpenFileIn(f, "page.htm", os::Access::Read)); }, "ok"},
        {"open a missing name", [&] { return Outcome(os::OpenFileIn(f, "none.htm", os::Access::Read)); }, "NotFound"},
        {"open a link", [&] { return Outcome(os::OpenFileIn(f, "link.htm", os::Access::Read)); }, "IsLink"},
        {"open a dangling link", [&] { return Outcome(os::OpenFileIn(f, "dangling.htm", os::Access::Read)); }, "IsLink"},
        {"open a FIFO without a writer", [&] { return Outcome(os::OpenFileIn(f, "pipe", os::Access::Read)); }, "ok"},
        {"open a folder for writing", [&] { return Outcome(os::OpenFileIn(f, "sub", os::Access::Write)); }, "IsFolder"},
        {"create over a file", [&] { return Outcome(os::CreateFileIn(f, "page.htm", 0600, os::Access::Write)); }, "Exists"},
        {"create over a dangling link",
         [&] { return Outcome(os::CreateFileIn(f, "dangling.htm", 0600, os::Access::Write)); }, "Exists"},
        {"open a folder", [&] { return Outcome(os::OpenFolderIn(f, "sub", os::Follow::No)); }, "ok"},
        {"open a folder through a link", [&] { return Outcome(os::OpenFolderIn(f, "sublink", os::Follow::Yes)); }, "ok"},
        {"open a link to a folder, not followed",
         [&] { return Outcome(os::OpenFolderIn(f, "sublink", os::Follow::No)); }, "IsLink"},
        {"open a file as a folder", [&] { return Outcome(os::OpenFolderIn(f, "page.htm", os::Follow::No)); }, "NotFolder"},
        {"open a missing folder", [&] { return Outcome(os::OpenFolderIn(f, "none", os::Follow::No)); }, "NotFound"},
        {"make a folder over a link", [&] { return Outcome(os::MakeFolder(f, "sublink")); }, "Exists"},
        {"stat a missing name", [&] { return Outcome(os::StatIn(f, "none.htm", os::Follow::No)); }, "NotFound"},
        {"remove a missing name", [&] { return Outcome(os::Remove(f, "none.htm")); }, "NotFound"},
        {"rename a missing name", [&] { return Outcome(os::Rename(f, "none.htm", "x.htm")); }, "NotFound"},
    };
    // The calls run in table order, and each failure is streamed with its description.
    for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.call;
    // Nothing above created or changed a name.
    EXPECT_EQ(Names(f), (std::vector<std::string>{"dangling.htm", "link.htm", "other.htm", "page.htm", "pipe", "sub",
                                                   "sublink"}));
    EXPECT_EQ(Read("page.htm"), "old bytes");
}

// Following link.htm gives page's identity; not following it gives the link's own. A fresh file is
// 9 bytes, 0644, with one link.
TEST_F(SystemFiles, StatTellsLinksFromWhatTheyLeadToAndListingSaysWhatItKnows)
{
    const os::Result<os::FileInfo> link = os::StatIn(folder_, "link.htm", os::Follow::No);
    const os::Result<os::FileInfo> target = os::StatIn(folder_, "link.htm", os::Follow::Yes);
    const os::Result<os::FileInfo> page = os::StatPath(tree_.path("page.htm"), os::Follow::No);
    ASSERT_TRUE(link && target && page);
    EXPECT_TRUE(link->IsLink());
    EXPECT_TRUE(target->IsRegular());
    EXPECT_EQ(target->id, page->id);
    EXPECT_NE(link->id, page->id);
    EXPECT_EQ(page->size, 9u);
    EXPECT_EQ(page->permissions, 0644u);
    EXPECT_EQ(page->links, 1u);
    EXPECT_FALSE(page->ReadOnly());

    // A second hard link and a 0444 mode change the link count and make the file read-only.
    // Neither changes the modification time.
    ASSERT_EQ(::link(tree_.path("page.htm").c_str(), tree_.path("second.htm").c_str()), 0);
    ASSERT_EQ(::chmod(tree_.path("page.htm").c_str(), 0444), 0);
    const os::Result<os::FileInfo> linked = os::StatIn(folder_, "page.htm", os::Follow::No);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->links, 2u);
    EXPECT_TRUE(linked->ReadOnly());
    EXPECT_EQ(linked->modified, page->modified);
    // The change time may not move within the clock's resolution, so only the pair is required to
    // differ. The permissions always do.
    EXPECT_FALSE(linked->changed == page->changed && linked->permissions == page->permissions);

    os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(folder_);
    ASSERT_TRUE(entries);
    for (const os::FolderEntry& entry : *entries) {
        // A listing may give no kind for an entry; those entries are skipped instead of being
        // checked against a guess.
        if (!entry.kind) continue; // the file system does not say; Stat does
        // The expected kind comes from the fixture's names: "sub" is a folder, names containing
        // "link" and dangling.htm are links, pipe is Other, and everything else is regular.
        const os::FileKind expected = entry.name == "sub"                               ? os::FileKind::Folder
                                      : entry.name.find("link") != std::string::npos ||
                                              entry.name == "dangling.htm"
                                          ? os::FileKind::Link
                                      : entry.name == "pipe" ? os::FileKind::Other
                                                             : os::FileKind::Regular;
        EXPECT_EQ(*entry.kind, expected) << entry.name;
    }
}

TEST_F(SystemFiles, RenameReplacesALinkNotWhatItLeadsTo)
{
    // The link itself is replaced by other.htm's file. page.htm, which it led to, keeps its bytes.
    ASSERT_TRUE(os::Rename(folder_, "other.htm", "link.htm").ok());
    EXPECT_EQ(Read("link.htm"), "other bytes");
    EXPECT_EQ(Read("page.htm"), "old bytes");
    EXPECT_TRUE(os::StatIn(folder_, "link.htm", os::Follow::No)->IsRegular());
}

TEST_F(SystemFiles, WholeReadsAndWritesAndTheirFailures)
{
    os::Result<os::Handle> file = os::OpenFileIn(folder_, "page.htm", os::Access::ReadWrite);
    ASSERT_TRUE(file);
    // Writing "BYTES!" at offset 4 overwrites the nine-byte "old bytes" and grows it to ten: "old
    // BYTES!".
    WriteAllAt(*file, 4, "BYTES!");
    char bytes[10] = {};
    ReadExactlyAt(*file, 0, bytes, 10);
    EXPECT_EQ(std::string(bytes, 10), "old BYTES!");
    // Past the end, and on a handle that cannot read: both are read errors.
    EXPECT_THROW(ReadExactlyAt(*file, 5, bytes, 10), EReadError);
    os::Result<os::Handle> writeOnly = os::OpenFileIn(folder_, "other.htm", os::Access::Write);
    ASSERT_TRUE(writeOnly);
    EXPECT_THROW(ReadExactlyAt(*writeOnly, 0, bytes, 1), EReadError);
    os::Result<os::Handle> readOnly = os::OpenFileIn(folder_, "other.htm", os::Access::Read);
    ASSERT_TRUE(readOnly);
    EXPECT_THROW(WriteAllAt(*readOnly, 0, "x"), EWriteError);

    std::string rest;
    // Reads from offset 0 to the end of other.htm into rest.
    ReadToEnd(*readOnly, rest, 0);
    EXPECT_EQ(rest, "other bytes");

    // The content copied from the start, and a source shorter than asked.
    ASSERT_TRUE(os::CopyContent(*readOnly, *file, 5).ok());
    EXPECT_EQ(Read("page.htm"), "otherYTES!");
    // Asking for 100 bytes from an 11-byte source answers ShortRead rather than copying what there
    // is and succeeding.
    EXPECT_EQ(os::CopyContent(*readOnly, *file, 100).kind, ErrorKind::ShortRead);
}

TEST_F(SystemFiles, UnnamedTemporaryFileLeavesNoNameUntilItTakesOne)
{
    os::FolderHints hints;
    os::Result<TempFile> temp = TempFile::Create(folder_, hints, "page.htm", 0600);
    ASSERT_TRUE(temp) << "O_TMPFILE on this file system";
    // The assertion message above names the likely cause when this system cannot create an unnamed
    // file.
    EXPECT_TRUE(temp->Unnamed());
    temp->Write("new ");
    temp->Write("bytes");
    EXPECT_EQ(temp->Size(), 9u);
    const std::vector<std::string> before = Names(folder_);
    // Seven names, the fixture's own: the unnamed file adds none while it is written.
    EXPECT_EQ(before.size(), 7u);

    // Named on demand: the pattern a later run knows as ours.
    ASSERT_TRUE(temp->GiveName().ok());
    ASSERT_FALSE(temp->TemporaryName().empty());
    EXPECT_EQ(TemporaryNameProcess(temp->TemporaryName()), os::ProcessId());
    EXPECT_EQ(Names(folder_).size(), 8u);

    // Over a link: the link goes, what it led to stays.
    ASSERT_TRUE(temp->Flush().ok());
    // The file is flushed, then renamed over the link. Afterwards the handle is closed, the link's
    // name holds the new bytes, page.htm is untouched, and the temporary name is gone, leaving the
    // same seven names.
    ASSERT_TRUE(temp->RenameOver("link.htm").ok());
    EXPECT_FALSE(temp->Open());
    EXPECT_EQ(Read("link.htm"), "new bytes");
    EXPECT_EQ(Read("page.htm"), "old bytes");
    EXPECT_EQ(Names(folder_), before);
}

TEST_F(SystemFiles, TemporaryFileOnAFileSystemWithoutUnnamedFilesIsNamedAndDiscardedWhole)
{
    os::FolderHints hints;
    // With unnamed files ruled out, Create makes a named file at once. That is the eighth name,
    // and dropping the TempFile removes it again.
    hints.noUnnamedFiles = true;
    {
        os::Result<TempFile> temp = TempFile::Create(folder_, hints, "page.htm", 0600);
        ASSERT_TRUE(temp);
        EXPECT_FALSE(temp->Unnamed());
        EXPECT_EQ(TemporaryNameProcess(temp->TemporaryName()), os::ProcessId());
        EXPECT_EQ(Names(folder_).size(), 8u);
        temp->Write("half");
    } // dropped: the name goes with it
    EXPECT_EQ(Names(folder_).size(), 7u);

    os::Result<TempFile> temp = TempFile::Create(folder_, hints, "new.htm", 0600);
    ASSERT_TRUE(temp);
    temp->Write("fresh");
    ASSERT_TRUE(temp->Flush().ok());
    // new.htm did not exist, so it is added as the eighth name.
    ASSERT_TRUE(temp->PutAt("new.htm", true).ok());
    EXPECT_EQ(Read("new.htm"), "fresh");
    EXPECT_EQ(Names(folder_).size(), 8u);
}

TEST_F(SystemFiles, UnnamedFileTakesAFreeNameWithoutATemporaryOne)
{
    os::FolderHints hints;
    os::Result<TempFile> temp = TempFile::Create(folder_, hints, "new.htm", 0640);
    ASSERT_TRUE(temp);
    temp->Write("fresh");
    // Seen free, but taken since: it goes over the name all the same.
    ASSERT_TRUE(temp->PutAt("other.htm", true).ok());
    EXPECT_EQ(Read("other.htm"), "fresh");
    EXPECT_EQ(Names(folder_).size(), 7u);
}

TEST_F(SystemFiles, NewFileGetsTheOldOnesPermissionsAndAttributes)
{
    // Bits the umask takes from a new file: only the explicit change gives them.
    ASSERT_EQ(::chmod(tree_.path("page.htm").c_str(), 0666), 0);
    // Extended attributes are not supported on every file system, so the attribute check below
    // runs only if setting one worked.
    const bool attributes = ::setxattr(tree_.path("page.htm").c_str(), "user.sveltra", "kept", 4, 0) == 0;
    os::Result<os::Handle> old = os::OpenFileIn(folder_, "page.htm", os::Access::Read);
    ASSERT_TRUE(old);
    const os::FileInfo oldInfo = *os::Stat(*old);
    const os::FileInfo folderInfo = *os::Stat(folder_);
    os::FolderHints hints;
    // The new file starts with the old permission bits. GiveMetadata must then restore the 0666
    // that the umask may have removed at creation, copy the attribute, and leave inheritsAcl at 0.
    os::Result<TempFile> temp = TempFile::Create(folder_, hints, "page.htm", oldInfo.permissions & 0777);
    ASSERT_TRUE(temp);
    ASSERT_TRUE(os::GiveMetadata(*old, oldInfo, temp->Handle(), folder_, folderInfo, hints));
    EXPECT_EQ(os::Stat(temp->Handle())->permissions, 0666u);
    EXPECT_EQ(hints.inheritsAcl.load(), 0);
    ASSERT_TRUE(temp->RenameOver("page.htm").ok());
    if (attributes) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(tree_.path("page.htm").c_str(), "user.sveltra", value, sizeof value), 4);
        EXPECT_EQ(std::string(value), "kept");
    }
}

TEST_F(SystemFiles, FlushesAnswerForEachFile)
{
    os::Result<os::Handle> a = os::OpenFileIn(folder_, "page.htm", os::Access::Write);
    os::Result<os::Handle> b = os::OpenFileIn(folder_, "other.htm", os::Access::Write);
    ASSERT_TRUE(a && b);
    const os::HandleRef files[] = {*a, *b};
    // FlushTogether gives one status per handle, in the order the handles were passed.
    const std::vector<os::IoStatus> flushed = os::FlushTogether(files);
    ASSERT_EQ(flushed.size(), 2u);
    EXPECT_TRUE(flushed[0].ok() && flushed[1].ok());
    EXPECT_TRUE(os::FlushFolder(folder_).ok());

    // GrowingFileFlush is built on a file, told after it grew, and then stopped. Its final status
    // is what counts.
    GrowingFileFlush growing(*a);
    WriteAllAt(*a, 0, "more");
    growing.Grew();
    EXPECT_TRUE(growing.Stop().ok());
}

TEST(TemporaryNames, OnlyOurPatternWithAProcessIdIsOurs)
{
    struct Case {
        const char* name;
        std::optional<std::uint64_t> pid;
    };
    // A name is ours only if it is hidden (starts with a dot) and ends in ".sveltra-tmp-", a
    // decimal process id, a dash and exactly six characters. The second case shows that the
    // pattern is read from the end of the name.
    const Case cases[] = {
        {".a.htm.sveltra-tmp-123-abc123", 123},
        {".a.sveltra-tmp-x.htm.sveltra-tmp-7-zzzzzz", 7},
        {"a.htm.sveltra-tmp-123-abc123", std::nullopt},   // not hidden
        {".a.htm.sveltra-tmp-123-abc12", std::nullopt},   // five after the dash
        {".a.htm.sveltra-tmp-123-abc1234", std::nullopt}, // seven
        {".a.htm.sveltra-tmp--abc123", std::nullopt},     // no process id
        {".a.htm.sveltra-tmp-12a-abc123", std::nullopt},
        {".a.htm.sveltra-backup-abc123", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(TemporaryNameProcess(c.name), c.pid) << c.name;
    // A 300-byte base name is shortened, so the prefix plus the six-character suffix stays under
    // 256 bytes and still decodes to this process.
    const std::string prefix = TemporaryPrefix(std::string(300, 'n'));
    EXPECT_LT(prefix.size() + 6, 256u);
    EXPECT_EQ(TemporaryNameProcess(prefix + RandomSuffix()), os::ProcessId());
}

TEST(Process, AGoneProcessIsToldFromALiveOne)
{
    EXPECT_TRUE(os::ProcessAlive(os::ProcessId()));
    // The child exits at once and is reaped by waitpid, so its id no longer belongs to a live
    // child of this process.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    EXPECT_FALSE(os::ProcessAlive(static_cast<std::uint64_t>(child)));
}

} // namespace
} // namespace sveltra::test
