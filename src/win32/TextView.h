#pragma once
// A read-only view of a large plain text on a window of its own, drawn
// with plain GDI: both scroll bars (each shown only while the text
// overflows that way), line wrapping, a caret and a selection by mouse and
// keys. Only the lines on screen are drawn; with wrapping on, the display
// lines of the whole text are counted a slice at a time between the
// window's messages, so a large text never stops the window answering.

#include "viewer/CaretModel.h"
#include "viewer/TextLines.h"
#include "viewer/WrapMap.h"

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace sveltra::win32 {

class GdiTextMeasure;

class TextView {
public:
    // Space between the text and the edges of the window, in pixels; with
    // wrapping on, lines wrap at the client width less twice this.
    static constexpr int kMargin = 4;

    ~TextView();
    TextView(const TextView&) = delete;
    TextView& operator=(const TextView&) = delete;

    // Makes the view as a child window of `parent`, in `font` (the parent
    // keeps it alive) and on `background`. The view lives as long as its window.
    static TextView* Create(HWND parent, int id, const RECT& place, HFONT font, COLORREF background);
    HWND Handle() const { return window_; }

    // Replaces the text; caret and scroll bars go back to the start. LF,
    // CR LF and a lone CR each end a line.
    void SetText(std::u16string text);
    void Clear() { SetText({}); }
    const std::u16string& Text() const { return lines_.text(); }

    // Lines of the text, breaks not included; an empty text is one line.
    std::size_t LineCount() const { return std::size_t(lines_.lineCount()); }
    std::u16string_view LineText(std::size_t line) const { return lines_.lineText(TextPosition(line)); }

    void SetWordWrap(bool on);
    bool WordWrap() const { return wrap_; }
    // Whether the display lines at the present width are known; when they
    // are not, they are being counted and DisplayLinesCounted runs once they are.
    bool DisplayLinesKnown() const { return !wrap_ || MapValid(); }
    // How long a count may run at once, before it goes on between messages:
    // long enough that a text of ordinary size shows its figures without
    // waiting. Zero sends every count to the messages (the tests use it so
    // that a fast machine cannot finish in the first slice).
    std::chrono::milliseconds FirstCountSlice{60};
    // The display lines at the present width, counted now if need be, and
    // the text of one of them, its line break not included.
    std::size_t DisplayLineCount();
    std::u16string_view DisplayLineText(std::size_t row);

    // Positions count characters of Text(), from 0 to its size.
    std::size_t CaretPosition() const { return std::size_t(caret_.position()); }
    std::size_t AnchorPosition() const { return std::size_t(caret_.anchor()); }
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
    // A display line: the stretch [start, end) of text line `line`, its
    // `sub`th display line.
    struct Row {
        TextPosition line = 0;
        TextPosition sub = 0;
        TextPosition start = 0;
        TextPosition end = 0;
        bool operator==(const Row&) const = default;
    };

    TextView(HWND window, HFONT font, COLORREF background);
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void MeasureFont();
    int VisibleRows() const;
    double WrapWidth() const;
    void Relayout();
    void Count(bool wait);
    void CountSlice();
    void StopCounting();
    void UpdateScrollBars();
    void ScrollToRow(std::int64_t row);
    void ScrollRows(std::int64_t rows);
    void ScrollXTo(int x);
    void EnsureCaretVisible();
    void ShowCaret();
    void MoveCaret(TextPosition position, bool keepAnchor);

    // The display lines as the view lays them out: from the count where it
    // is valid for the present width, else line by line as they are met, so
    // that the view is drawn and scrolled while the count goes on.
    bool MapValid() const;
    std::int64_t Extend(std::int64_t x, TextPosition start, TextPosition end) const;
    const std::vector<TextPosition>& PieceRows(const TextLines::Piece& piece);
    TextPosition RowsOf(TextPosition line);
    Row RowAt(TextPosition line, TextPosition sub);
    Row RowOf(TextPosition position);
    Row RowBelow(const Row& row, std::int64_t steps);
    // Without wrapping: x of a position from its line's start, and the
    // position nearest an x; a long line's pieces are measured once.
    std::int64_t XInLine(TextPosition line, TextPosition position);
    TextPosition PositionInLine(TextPosition line, std::int64_t x);
    const std::vector<std::int64_t>& PieceX(TextPosition line);
    // Takes `line`'s width into the widest known; true when it was wider.
    bool Widen(TextPosition line);
    TextPosition PositionInRow(const Row& row, std::int64_t x);
    std::int64_t XInRow(const Row& row, TextPosition position);
    TextPosition PositionAtPoint(POINT point);
    POINT PointOf(TextPosition position);

    void Paint(HDC dc, const RECT& clip);
    void PaintRow(HDC dc, const Row& row, int y, const RECT& client);
    void PaintRun(HDC dc, TextPosition start, TextPosition end, std::int64_t& x, std::int64_t originX, int y,
                  bool selected, const RECT& client);

    bool Key(UINT key);

    HWND window_;
    HFONT font_;
    COLORREF background_;
    int lineHeight_ = 13;

    // The text, held once; first, so that it goes last: the others read it,
    // and the map's workers until the map is gone.
    TextLines lines_;
    WrapMap wrapMap_{lines_};
    CaretModel caret_{lines_};
    GdiTextMeasure* measure_ = nullptr; // the map's
    std::unique_ptr<WrapBreaker> breaker_;
    // The widest line without wrapping as far as known: the longest one's at
    // first, widened by any wider line drawn or reached by the caret.
    std::int64_t widest_ = 0;
    std::unordered_map<TextPosition, std::vector<TextPosition>> pieceRows_; // by piece start, at wrapWidth_
    std::unordered_map<TextPosition, std::vector<std::int64_t>> pieceX_; // per line in pieces
    double rowsWidth_ = -1; // the width pieceRows_ holds rows for

    bool wrap_ = false;
    TextPosition topLine_ = 0;
    TextPosition topSub_ = 0;
    int scrollX_ = 0;
    bool timer_ = false;
    bool relayingOut_ = false;
    bool relayoutAgain_ = false; // a bar came or went while laying out

    bool focused_ = false;
    bool selecting_ = false;
};

} // namespace sveltra::win32
