// The main window's commands on a folder of real pages, through a recording
// window: what each command does to the files, and what it asks the window
// to show, in order.

#include "RecordingMainView.h"
#include "TempTree.h"
#include "window/MainWindow.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace sveltra {
namespace {

using Calls = std::vector<std::string>;

// The fixture holds a page with doubled spaces and two trailing breaks, a page with trailing
// spaces, and a folder whose name ends in .htm. The spaces and empty-line flags are on. FormCreate
// runs once, and its calls are cleared so each test sees only its own.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree_.write("a.htm", "<p>  a  </p>\n\n");
        tree_.write("b.htm", "<p>b</p>   \n");
        tree_.folder("sub.htm");
        view_.folder = tree_.root();
        view_.flags.Probels = true;
        view_.flags.Empty = true;
        window_.FormCreate();
        view_.calls.clear();
    }

    test::TempTree tree_;
    test::RecordingMainView view_;
    // Declared after the view, so the view passed to the window is constructed first.
    MainWindow window_{view_};
};

// A separate view and window record creation from scratch. The count message says 2 because the
// folder is not counted as a file.
TEST_F(MainWindowTest, CreatingReadsTheListShowsItsFiguresAndSelectsTheFirstFile)
{
    test::RecordingMainView view;
    view.folder = tree_.root();
    MainWindow window(view);
    window.FormCreate();
    EXPECT_TRUE(window.WorkList);
    EXPECT_EQ(view.calls, (Calls{"read", "path " + tree_.root(), "count Всего 2 файла(ов)", "select 0"}));

    // A first read that fails still shows the figures of the empty list, then
    // the error goes on to the error box.
    test::RecordingMainView failing;
    failing.folder = tree_.root();
    failing.failRead = true;
    MainWindow broken(failing);
    // The read error escapes FormCreate. The list figures are shown first, and no file is
    // selected.
    EXPECT_THROW(broken.FormCreate(), EInOutError);
    EXPECT_TRUE(broken.WorkList);
    EXPECT_EQ(failing.calls, (Calls{"read", "path " + tree_.root(), "count Всего 0 файла(ов)"}));
}

// Through view_.tag the recording view notes the window's Tag while each file is listed. It must
// read 1 for both files and be 0 again afterwards. Both pages lose their extra spaces and blank
// lines and end in CR LF.
TEST_F(MainWindowTest, OptimizeAllRewritesEveryListedFileWithTheFlagSetAndTheWindowBusy)
{
    window_.Tag = 0;
    view_.tag = &window_.Tag;
    window_.TBut_AllClick();
    EXPECT_EQ(tree_.read("a.htm"), "<p> a </p>\r\n"); // the window writes CR LF
    EXPECT_EQ(tree_.read("b.htm"), "<p>b</p>\r\n");
    EXPECT_EQ(view_.tagsWhileListing, (std::vector<int>{1, 1}));
    EXPECT_EQ(window_.Tag, 0);
    // The list is read anew once the window is usable again.
    EXPECT_EQ(view_.calls, (Calls{"busy", "not busy", "read"}));
}

// Even when the folder is missing and the command throws, Tag returns to 0, the window is made
// usable again, the list is re-read, and a.htm is left unchanged.
TEST_F(MainWindowTest, OptimizeAllStopsAtTheFirstErrorAndLeavesTheWindowUsable)
{
    view_.folder = tree_.path("gone");
    EXPECT_THROW(window_.TBut_AllClick(), std::exception);
    EXPECT_EQ(window_.Tag, 0);
    EXPECT_EQ(view_.calls, (Calls{"busy", "not busy", "read"}));
    EXPECT_EQ(tree_.read("a.htm"), "<p>  a  </p>\n\n");
}

// Each command is tried with no selection (-1) and with the folder sub.htm selected. After each
// try the listed names are cut back to the two pages.
TEST_F(MainWindowTest, CommandsWithoutASelectedFileSaySo)
{
    const std::string choose = "message Выберите файл для просмотра !";
    struct Case {
        const char* name;
        void (MainWindow::*command)();
        int tag;
        Calls calls;
    };
    const std::vector<Case> cases = {
        {"optimize selected", &MainWindow::TBut_OneClick, 0, {"message Выберите файл для оптимизации !"}},
        // Inside a batch a file that went missing is passed over in silence.
        {"optimize selected in a batch", &MainWindow::TBut_OneClick, 1, {}},
        {"browser", &MainWindow::TBut_BrauzClick, 0, {choose}},
        {"viewer", &MainWindow::TBut_TextClick, 0, {choose}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int selected : {-1, 2 /* a folder named like a page */}) {
            if (selected == 2)
                view_.listed.push_back("sub.htm");
            view_.selected = selected;
            view_.calls.clear();
            window_.Tag = c.tag;
            (window_.*c.command)();
            EXPECT_EQ(view_.calls, c.calls);
            view_.listed.resize(2);
        }
    }
    // With nothing listed, optimizing all reports an empty folder.
    view_.listed.clear();
    view_.calls.clear();
    window_.Tag = 0;
    window_.TBut_AllClick();
    EXPECT_EQ(view_.calls, (Calls{"message Папка не содержит файлов !"}));
}

// Index 1 is b.htm. Optimizing the selected file records no call, yet it rewrites b.htm and leaves
// a.htm as it was.
TEST_F(MainWindowTest, CommandsOnTheSelectedFile)
{
    view_.selected = 1;
    const std::string path = tree_.path("b.htm");
    window_.TBut_BrauzClick();
    window_.TBut_TextClick();
    window_.TBut_HelpClick();
    window_.TBut_OneClick();
    EXPECT_EQ(view_.calls, (Calls{"browser " + path, "view " + path, "help"}));
    EXPECT_EQ(tree_.read("b.htm"), "<p>b</p>\r\n");
    EXPECT_EQ(tree_.read("a.htm"), "<p>  a  </p>\n\n");
}

// A step within the list selects the neighbour and views it. A step past either end, or from no
// selection, only beeps.
TEST_F(MainWindowTest, PreviousAndNextStepThroughTheListAndBeepAtEitherEnd)
{
    struct Case {
        int selected;
        int step;
        Calls calls;
    };
    const std::string a = tree_.path("a.htm");
    const std::string b = tree_.path("b.htm");
    const std::vector<Case> cases = {
        {0, +1, {"select 1", "view " + b}},
        {1, -1, {"select 0", "view " + a}},
        {0, -1, {"beep"}},
        {1, +1, {"beep"}},
        {-1, -1, {"beep"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selected) + " by " + std::to_string(c.step));
        view_.selected = c.selected;
        view_.calls.clear();
        window_.ShowNeighbourFile(c.step);
        EXPECT_EQ(view_.calls, c.calls);
    }
}

// Only character 27, Escape, is handled and records "close". The second spaces box takes the first
// box's checked state on each click.
TEST_F(MainWindowTest, EscapeClosesAndTheSecondSpacesBoxFollowsTheFirst)
{
    EXPECT_FALSE(window_.FormKeyPress(U'a'));
    EXPECT_TRUE(window_.FormKeyPress(27));
    view_.spacesChecked = false;
    window_.CBox_ProbelsClick();
    view_.spacesChecked = true;
    window_.CBox_ProbelsClick();
    EXPECT_EQ(view_.calls, (Calls{"close", "spaces2 off", "spaces2 on"}));
}

} // namespace
} // namespace sveltra
