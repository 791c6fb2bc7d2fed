// Real faults on real files: each raises its platform error with its exact
// text and leaves the file (and its folder) as it was.

#include "files/FileAccess.h"
#include "optimizer/LineList.h"
#include "LiteralOptimizer.h"
#include "optimizer/OptimizeFile.h"
#include "files/PlatformErrors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace sveltra::test {
namespace {

// A page with indentation, a comment, a blank line and LF ends, so that every action has something
// to change. With no flags it comes out as the CRLF form expected further down.
const std::string kPage = "<html>\n  <body>  <!-- x -->\n\n</body>\n</html>\n";

// The fields compared before and after a run. The inode shows whether the file was replaced by
// another one rather than rewritten in place.
struct StatSnapshot {
    mode_t mode;
    uid_t uid;
    gid_t gid;
    ino_t inode;
};

// Uses lstat, so for a symbolic link it records the link itself. A failed call is a non-fatal
// failure and returns the zeroed fields.
StatSnapshot Snapshot(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return {st.st_mode, st.st_uid, st.st_gid, st.st_ino};
}

class FileFaults : public TempDirTest {};

// The throw is expected even when the test runs as root, who could open the file anyway. The
// file's bytes, its mode and the folder's single entry must all be unchanged afterwards.
TEST_F(FileFaults, FileWithoutWriteBitsIsReadOnlyEvenForRoot)
{
    const std::string path = PathOf("read only.htm");
    WriteFileBytes(path, kPage);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    LineList workList;

    EXPECT_THROW_MSG(OptimizeFile(workList, path, ActionFlags::all()), EFCreateError,
                     "Cannot create file " + path);

    EXPECT_EQ(ReadFileBytes(path), kPage);
    EXPECT_EQ(Snapshot(path).mode & 07777, 0444u);
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"read only.htm"});
}

TEST_F(FileFaults, MissingFileCannotBeOpenedAndListIsLeftEmpty)
{
    const std::string path = PathOf("gone \xD0\xBF.htm");  // the path is shown as given, bytes and all
    LineList workList;
    // The list starts filled, so the test can see that a failed open empties it instead of keeping
    // the previous file's lines.
    workList.AdoptJoinedText("from the previous file\r\n");

    EXPECT_THROW_MSG(OptimizeFile(workList, path, ActionFlags{}), EFOpenError, "Cannot open file " + path);

    EXPECT_EQ(workList.Count(), 0u);
    EXPECT_TRUE(FolderEntries(Dir()).empty());
}

TEST_F(FileFaults, OnlyRegularFilesAreOpened)
{
    const std::string fifo = PathOf("pipe.htm");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string folder = PathOf("folder.htm");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string socketPath = PathOf("socket.htm");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed, so copying the path without its terminator still leaves it
    // terminated, as long as it is shorter than sun_path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding creates the socket file in the folder, beside the FIFO and the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // A FIFO without a writer would block a plain open for ever; the alarm
    // turns such a hang into a failure.
    ::alarm(20);
    // Four non-regular files (a FIFO, a folder, a socket and a character device). Each must be
    // refused by both the whole optimization and the plain read.
    for (const std::string& path : {fifo, folder, socketPath, std::string("/dev/null")}) {
        LineList workList;
        EXPECT_THROW_MSG(OptimizeFile(workList, path, ActionFlags{}), EFOpenError, "Cannot open file " + path);
        EXPECT_THROW_MSG(ReadWholeFile(path), EFOpenError, "Cannot open file " + path);
    }
    ::alarm(0);
    ::close(sock);

    // The FIFO must still be a FIFO and the folder must hold nothing new, so no replacement file
    // was made for any of them.
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"folder.htm", "pipe.htm", "socket.htm"}));
}

TEST_F(FileFaults, ShortReadIsAReadError)
{
    // Files under /sys promise a page of bytes and give a few: a real short read.
    const std::string path = "/sys/devices/system/cpu/online";
    struct stat st {};
    // Skips unless the file is regular and stat claims at least 64 bytes.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 64)
        GTEST_SKIP() << "no file that reads short on this system";
    literal::LineList workList;
    workList.SetText("kept\r\n");

    // Both the real reader and the literal model must raise the same error, and the model's list
    // must keep its earlier text.
    EXPECT_THROW_MSG(ReadWholeFile(path), EReadError, "Stream read error");
    EXPECT_THROW_MSG(workList.LoadFromFile(path), EReadError, "Stream read error");
    EXPECT_EQ(workList.Text(), "kept\r\n");
}

TEST_F(FileFaults, WriteFailingPartWayKeepsOldContentAndLeavesNoTemporaryFile)
{
    const std::string path = PathOf("big.htm");
    std::string page;
    while (page.size() < 64 * 1024) page += kPage;
    WriteFileBytes(path, page);

    // The child may write 4 KiB per file and no more; past that, write()
    // fails with EFBIG instead of killing the process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        // The limit applies only in the child. _exit reports the outcome through the exit status
        // without running the child's copy of exit handlers.
        try {
            LineList workList;
            OptimizeFile(workList, path, ActionFlags::none());
            ::_exit(11);
        } catch (const EWriteError& error) {
            ::_exit(std::string(error.what()) == "Stream write error" ? 0 : 12);
        } catch (...) {
            ::_exit(13);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: no error, 12: wrong text, 13: wrong error";

    // The parent checks that the original bytes survive and that no temporary file was left.
    EXPECT_EQ(ReadFileBytes(path), page);
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"big.htm"});
}

TEST_F(FileFaults, SymbolicLinkKeepsPointingAtReplacedTarget)
{
    ASSERT_EQ(::mkdir(PathOf("links").c_str(), 0755), 0);
    const std::string target = PathOf("page.htm");
    const std::string link = PathOf("links/page.htm");
    WriteFileBytes(target, kPage);
    // The relative target "../page.htm" is 11 bytes. readlink returns that length without a
    // terminator, and the zeroed buffer supplies one.
    ASSERT_EQ(::symlink("../page.htm", link.c_str()), 0);

    LineList workList;
    OptimizeFile(workList, link, ActionFlags{});

    char pointsAt[64] = {};
    ASSERT_EQ(::readlink(link.c_str(), pointsAt, sizeof pointsAt - 1), 11);
    EXPECT_EQ(std::string(pointsAt), "../page.htm");
    // The target gets the new bytes while the link still points at it.
    EXPECT_EQ(ReadFileBytes(target), "<html>\r\n<body> \r\n</body>\r\n</html>\r\n");
    EXPECT_EQ(FolderEntries(Dir()), (std::vector<std::string>{"links", "page.htm"}));
    EXPECT_EQ(FolderEntries(PathOf("links")), std::vector<std::string>{"page.htm"});
}

TEST_F(FileFaults, NameOfTheLongestLengthIsReplacedToo)
{
    // The replacement is written beside the file first, under a name of its own.
    const std::string name = std::string(251, 'a') + ".htm";
    const std::string path = PathOf(name);
    WriteFileBytes(path, kPage);

    LineList workList;
    OptimizeFile(workList, path, ActionFlags{});

    EXPECT_EQ(ReadFileBytes(path), "<html>\r\n<body> \r\n</body>\r\n</html>\r\n");
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{name});
}

TEST_F(FileFaults, PermissionsAndOwnerAreKept)
{
    const std::string path = PathOf("page.htm");
    WriteFileBytes(path, kPage);
    ASSERT_EQ(::chmod(path.c_str(), 0751), 0);
    const bool root = ::geteuid() == 0;
    // As root the owner is changed to ids other than the test's own, so keeping them is a real
    // check. Otherwise the file keeps the caller's ids.
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 1234, 5678), 0);
    }
    const StatSnapshot before = Snapshot(path);

    LineList workList;
    OptimizeFile(workList, path, ActionFlags::all());

    const StatSnapshot after = Snapshot(path);
    // The whole mode is compared, type bits included, along with the 0751 permissions.
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
    EXPECT_NE(after.inode, before.inode) << "the new bytes come in by a rename";
    EXPECT_EQ(ReadFileBytes(path), "<html><body>  </body></html> \r\n");
    EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"page.htm"});
}

TEST(PlatformErrorTexts, FolderErrorCarriesSystemMessageAndCode)
{
    // what() is the system's message for the code, and errorCode() returns the code itself.
    const EInOutError error(ENOENT);
    EXPECT_EQ(std::string(error.what()), "No such file or directory");
    EXPECT_EQ(error.errorCode(), ENOENT);
}

} // namespace
} // namespace sveltra::test
