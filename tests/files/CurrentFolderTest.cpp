// The process's current folder through the seam: entered, reported as a
// whole path, and left as it was when a folder cannot be entered.

#include "files/SystemFiles.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <string>

namespace sveltra {
namespace {

TEST(CurrentFolderTest, EnteredFolderIsReportedAndAFailureChangesNothing)
{
    const os::Result<std::string> before = os::CurrentFolder();
    ASSERT_TRUE(before);
    {
        test::TempTree tree;
        tree.folder("Папка");
        tree.write("file.htm", "x");
        const std::string folder = tree.path("Папка");
        ASSERT_TRUE(os::ChangeFolder(folder).ok());
        const os::Result<std::string> now = os::CurrentFolder();
        const os::Result<std::string> real = os::RealPath(folder);
        ASSERT_TRUE(now);
        ASSERT_TRUE(real);
        EXPECT_EQ(os::NameKey(*now), os::NameKey(*real));
        EXPECT_FALSE(now->ends_with('/'));

        // Neither a missing folder nor a file can be entered.
        EXPECT_EQ(os::ChangeFolder(tree.path("missing")).kind, os::ErrorKind::NotFound);
        EXPECT_FALSE(os::ChangeFolder(tree.path("file.htm")).ok());
        EXPECT_EQ(*os::CurrentFolder(), *now);
        ASSERT_TRUE(os::ChangeFolder(*before).ok());
    }
    EXPECT_EQ(*os::CurrentFolder(), *before);
}

TEST(CurrentFolderTest, TheRootKeepsItsSlash)
{
    const os::Result<std::string> before = os::CurrentFolder();
    ASSERT_TRUE(before);
    const std::string root = before->substr(0, before->find('/') + 1);
    ASSERT_TRUE(os::ChangeFolder(root).ok());
    EXPECT_EQ(*os::CurrentFolder(), root);
    ASSERT_TRUE(os::ChangeFolder(*before).ok());
}

} // namespace
} // namespace sveltra
