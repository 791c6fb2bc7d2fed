#pragma once
// A read-only view of a large plain text on a window of its own, drawn
// with plain GDI: both scroll bars (each shown only while the text
// overflows that way), line wrapping, a caret and a selection by mouse and
// keys. Only the lines on screen are drawn; with wrapping on, the display
// lines of the whole text are counted a slice at a time between the
// window's messages, so a large text never stops the window answering.

#include "win32/TextViewLayout.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sveltra::win32 {

class TextView {
public:
    // Space between the text and the edges of the window, in pixels; with
    // wrapping on, lines wrap at the client width less twice this.
    static constexpr int kMargin = 4;

    // Makes the view as a child window of `parent`, in `font` (the parent
    // keeps it alive) and on `background`. The view lives as long as its window.
    static TextView* Create(HWND parent, int id, const RECT& place, HFONT font, COLORREF background);
    HWND Handle() const { return window_; }

    // Replaces the text; caret and scroll bars go back to the start. LF,
    // CR LF and a lone CR each end a line.
    void SetText(std::u16string text);
    void Clear() { SetText({}); }
    const std::u16string& Text() const { return layout_.Text(); }

    // Lines of the text, breaks not included; an empty text is one line.
    std::size_t LineCount() const { return layout_.LineCount(); }
    std::u16string_view LineText(std::size_t line) const { return layout_.LineText(line); }

    void SetWordWrap(bool on);
    bool WordWrap() const { return wrap_; }
    // Whether the display lines at the present width are known; when they
    // are not, they are being counted and DisplayLinesCounted runs once they are.
    bool DisplayLinesKnown() const { return layout_.Counted(); }
    // The display lines at the present width, counted now if need be.
    std::size_t DisplayLineCount();

    // Positions count characters of Text(), from 0 to its size.
    std::size_t CaretPosition() const { return caret_; }
    std::size_t AnchorPosition() const { return anchor_; }
    void SetCaret(std::size_t position, bool keepAnchor);
    void SelectAll();
    // The text between anchor and caret, line breaks as CR LF.
    std::u16string SelectedText() const;

    // The first display line shown, and the horizontal scroll in pixels.
    std::size_t TopRow() const;
    int ScrollX() const { return scrollX_; }

    // Told when the display lines of a wrapped text have been counted.
    std::function<void()> DisplayLinesCounted;
    // Asked first of every key pressed with the view focused: true when the
    // owner took it as one of its short-cuts.
    std::function<bool(UINT key, bool ctrl, bool shift, bool alt)> ShortCut;
    // A right click or the menu key: where the context menu goes, in screen coordinates.
    std::function<void(POINT)> ContextMenu;

private:
    explicit TextView(HWND window, HFONT font, COLORREF background);
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void MeasureFont();
    int VisibleRows() const;
    std::int64_t WrapWidthFor(int clientWidth) const;
    void Relayout();
    void StartCounting();
    void CountSlice();
    void UpdateScrollBars();
    void ScrollToRow(std::int64_t row);
    void ScrollRows(std::int64_t rows);
    void ScrollXTo(int x);
    void EnsureCaretVisible();
    void ShowCaret();

    // Rows as seen on screen: the top is a line and a display line of it, so
    // that the view can be drawn and scrolled while rows are still counted.
    TextViewLayout::Row RowBelow(const TextViewLayout::Row& row, std::int64_t steps);
    std::size_t PositionAtPoint(POINT point);
    POINT PointOf(std::size_t position);

    void Paint(HDC dc, const RECT& clip);
    void PaintRow(HDC dc, const TextViewLayout::Row& row, int y, const RECT& client);
    void PaintRun(HDC dc, std::size_t start, std::size_t end, std::int64_t& x, std::int64_t originX, int y,
                  int height, bool selected, const RECT& client);

    bool Key(UINT key);
    void Click(POINT point, bool extend);

    HWND window_;
    HFONT font_;
    COLORREF background_;
    TextViewLayout layout_;
    std::vector<int> advances_; // per UTF-16 code, in pixels
    int lineHeight_ = 13;
    int ascent_ = 10;

    bool wrap_ = false;
    std::size_t topLine_ = 0;
    std::size_t topSub_ = 0;
    int scrollX_ = 0;
    bool counting_ = false;

    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::int64_t keptX_ = -1; // x kept by up and down moves through shorter lines
    bool focused_ = false;
    bool selecting_ = false;
};

} // namespace sveltra::win32
