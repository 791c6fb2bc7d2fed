// The windows' smaller rules: the error box's text, the help window's
// links, the viewer's figures, the folder list's rows and the drive box's
// volumes.

#include "TempTree.h"
#include "files/PlatformErrors.h"
#include "window/CommandGuard.h"
#include "window/FolderRows.h"
#include "window/HelpLinks.h"
#include "window/ViewerFigures.h"
#include "window/Volumes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace sveltra {
namespace {

// Every message thrown inside the command must end it, make RunCommand return false and appear in
// exactly one box; the cases expect a full stop added only when the text does not already end in
// "." or "!", and an empty message to stay empty.
TEST(CommandGuardTest, AnErrorEndsTheCommandAndShowsItsMessageWithAFullStop)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Cannot open file x", "Cannot open file x."},
        {"ends with a stop.", "ends with a stop."},
        {"ends with a bang!", "ends with a bang!"}, // "!" comes before "."
        {"Файл не найден", "Файл не найден."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases) {
        std::vector<std::string> boxes;
        bool ranOn = false;
        const bool ok = RunCommand(
            [&] {
                throw std::runtime_error(message);
                ranOn = true;
            },
            [&](const std::string& text) { boxes.push_back(text); });
        EXPECT_FALSE(ok);
        EXPECT_FALSE(ranOn);
        // The streamed message names the failing case in the test output.
        EXPECT_EQ(boxes, std::vector<std::string>{shown}) << message;
    }
    std::vector<std::string> boxes;
    // A command that returns normally gives true and shows no box.
    EXPECT_TRUE(RunCommand([] {}, [&](const std::string& text) { boxes.push_back(text); }));
    EXPECT_TRUE(boxes.empty());
}

TEST(HelpLinksTest, SiteAndMailLinks)
{
    EXPECT_EQ(SiteLink("WWW.Sveltra.Example.ORG"), "http://www.sveltra.example.org");
    struct Case {
        std::string subject;
        std::string link;
    };
    // The subject is percent-encoded byte by byte: a space becomes %20, "&" %26, "=" %3D, "#" %23
    // and "+" %2B, and a Cyrillic letter becomes its two UTF-8 bytes, for example "П" as %D0%9F.
    const std::vector<Case> cases = {
        // Spaces as a mail program reads them; the title's double space stays.
        {"Sveltra  ver 1.1", "mailto:team@sveltra.example.org?subject=Sveltra%20%20ver%201.1"},
        {"Q&A=1 #2", "mailto:team@sveltra.example.org?subject=Q%26A%3D1%20%232"},
        {"a+b", "mailto:team@sveltra.example.org?subject=a%2Bb"},
        {"Привет", "mailto:team@sveltra.example.org?subject=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MailLink("Team@Sveltra.Example.ORG", c.subject), c.link);
    // Only A to Z are lowered in an address.
    EXPECT_EQ(MailLink("Ä@B.ORG", ""), "mailto:Ä@b.org?subject=");
    // Hints keep the text as given, after a label and two spaces.
    EXPECT_EQ(SiteHint("WWW.X.ORG"), "Посетить сайт:  WWW.X.ORG");
    EXPECT_EQ(MailHint("a@x.org"), "Написать мне:  a@x.org");
}

TEST(ViewerFiguresTest, TitleSizeAndLineCount)
{
    EXPECT_EQ(ViewerTitle("/site/a b.htm"), "Просмотр файла - /site/a b.htm");
    EXPECT_EQ(SizeText(1234), "Размер файла -  1234 Байт.    ");
    EXPECT_EQ(LineCountText(false, 7), "Всего строк без учета переноса -  7");
    EXPECT_EQ(LineCountText(true, 12), "Всего строк с учетом переноса -  12");
    // A count not yet known leaves the label with nothing after it.
    EXPECT_EQ(LineCountText(true, std::nullopt), "Всего строк с учетом переноса -  ");
    // With the second argument true the last display line is dropped as empty: 3 lines count as 2,
    // and a file whose one line is empty counts as 0.
    EXPECT_EQ(CountedLines(3, true), 2);
    EXPECT_EQ(CountedLines(3, false), 3);
    EXPECT_EQ(CountedLines(1, true), 0); // an empty file has no lines
}

TEST(FolderRowsTest, RootPathDownToTheFolderThenItsSubFoldersInNameOrder)
{
    // The names are given unsorted; the expected order puts "_x" first and "A" just before "a", so
    // the order is not plain byte order.
    const FolderRows rows = RowsOfFolder("/home/Сайт", {"b", "A", "ä", "_x", "a"});
    // The rows from the root down to the folder are open, at levels 0, 1 and 2; its subfolders are
    // closed and sit one level deeper.
    const std::vector<FolderRow> expected = {
        {"/", "/", 0, true},
        {"home", "/home", 1, true},
        {"Сайт", "/home/Сайт", 2, true},
        {"_x", "/home/Сайт/_x", 3, false},
        {"A", "/home/Сайт/A", 3, false},
        {"a", "/home/Сайт/a", 3, false},
        {"b", "/home/Сайт/b", 3, false},
        {"ä", "/home/Сайт/ä", 3, false},
    };
    ASSERT_EQ(rows.rows.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rows.rows[i].text, expected[i].text) << i;
        EXPECT_EQ(rows.rows[i].path, expected[i].path) << i;
        EXPECT_EQ(rows.rows[i].level, expected[i].level) << i;
        EXPECT_EQ(rows.rows[i].open, expected[i].open) << i;
    }
    // current indexes the shown folder's own row.
    EXPECT_EQ(rows.current, 2);

    // For the root itself current is 0, and the children sit at level 1.
    const FolderRows root = RowsOfFolder("/", {"usr"});
    ASSERT_EQ(root.rows.size(), 2u);
    EXPECT_EQ(root.current, 0);
    EXPECT_EQ(root.rows[1].path, "/usr");
    EXPECT_EQ(root.rows[1].level, 1);

    // A drive letter's root row reads "C:/".
    const FolderRows drive = RowsOfFolder("C:/Сайт", {});
    ASSERT_EQ(drive.rows.size(), 2u);
    EXPECT_EQ(drive.rows[0].text, "C:/");
    EXPECT_EQ(drive.rows[1].path, "C:/Сайт");

    // A network share is one root: its server alone is no folder to open.
    for (const std::string share : {"//server/pages", "//server/pages/"}) {
        // With or without a trailing slash, the share gives one root row and then the subfolder
        // row.
        const FolderRows top = RowsOfFolder(share, {"x"});
        ASSERT_EQ(top.rows.size(), 2u) << share;
        EXPECT_EQ(top.rows[0].path, "//server/pages/");
        EXPECT_EQ(top.rows[1].path, "//server/pages/x");
    }
    // Under a share, the first row shows the whole share with its slash, and the next row shows
    // only the folder's name.
    const FolderRows shared = RowsOfFolder("//server/pages/Сайт", {});
    ASSERT_EQ(shared.rows.size(), 2u);
    EXPECT_EQ(shared.rows[0].text, "//server/pages/");
    EXPECT_EQ(shared.rows[1].text, "Сайт");
    EXPECT_EQ(shared.rows[1].path, "//server/pages/Сайт");

    // An empty folder gives no rows and a current of -1, even when subfolders are passed.
    EXPECT_TRUE(RowsOfFolder("", {"x"}).rows.empty());
    EXPECT_EQ(RowsOfFolder("", {}).current, -1);
}

TEST(FolderRowsTest, SubFoldersAreFoldersButNotHiddenOnes)
{
    test::TempTree tree;
    tree.folder("Папка");
    tree.folder(".hidden");
    tree.write("file.htm", "x");
    // Only folders are returned: the file and the dot-named folder are skipped, and a missing
    // folder gives an empty list rather than an exception.
    std::vector<std::string> names = SubFolders(tree.root());
    EXPECT_EQ(names, std::vector<std::string>{"Папка"});
    EXPECT_TRUE(SubFolders(tree.path("missing")).empty());
}

TEST(VolumesTest, TheRootFirstAndTheDeepestVolumeHoldsAFolder)
{
    std::vector<std::string> roots = {"/mnt/usb", "/boot", "/", "/mnt/usb/inner"};
    // The sorted order puts each parent root before the volumes nested in it.
    SortVolumeRoots(roots);
    EXPECT_EQ(roots, (std::vector<std::string>{"/", "/boot", "/mnt/usb", "/mnt/usb/inner"}));
    // The deepest root matching whole path parts wins, so "/mnt/usbx" falls back to "/" and not to
    // "/mnt/usb".
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/mnt/usb/site", "/mnt/usb"},   {"/mnt/usb", "/mnt/usb"},
        {"/mnt/usbx", "/"},              {"/mnt/usb/inner/a", "/mnt/usb/inner"},
        {"/home", "/"},
    };
    for (const auto& [folder, volume] : cases)
        EXPECT_EQ(VolumeOf(folder, roots), volume) << folder;
    EXPECT_EQ(VolumeOf("D:/site", {"C:/", "D:/"}), "D:/");
    // The label follows two spaces in brackets; an empty label leaves only the root.
    EXPECT_EQ(VolumeText("C:", "SYSTEM"), "C:  [SYSTEM]");
    EXPECT_EQ(VolumeText("/media/usb", ""), "/media/usb");
}

} // namespace
} // namespace sveltra
