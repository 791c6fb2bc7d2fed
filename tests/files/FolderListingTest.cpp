// The folder listing against real folder trees.

#include "files/FolderListing.h"
#include "files/PlatformErrors.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sveltra {
namespace {

using test::TempTree;
using Names = std::vector<std::string>;

// Keeps only the name of each listed file, in the order the listing gave them, so a case can be
// compared without the paths.
Names NamesOf(const std::vector<ListedFile>& files)
{
    Names names;
    for (const ListedFile& file : files) names.push_back(file.name);
    return names;
}

// Case folding of names beyond ASCII follows LC_CTYPE; pin a UTF-8 one.
class FolderListing : public ::testing::Test {
protected:
    // The fixture pins LC_CTYPE so that case-blind matching and sorting of non-ASCII names do not
    // depend on the machine's locale. If C.UTF-8 is missing, the test stops here rather than
    // running its cases under another locale.
    void SetUp() override
    {
        // The name that setlocale returns may be overwritten by the next setlocale call, so it is
        // copied into a string before the locale is changed.
        saved_ = std::setlocale(LC_ALL, nullptr);
        ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
    }
    // Restores the whole locale that SetUp saved, so later tests in the same process see the
    // locale they started with.
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

    // Makes a socket file at the path by binding a Unix stream socket. Closing the descriptor
    // leaves the file in place, which gives the tree an entry that is neither a regular file, a
    // folder, a FIFO nor a link.
    static void socketFile(const std::string& path)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path is a fixed array, and the memcpy below also copies the terminating zero, so the
        // path must be strictly shorter than the array.
        ASSERT_LT(path.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
        ::close(fd);
    }

private:
    std::string saved_;
};

// The tree mixes regular files with things the listing must skip: dot names, folders, a FIFO, a
// socket, files inside a subfolder, a link to a folder and a dangling link. A read-only file and a
// link to a regular file are still listed.
TEST_F(FolderListing, MasksSelectRegularVisibleFilesInCaseBlindOrder)
{
    TempTree t;
    for (const char* name : {"b.htm", "A.HTML", "a.htm", "c.txt", "index.htm.bak", "README", "x.y.z"})
        t.write(name, "x");
    t.write("ro.htm", "x", 0444);
    t.write(".hidden.htm", "x");
    t.folder("dir.htm");
    t.folder("sub");
    t.write("sub/s.htm", "x");
    t.write("sub/.h.htm", "x");
    t.folder("sub/inner.htm");
    t.fifo("pipe.htm");
    socketFile(t.path("sock.htm"));
    t.symlink("b.htm", "link.htm");
    t.symlink("sub", "dirlink.htm");
    t.symlink("nowhere", "dangling.htm");

    // Every visible regular name at the top, in case-blind order. Because ties keep "a.htm" before
    // "A.HTML", the comparison must be more than plain byte order. link.htm is here because it
    // leads to b.htm.
    const Names all = {"a.htm", "A.HTML", "b.htm", "c.txt", "index.htm.bak", "link.htm", "README", "ro.htm", "x.y.z"};
    // Pieces of a mask are separated by ';' and each piece lists on its own. "*.HTM;*.htm"
    // therefore gives every .htm name twice, and empty pieces select nothing. A piece with a
    // folder part lists inside that folder, but only when it is reached one name at a time, not
    // through a link or a file.
    const struct {
        std::string mask;
        Names expected;
    } cases[] = {
        {"*.htm*", {"a.htm", "A.HTML", "b.htm", "index.htm.bak", "link.htm", "ro.htm"}},
        {"*", all},
        {"*.*", all},
        {"*.", {"README"}},             // names without a dot
        {"*.htm", {"a.htm", "b.htm", "link.htm", "ro.htm"}},
        {"*.bak", {"index.htm.bak"}},
        {"?.htm", {"a.htm", "b.htm"}},
        {"???.htm", {"a.htm", "b.htm", "ro.htm"}}, // "?" also matches nothing before a dot
        {"README.*", {"README"}},       // ".*" also matches the end of the name
        {"*.?", {"README", "x.y.z"}},
        {"C.TXT", {"c.txt"}},
        {"*.HTM;*.htm", {"a.htm", "a.htm", "b.htm", "b.htm", "link.htm", "link.htm", "ro.htm", "ro.htm"}},
        {"", {}},
        {";", {}},
        {";c.txt", {"c.txt"}},
        {"c.txt;", {"c.txt"}},
        {"nothing*", {}},
        {"sub/*", {"s.htm"}},
        {"sub/*.htm;c.txt", {"c.txt", "s.htm"}},
        {"dirlink.htm/*", {}},          // never through a link
        {t.root() + "/sub/*.HTM", {}},  // never from the root
        {"sub/", {}},
        {"nosuch/*", {}},
        {"b.htm/*", {}},
    };

    // The working directory is read before and after the listings, so changing it while opening
    // folder parts would fail the test.
    char before[4096], after[4096];
    ASSERT_NE(::getcwd(before, sizeof before), nullptr);
    // The mask is streamed with each failure, so a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(NamesOf(ListMatchingFiles(t.root(), c.mask)), c.expected) << "mask " << c.mask;
    // Trailing slash on the folder, as the root has it.
    EXPECT_EQ(NamesOf(ListMatchingFiles(t.root() + "/", "*.bak")), Names{"index.htm.bak"});
    // An entry found through a folder part carries where it really is.
    EXPECT_EQ(ListMatchingFiles(t.root(), "sub/*.htm;c.txt"),
              (std::vector<ListedFile>{{"c.txt", "c.txt"}, {"s.htm", "sub/s.htm"}}));
    // A batch lists every link the mask selects, to pass each over aloud.
    const int fd = ::open(t.root().c_str(), O_RDONLY | O_DIRECTORY);
    // Given an open folder handle and ListedLinks::All, the listing also keeps dangling.htm and
    // dirlink.htm. It still drops the FIFO, the socket, the folders and the dot names.
    ASSERT_GE(fd, 0);
    EXPECT_EQ(NamesOf(ListMatchingFilesIn(os::HandleRef(fd), "*.htm*", ListedLinks::All)),
              (Names{"a.htm", "A.HTML", "b.htm", "dangling.htm", "dirlink.htm", "index.htm.bak", "link.htm",
                     "ro.htm"}));
    ::close(fd);
    ASSERT_NE(::getcwd(after, sizeof after), nullptr);
    // The working directory must be the same byte for byte after all the listings above.
    EXPECT_STREQ(before, after);
}

// A piece's folder part is opened one name at a time beneath the listed
// folder: never through a link, never with "..", never from the root.
TEST_F(FolderListing, MaskPiecesFindFilesOnlyBeneathTheFolder)
{
    TempTree t;
    t.folder("site");
    t.folder("site/sub");
    t.folder("site/sub/deep");
    t.folder("outside");
    t.write("site/a.htm", "x");
    t.write("site/sub/s.htm", "x");
    t.write("site/sub/deep/d.htm", "x");
    t.write("outside/o.htm", "x");
    // inc leads from site to its sibling folder, and up leads from sub back to site. Both are
    // links, so neither may serve as a folder part, even though up stays inside site.
    t.symlink("../outside", "site/inc");
    t.symlink("..", "site/sub/up");
    // Every mask below lists from site, so outside is always out of reach.
    const std::string site = t.path("site");

    using Paths = std::vector<std::string>;
    const struct {
        std::string mask;
        Paths expected;
    } cases[] = {
        {"sub/*", {"sub/s.htm"}},
        {"./sub/./*", {"sub/s.htm"}},
        {"sub//deep/*.htm", {"sub/deep/d.htm"}},
        {"./*", {"a.htm"}},
        {"inc/*", {}},
        {"sub/up/*", {}},
        {"sub/up/sub/*", {}},
        {"../outside/*", {}},
        {"sub/../*", {}},
        {"..", {}},
        {t.path("outside") + "/*", {}},
        {"/*", {}},
        {"*.htm;inc/*;../*;sub/*", {"a.htm", "sub/s.htm"}},
    };
    for (const auto& c : cases) {
        Paths paths;
        // Compares the path each entry carries, not its name, so the folder part shows up in the
        // result.
        for (const ListedFile& file : ListMatchingFiles(site, c.mask)) paths.push_back(file.path);
        EXPECT_EQ(paths, c.expected) << "mask " << c.mask;
    }
}

TEST_F(FolderListing, NamesBeyondAsciiMatchAndSortIgnoringCase)
{
    TempTree t;
    // The expected case-blind order, which is also the order CompareFileNames must give pair by
    // pair. Where two names fold alike, the upper-case spelling comes first here ("B" before "b",
    // "Äpfel" before "äpfel"). The stray byte "\xff" sorts last.
    const Names sorted = {"a", "apple", "B", "b", "Zebra", "Äpfel", "äpfel", "арбуз", "Яблоко", "\xff"};
    // The files are written in reverse so that a listing cannot pass by returning them in the
    // order they were created.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) t.write(*it, "x");

    const struct {
        std::string mask;
        Names expected;
    } cases[] = {
        {"*", sorted},
        {"ÄPFEL", {"Äpfel", "äpfel"}},
        {"?pfel", {"Äpfel", "äpfel"}}, // one character, two bytes
        {"*БЛОКО", {"Яблоко"}},
        {"?", {"a", "B", "b", "\xff"}}, // a stray byte is one character
    };
    for (const auto& c : cases)
        EXPECT_EQ(NamesOf(ListMatchingFiles(t.root(), c.mask)), c.expected) << "mask " << c.mask;

    // Each neighbour must compare strictly less. This checks that names equal under folding still
    // get an order, rather than comparing as ties.
    for (std::size_t i = 0; i + 1 < sorted.size(); ++i)
        EXPECT_LT(CompareFileNames(sorted[i], sorted[i + 1]), 0) << sorted[i] << " / " << sorted[i + 1];
    EXPECT_EQ(CompareFileNames("Äpfel", "Äpfel"), 0);
}

// Each folder that cannot be entered must raise EInOutError carrying the errno and its strerror
// text. The empty folder name gives ENOENT.
TEST_F(FolderListing, FolderThatCannotBeOpenedRaisesTheSystemMessage)
{
    TempTree t;
    t.write("file", "x");
    const struct {
        std::string folder;
        int error;
    } cases[] = {
        {t.path("missing"), ENOENT},
        {t.path("file"), ENOTDIR},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        try {
            // An empty mask still enters the folder.
            ListMatchingFiles(c.folder, "");
            // Reached only if the listing returned instead of throwing.
            ADD_FAILURE() << c.folder << " listed";
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.errorCode(), c.error) << c.folder;
            EXPECT_STREQ(e.what(), std::strerror(c.error)) << c.folder;
        }
    }
}

// Joins a folder and a name with exactly one '/', including when the folder is the root "/".
TEST(FullPathInFolder, AddsOneSlashUnlessTheFolderEndsWithOne)
{
    EXPECT_EQ(FullPathInFolder("/site", "index.htm"), "/site/index.htm");
    EXPECT_EQ(FullPathInFolder("/", "a.htm"), "/a.htm");
    EXPECT_EQ(FullPathInFolder("/site/", "a.htm"), "/site/a.htm");
}

} // namespace
} // namespace sveltra
