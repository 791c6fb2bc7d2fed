// The file list's and the folder list's rules on real folders: when they
// read, what they hold, and what a folder that cannot be entered leaves.

#include "TempTree.h"
#include "files/PlatformErrors.h"
#include "files/SystemFiles.h"
#include "window/CurrentFolder.h"
#include "window/DriveList.h"
#include "window/FileList.h"
#include "window/FolderList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sveltra {
namespace {

std::vector<std::string> Names(const FileList& list)
{
    std::vector<std::string> names;
    for (const ListedFile& file : list.Entries())
        names.push_back(file.name);
    return names;
}

class FileListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.write("b.htm", "b");
        tree_.write("A.html", "a");
        tree_.write("c.txt", "c");
        tree_.folder("sub");
        tree_.write("sub/d.htm", "d");
        root_ = *os::RealPath(tree_.root());
        ASSERT_TRUE(os::ChangeFolder(root_).ok());
    }
    void TearDown() override { (void)os::ChangeFolder(saved_); }

    std::string saved_ = CurrentFolderPath();
    test::TempTree tree_;
    std::string root_;
};

TEST_F(FileListsTest, TheFileListReadsWhenAskedAndKeepsWhatItHadWhenAFolderFails)
{
    FileList list;
    int reads = 0;
    list.Changed = [&reads] { ++reads; };
    EXPECT_EQ(list.Directory(), root_);
    EXPECT_EQ(list.Mask(), "*.*");
    EXPECT_FALSE(list.ReadTried());
    list.SetMask("*.htm;*.html"); // stored: nothing is read before the first read
    EXPECT_EQ(reads, 0);
    list.Update();
    EXPECT_EQ(Names(list), (std::vector<std::string>{"A.html", "b.htm"}));
    EXPECT_EQ(list.EntryPath(1), root_ + "/b.htm");
    EXPECT_EQ(list.ListedPath(0), "A.html");
    EXPECT_EQ(list.EntryPath(2), "");
    EXPECT_EQ(list.ListedPath(-1), "");

    list.SetMask("*.htm;*.html"); // the same mask: no read
    list.SetDirectory(root_);     // the same folder: no read
    EXPECT_EQ(reads, 1);
    list.SetMask("sub/*.htm");
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(list.ListedPath(0), "sub/d.htm");

    // A folder that cannot be entered: the list and the current folder stay.
    EXPECT_THROW(list.SetDirectory(root_ + "/missing"), EInOutError);
    EXPECT_EQ(list.Directory(), root_);
    EXPECT_EQ(CurrentFolderPath(), root_);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(reads, 2);

    list.SetDirectory(root_ + "/sub");
    EXPECT_EQ(list.Directory(), root_ + "/sub");
    EXPECT_EQ(CurrentFolderPath(), root_ + "/sub");
    EXPECT_EQ(list.Count(), 0); // "sub/*.htm" finds nothing beneath it
}

TEST_F(FileListsTest, TheFolderListOpensAFolderTheFileListAndTheDriveBoxFollow)
{
    FileList files;
    files.Update();
    FolderList folders;
    folders.SetFileList(&files);
    std::vector<std::string> told;
    folders.RowsChanged = [&] { told.push_back("rows"); };
    folders.DriveFollows = [&](const std::string& folder) { told.push_back("drive " + folder); };
    folders.Opened = [&] { told.push_back("opened"); };
    ASSERT_EQ(folders.Directory(), root_);
    ASSERT_GE(folders.Rows().current, 0);
    EXPECT_EQ(folders.Rows().rows.back().text, "sub"); // its one sub-folder, last

    folders.SetDirectory(root_); // shown already: nothing happens
    EXPECT_TRUE(told.empty());

    const std::vector<FolderRow> before = folders.Rows().rows;
    EXPECT_THROW(folders.SetDirectory(root_ + "/missing"), EInOutError);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(folders.Directory(), root_);
    EXPECT_EQ(folders.Rows().rows.size(), before.size());
    EXPECT_EQ(files.Directory(), root_);

    folders.SetDirectory(root_ + "/sub");
    const std::string sub = root_ + "/sub";
    EXPECT_EQ(told, (std::vector<std::string>{"rows", "drive " + sub, "opened"}));
    EXPECT_EQ(folders.Directory(), sub);
    EXPECT_EQ(files.Directory(), sub);
    EXPECT_EQ(Names(files), std::vector<std::string>{"d.htm"});
    EXPECT_EQ(CurrentFolderPath(), sub);
    EXPECT_EQ(folders.Rows().rows[std::size_t(folders.Rows().current)].path, sub);
    EXPECT_EQ(std::size_t(folders.Rows().current) + 1, folders.Rows().rows.size()); // no sub-folders
}

TEST_F(FileListsTest, TheDriveBoxFollowsTheFolderListAndMovesItToAnotherVolume)
{
    // The test's folder stands in for a volume of its own.
    FolderList folders;
    folders.SetDirectory(root_ + "/sub");
    DriveList drives;
    drives.SetRoots({"/", root_});
    drives.SetFolderList(&folders);
    std::vector<std::string> shown;
    drives.Shows = [&](const std::string& root) { shown.push_back(root); };

    // Choosing the volume the folder list is on only shows it.
    drives.SetDrive(root_);
    EXPECT_EQ(folders.Directory(), root_ + "/sub");
    drives.SetDrive(root_); // shown already: nothing at all
    EXPECT_EQ(shown, std::vector<std::string>{root_});

    drives.FollowDirectory("/");
    EXPECT_EQ(drives.Drive(), "/");

    // A root that cannot be entered is shown, and the folder list stays.
    const std::string missing = root_ + "/missing";
    EXPECT_THROW(drives.SetDrive(missing), EInOutError);
    EXPECT_EQ(drives.Drive(), missing);
    EXPECT_EQ(folders.Directory(), root_ + "/sub");

    // Another volume's root is opened in the folder list.
    drives.FollowDirectory(root_ + "/sub");
    drives.SetDrive("/");
    EXPECT_EQ(folders.Directory(), CurrentFolderPath());
    EXPECT_EQ(drives.Drive(), "/");
    EXPECT_EQ(shown, (std::vector<std::string>{root_, "/", missing, root_, "/"}));
}

} // namespace
} // namespace sveltra
