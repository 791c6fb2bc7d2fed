// The viewer's commands through a recording window: loading a file with its
// caption and figures, a file that cannot be read, wrapping, copying and
// stepping through the list.

#include "FakeCharsets.h"
#include "TempTree.h"
#include "files/PlatformErrors.h"
#include "window/ViewerWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sveltra {
namespace {

using Calls = std::vector<std::string>;

// Its text area counts one display line per line, or `wrappedLines` with
// wrapping on, once `countKnown`.
class RecordingViewerView final : public ViewerWindowView {
public:
    std::u16string text;
    bool wrap = false;
    bool countKnown = true;
    long long wrappedLines = 0;
    std::u16string selection;
    bool shown = false;
    Calls calls;

    std::string ReadableName(const std::string& path) const override { return "[" + path + "]"; }
    void SetTitle(const std::string& title) override { calls.push_back("title " + title); }
    void SetBusy(bool busy) override { calls.push_back(busy ? "busy" : "not busy"); }
    void SetText(std::u16string given) override
    {
        text = std::move(given);
        calls.push_back("text of " + std::to_string(text.size()));
    }
    bool WrapOn() const override { return wrap; }
    void SetWrap(bool on) override
    {
        wrap = on;
        calls.push_back(on ? "wrap on" : "wrap off");
    }
    bool DisplayLinesKnown() override { return countKnown; }
    long long DisplayLineCount() override
    {
        return wrap ? wrappedLines : 1 + std::count(text.begin(), text.end(), u'\n');
    }
    bool LastLineEmpty() const override { return text.empty() || text.back() == u'\n'; }
    std::u16string SelectedText() const override { return selection; }
    void ShowSize(const std::string& label) override { calls.push_back("size " + label); }
    void ShowLineCount(const std::string& label) override { calls.push_back("count " + label); }
    bool Shown() const override { return shown; }
    void ShowWindow() override
    {
        shown = true;
        calls.push_back("show");
    }
    void HideWindow() override
    {
        shown = false;
        calls.push_back("hide");
    }
    void CopyToClipboard(const std::u16string& copied) override
    {
        calls.push_back("copy of " + std::to_string(copied.size()));
    }
    void AskForNeighbour(int step) override { calls.push_back("neighbour " + std::to_string(step)); }
};

class ViewerWindowTest : public ::testing::Test {
protected:
    test::TempTree tree_;
    test::FakeCharsets charsets_;
    RecordingViewerView view_;
    ViewerWindow viewer_{view_, charsets_};
};

TEST_F(ViewerWindowTest, ShowingAFileSetsCaptionTextAndFiguresThenTheWindow)
{
    tree_.write("a.htm", "one\ntwo\r\n");
    const std::string path = tree_.path("a.htm");
    viewer_.ShowFile(path);
    EXPECT_EQ(view_.text, u"one\ntwo\r\n");
    // Held as CR LF the lone LF takes a byte more; the empty last line is not
    // counted. The busy pointer stays until the window is up.
    EXPECT_EQ(view_.calls, (Calls{"title Просмотр файла - [" + path + "]", "busy", "text of 0", "text of 9",
                                  "size Размер файла -  10 Байт.    ",
                                  "count Всего строк без учета переноса -  2", "show", "not busy"}));

    // Shown already, it takes the next file where it stands.
    view_.calls.clear();
    viewer_.ShowFile(path);
    EXPECT_EQ(std::count(view_.calls.begin(), view_.calls.end(), "show"), 0);
}

TEST_F(ViewerWindowTest, AFileThatCannotBeReadLeavesTheOldFiguresAndAnEmptyText)
{
    view_.text = u"old";
    const std::string path = tree_.path("gone.htm");
    EXPECT_THROW(viewer_.ShowFile(path), EFOpenError);
    EXPECT_EQ(view_.calls, (Calls{"title Просмотр файла - [" + path + "]", "busy", "text of 0", "not busy"}));
}

TEST_F(ViewerWindowTest, WrappingTogglesAndTheCountFollowsOnceKnown)
{
    tree_.write("a.htm", "x");
    viewer_.ShowFile(tree_.path("a.htm"));
    view_.calls.clear();
    view_.wrappedLines = 5;
    view_.countKnown = false;
    viewer_.N_WrapClick();
    view_.countKnown = true;
    viewer_.ShowLineCount(); // as when the count is done
    viewer_.FormResize();
    viewer_.N_WrapClick();
    viewer_.FormResize(); // without wrapping a width changes no count
    EXPECT_EQ(view_.calls, (Calls{"wrap on", "count Всего строк с учетом переноса -  ",
                                  "count Всего строк с учетом переноса -  5",
                                  "count Всего строк с учетом переноса -  5", "wrap off",
                                  "count Всего строк без учета переноса -  1"}));
}

TEST_F(ViewerWindowTest, CopyNavigationAndClose)
{
    viewer_.N_CopyClick(); // nothing selected: the clipboard keeps what it had
    view_.selection = u"sel";
    viewer_.N_CopyClick();
    viewer_.N_PrevClick();
    viewer_.N_NextClick();
    view_.shown = true;
    viewer_.N_CloseClick();
    EXPECT_EQ(view_.calls, (Calls{"copy of 3", "neighbour -1", "neighbour 1", "hide"}));
}

} // namespace
} // namespace sveltra
