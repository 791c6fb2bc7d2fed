// The Windows text view on a real window (under wine, on the test's X server).

#include "win32/GdiTextMeasure.h"
#include "win32/TextView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using sveltra::win32::TextView;

// Passed as the last argument of TextView::Create, in the same 0x00BBGGRR layout as any COLORREF.
constexpr COLORREF kGrey = RGB(224, 224, 224);

// A top-level window holding one text view of `width` x `height` client pixels.
class TextViewTest : public testing::Test {
protected:
    // A negative height asks GDI for a character height of 11 logical units, not a cell height.
    // The host is a plain STATIC window, and the view inside it is 400 by 300 with id 1.
    void SetUp() override
    {
        font_ = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
        host_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
        // An ASSERT in SetUp ends the test before the body runs, so no test touches a null view
        // when no display is available.
        ASSERT_NE(host_, nullptr) << "no window could be made: is a display there?";
        view_ = TextView::Create(host_, 1, RECT{0, 0, 400, 300}, font_, kGrey);
        ASSERT_NE(view_, nullptr);
    }
    // Destroying the host destroys its child view with it. The font is deleted only after that, so
    // it is never deleted while a window that was given it still exists.
    void TearDown() override
    {
        if (host_)
            DestroyWindow(host_);
        DeleteObject(font_);
    }
    // SWP_NOMOVE keeps the view's position and SWP_NOZORDER its stacking, so only the size
    // changes.
    void Resize(int width, int height)
    {
        SetWindowPos(view_->Handle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE);
    }
    // Dispatches every message already queued and returns without waiting. The large-text test
    // pairs it with a timed wait.
    static void Pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
    // Words enough to fill `lines` lines of the view several times over.
    static std::u16string Prose(int words)
    {
        std::u16string text;
        for (int i = 0; i < words; ++i)
            text += (i % 3 == 0) ? u"Привет " : u"wrapping words ";
        return text;
    }

    HFONT font_ = nullptr;
    HWND host_ = nullptr;
    TextView* view_ = nullptr;
};

// A lone \r and a lone \n each end a line, and \r\n ends one line. So "a\r\nb" has 2 lines while
// "a\n\rb" has 3. Empty text has one empty line, and a trailing break adds an empty last line.
TEST_F(TextViewTest, EachLineBreakEndsALine)
{
    struct Case {
        std::u16string_view text;
        std::size_t lines;
        std::u16string_view last;
    };
    const Case cases[] = {
        {u"", 1, u""},          {u"abc", 1, u"abc"},    {u"abc\r\n", 2, u""},   {u"a\nb\n", 3, u""},
        {u"a\rb", 2, u"b"},     {u"\r\n", 2, u""},      {u"a\r\rb", 3, u"b"},   {u"a\n\rb", 3, u"b"},
        {u"a\r\nb", 2, u"b"},
    };
    for (const Case& c : cases) {
        view_->SetText(std::u16string(c.text));
        // &c - cases is the case's index in the array, printed so a failure names its case.
        EXPECT_EQ(view_->LineCount(), c.lines) << "case " << &c - cases;
        EXPECT_EQ(view_->DisplayLineCount(), c.lines) << "unwrapped, one display line a line";
        EXPECT_EQ(view_->LineText(view_->LineCount() - 1), c.last) << "case " << &c - cases;
    }
}

// Four lines: "short", the long prose line, "last", and the empty line after the final break.
TEST_F(TextViewTest, WrappingFollowsTheWidthAndGoesBackWhenOff)
{
    view_->SetText(u"short\r\n" + Prose(60) + u"\r\nlast\r\n");
    EXPECT_EQ(view_->DisplayLineCount(), 4u);

    view_->SetWordWrap(true);
    const std::size_t wide = view_->DisplayLineCount();
    EXPECT_GT(wide, 6u) << "the long line takes several display lines";
    // At 250 pixels the long line needs more display lines than at 400.
    Resize(250, 300);
    const std::size_t narrow = view_->DisplayLineCount();
    EXPECT_GT(narrow, wide);
    Resize(400, 300);
    // Going back to 400 pixels must give the first count again, so the count follows the current
    // width and keeps nothing from the narrower one.
    EXPECT_EQ(view_->DisplayLineCount(), wide) << "the same width gives the same count";

    view_->SetWordWrap(false);
    EXPECT_EQ(view_->DisplayLineCount(), 4u);
    // Five, four and the prose length are the three lines' characters. Each \r\n adds only one, so
    // the stored text holds one character per line break.
    EXPECT_EQ(view_->Text().size(), 5 + 1 + Prose(60).size() + 1 + 4 + 1) << "the text is left as it was";
}

// The display lines the count finds are the ones drawn: one after another
// they are the text, each line's in order, whatever breaks them (the shared
// breaker, the font's own breaking, a long line's pieces).
TEST_F(TextViewTest, DisplayLinesCountedAreTheLinesDrawn)
{
    // The text mixes a tab, ideographs with kana, Latin and Cyrillic words, an empty line, one
    // line of 9000 characters, and a last line with no break after it.
    std::u16string text = u"plain words and more words\tafter a tab\n";
    text += u"漢字かな交じりの文と English words 混在" + Prose(30) + u"\n";
    text += u"\n";
    for (int i = 0; i < 900; ++i)
        text += u"long line ";
    text += u"\nПоследняя строка";
    view_->SetText(text);
    // Wrap is switched on after each resize and off at the end of each pass, so every pass counts
    // afresh at its own width.
    for (const int width : {400, 170}) {
        Resize(width, 300);
        view_->SetWordWrap(true);
        const std::size_t rows = view_->DisplayLineCount();
        std::u16string joined;
        for (std::size_t row = 0; row < rows; ++row) {
            const std::u16string_view shown = view_->DisplayLineText(row);
            joined += shown;
            // Display lines carry no break character. When the next character of the text is '\n',
            // the loop adds it, so the empty third line comes back as a bare break.
            if (joined.size() < text.size() && text[joined.size()] == u'\n')
                joined += u'\n';
        }
        EXPECT_EQ(joined, text) << "at " << width << " px, " << rows << " display lines";
        // The lower bound in numbers: at 400 px it is 4 + 45000 / 400 = 116, and at 170 px it is 4
        // + 45000 / 170 = 268.
        EXPECT_GT(rows, 4u + 900 * 10 * 5 / std::size_t(width));
        view_->SetWordWrap(false);
    }
}

// Sending WM_SETFONT with a font twice the height must raise the count by more than half. Sending
// the old font back must restore the exact count. The large font is deleted only after the view
// has been switched back.
TEST_F(TextViewTest, ANewFontIsMeasuredAnew)
{
    view_->SetText(Prose(80));
    view_->SetWordWrap(true);
    const std::size_t small = view_->DisplayLineCount();
    const HFONT large = CreateFontW(-22, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
    // A TRUE lParam asks the view to redraw with the new font.
    SendMessageW(view_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
    EXPECT_GT(view_->DisplayLineCount(), small + small / 2) << "twice the height, about twice the lines";
    SendMessageW(view_->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    EXPECT_EQ(view_->DisplayLineCount(), small);
    DeleteObject(large);
}

// Where the font's own breaking starts display lines, for text the shared
// line breaker leaves to it: widths are given in the font's advances.
TEST_F(TextViewTest, MeasureBreaksAfterSpacesAroundIdeographsAndAnywhereInLongWords)
{
    const HDC dc = GetDC(view_->Handle());
    sveltra::win32::GdiTextMeasure measure(dc, font_);
    ReleaseDC(view_->Handle(), dc);
    // Sums the font's advance for each character, so every case width is exactly the width of the
    // quoted text. For example, width(u"丁aa ") is four advances.
    const auto width = [&measure](std::u16string_view text) {
        double x = 0;
        for (const char16_t c : text)
            x += measure.AdvanceOf(c);
        return x;
    };
    using Starts = std::vector<sveltra::TextPosition>;
    struct Case {
        std::u16string_view text;
        double width;
        Starts starts;
    };
    // RowStarts gives the position where each display row begins. In the first case "bb" does not
    // fit after "丁aa ", so row two starts at 4 and the space stays on row one. The fifth case
    // breaks after the ideograph at 1, then inside the word at 4. Empty text is one row starting
    // at 0.
    const Case cases[] = {
        // Spaces hang past the edge: the second word starts the next line.
        {u"丁aa bb", width(u"丁aa "), {0, 4}},
        {u"丁aa bb", width(u"丁aa bb"), {0}},
        // Between ideographs a line may break anywhere.
        {u"丁丁丁丁", width(u"丁丁"), {0, 2}},
        // A word wider than the line breaks where the line ends, but only
        // where the line has no better place.
        {u"աբգդեզ", width(u"աբգ"), {0, 3}},
        {u"丁abcdef", width(u"丁abc"), {0, 1, 4}},
        {u"", 10, {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measure.RowStarts(c.text, c.width), c.starts) << "case " << &c - cases;
    // Four ideographs at one ideograph's width give four rows.
    EXPECT_EQ(measure.LayoutRows(u"丁丁丁丁", width(u"丁")), 4);
}

// The first line has 300 characters and the second 200. The ASSERT confirms that in this font the
// shorter second line is the wider one.
TEST_F(TextViewTest, TheCaretReachesTheEndOfAWideLineThatIsNotTheLongest)
{
    const std::u16string narrow(300, u'i');
    const std::u16string wide(200, u'Ш');
    view_->SetText(narrow + u"\n" + wide);
    const HDC dc = GetDC(view_->Handle());
    sveltra::win32::GdiTextMeasure measure(dc, font_);
    ReleaseDC(view_->Handle(), dc);
    ASSERT_GT(200 * measure.AdvanceOf(u'Ш'), 300 * measure.AdvanceOf(u'i')) << "the shorter line is the wider";

    // A false second argument moves the caret without extending a selection. The caret starts one
    // character before the end of the wide line.
    view_->SetCaret(view_->Text().size() - 1, false);
    SendMessageW(view_->Handle(), WM_KEYDOWN, VK_END, 0);
    RECT client;
    GetClientRect(view_->Handle(), &client);
    EXPECT_EQ(view_->CaretPosition(), view_->Text().size());
    // The visible right edge in text coordinates is the scroll offset plus the client width, less
    // a margin on each side. End must scroll it to at least the wide line's width.
    EXPECT_GE(view_->ScrollX() + client.right - 2 * TextView::kMargin, 200 * measure.AdvanceOf(u'Ш'))
        << "scrolled far enough to show the caret at the wide line's end";
}

// A hundred thousand lines of 4 to 43 words. With FirstCountSlice cleared, switching wrap on
// returns before the display lines are known.
TEST_F(TextViewTest, LargeTextIsCountedBetweenMessages)
{
    std::u16string text;
    for (int i = 0; i < 100000; ++i)
        text += Prose(4 + i % 40) + u"\n";
    view_->SetText(text);
    int told = 0;
    view_->DisplayLinesCounted = [&told] { ++told; };
    view_->FirstCountSlice = {};
    view_->SetWordWrap(true);
    ASSERT_FALSE(view_->DisplayLinesKnown()) << "a text this large is counted after the switch returns";

    // Waits up to 100 ms at a time for any message, then dispatches what arrived, because the
    // count progresses only as messages are handled. It gives up after two minutes.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!view_->DisplayLinesKnown() && std::chrono::steady_clock::now() < until) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        Pump();
    }
    ASSERT_TRUE(view_->DisplayLinesKnown());
    // DisplayLinesCounted must be called once, when the count completes, and not once per slice.
    EXPECT_EQ(told, 1);
    const std::size_t counted = view_->DisplayLineCount();

    // Counted at once, the same text at the same width gives the same count.
    TextView* other = TextView::Create(host_, 2, RECT{0, 0, 400, 300}, font_, kGrey);
    other->SetText(text);
    other->SetWordWrap(true);
    EXPECT_EQ(other->DisplayLineCount(), counted);
    // Every line takes at least one display line and some wrap, so the total exceeds the 100000
    // text lines.
    EXPECT_GT(counted, 100000u);
}

// Positions 1 to 4 of "ab\ncd\r\nef" cover "b", the break and "c". Each break copies as \r\n,
// whether it was \n or \r\n in the text.
TEST_F(TextViewTest, SelectionCopiesWithCrLfBreaks)
{
    view_->SetText(u"ab\ncd\r\nef");
    view_->SetCaret(1, false);
    view_->SetCaret(4, true);
    EXPECT_EQ(view_->SelectedText(), u"b\r\nc");
    view_->SelectAll();
    EXPECT_EQ(view_->SelectedText(), u"ab\r\ncd\r\nef");
    // Moving the caret without extending clears the selection.
    view_->SetCaret(2, false);
    EXPECT_EQ(view_->SelectedText(), u"");
}

// Ctrl is marked as held in this thread's keyboard state so the view sees it when handling the
// keys. The state is set back at the end.
TEST_F(TextViewTest, OwnerShortCutsComeBeforeTheCaretKeys)
{
    view_->SetText(u"one two three");
    view_->SetCaret(8, false);
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);

    UINT seen = 0;
    bool ctrl = false;
    // Returning true claims the key. Only Left is claimed here, and the Shift and Alt flags are
    // ignored.
    view_->ShortCut = [&](UINT key, bool withCtrl, bool, bool) {
        seen = key;
        ctrl = withCtrl;
        return key == VK_LEFT;
    };
    SendMessageW(view_->Handle(), WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(seen, UINT(VK_LEFT));
    EXPECT_TRUE(ctrl);
    EXPECT_EQ(view_->CaretPosition(), 8u) << "Ctrl+Left taken by the owner moves no caret";

    SendMessageW(view_->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
    // From 8, the start of "three", Ctrl+Right moves by word to the text's end at 13.
    EXPECT_EQ(view_->CaretPosition(), 13u) << "a key the owner leaves moves the caret (by word with Ctrl)";

    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// MAKELPARAM packs x into the low word and y into the high word. "first\n" is six characters, so
// the second line begins at 6.
TEST_F(TextViewTest, ClickPutsTheCaretAtTheCharacterThere)
{
    view_->SetText(u"first\nsecond line\nthird");
    SendMessageW(view_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 20));
    SendMessageW(view_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(1, 20));
    EXPECT_EQ(view_->CaretPosition(), 6u) << "the start of the second line";
    // Shift extends from the caret at 6. A click at x 390, past the line's end, selects up to that
    // line's end.
    SendMessageW(view_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(390, 20));
    SendMessageW(view_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(390, 20));
    EXPECT_EQ(view_->SelectedText(), u"second line") << "shift-click past the end selects to the line's end";
}

} // namespace
