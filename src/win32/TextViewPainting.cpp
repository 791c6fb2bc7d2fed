// The text view's painting: the display lines on screen, off screen first.

#include "win32/TextView.h"

#include "win32/GdiTextMeasure.h"

#include <algorithm>
#include <vector>

namespace sveltra::win32 {

namespace {

// The first display line is drawn this many pixels below the client top; each following row sits
// one lineHeight_ lower.
constexpr int kTopPadding = 1;

// The off-screen picture the view is painted in, put on screen at the end.
class Backbuffer {
public:
    // The bitmap covers only the clip rectangle, at least 1 by 1 so an empty clip still gets a
    // bitmap; the viewport shift lets callers draw in client coordinates while the clip's corner
    // lands at bitmap (0,0).
    Backbuffer(HDC screen, const RECT& area)
        : screen_(screen), area_(area), dc_(CreateCompatibleDC(screen)),
          bitmap_(CreateCompatibleBitmap(screen, std::max<LONG>(1, area.right - area.left),
                                         std::max<LONG>(1, area.bottom - area.top))),
          old_(SelectObject(dc_, bitmap_))
    {
        SetViewportOrgEx(dc_, -area.left, -area.top, nullptr);
    }
    ~Backbuffer()
    {
        // The origin goes back to zero first so that the BitBlt source (0,0) is the bitmap's
        // corner, which is copied to the clip's place on screen.
        SetViewportOrgEx(dc_, 0, 0, nullptr);
        BitBlt(screen_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, dc_, 0, 0,
               SRCCOPY);
        // The old object is selected back before the bitmap is deleted, so the bitmap is no longer
        // held by the DC.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Backbuffer(const Backbuffer&) = delete;
    Backbuffer& operator=(const Backbuffer&) = delete;
    HDC dc() const { return dc_; }

private:
    HDC screen_;
    RECT area_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

} // namespace

void TextView::Paint(HDC screen, const RECT& clip)
{
    RECT client;
    GetClientRect(window_, &client);
    // The buffer is destroyed when Paint returns, after the font is restored, and only then is the
    // picture copied to the screen.
    const Backbuffer buffer(screen, clip);
    const HDC dc = buffer.dc();
    const HBRUSH background = CreateSolidBrush(background_);
    FillRect(dc, &clip, background);
    DeleteObject(background);

    const HGDIOBJ oldFont = SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    Row row = RowAt(topLine_, topSub_);
    // Rows above the clip are still walked, not drawn, so that `row` stays in step with `y`.
    for (int y = kTopPadding; y < clip.bottom; y += lineHeight_) {
        if (y + lineHeight_ > clip.top)
            PaintRow(dc, row, y, client);
        const Row next = RowBelow(row, 1);
        if (next == row)
            break; // the last display line
        row = next;
    }
    SelectObject(dc, oldFont);
}

void TextView::PaintRow(HDC dc, const Row& row, int y, const RECT& client)
{
    // Without wrapping only the part of the line inside the window is drawn,
    // from the character the window's left edge cuts.
    TextPosition start = row.start;
    std::int64_t x = 0;
    std::int64_t originX = kMargin;
    if (!wrap_) {
        Widen(row.line);
        originX = std::int64_t(kMargin) - scrollX_;
        if (scrollX_ > 0) {
            // Backs up one character so that a character straddling the left edge is still drawn
            // in part; x then becomes that character's offset.
            start = std::max(row.start, PositionInLine(row.line, scrollX_) - 1);
            x = XInLine(row.line, start);
        }
    }
    // Unfocused, both ends clamp to `start`, so the whole row paints as one unselected run.
    const TextPosition selectionStart = focused_ ? caret_.selectionStart() : 0;
    const TextPosition selectionEnd = focused_ ? caret_.selectionEnd() : 0;
    const TextPosition end = row.end;
    // For example, row [10,20) with selection [15,30) gives runs 10–15 plain, 15–20 selected and
    // an empty 20–20.
    const TextPosition cut1 = std::clamp(selectionStart, start, end);
    const TextPosition cut2 = std::clamp(selectionEnd, start, end);
    PaintRun(dc, start, cut1, x, originX, y, false, client);
    PaintRun(dc, cut1, cut2, x, originX, y, true, client);
    PaintRun(dc, cut2, end, x, originX, y, false, client);
    // A selected line break shows as a space's width of selection.
    if (selectionStart <= end && end < selectionEnd && end == lines_.lineEnd(row.line) && end < lines_.size()) {
        const RECT mark{LONG(originX + x), y, LONG(originX + x + std::max(1, measure_->AdvanceOf(u' '))),
                        y + lineHeight_};
        FillRect(dc, &mark, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
}

void TextView::PaintRun(HDC dc, TextPosition start, TextPosition end, std::int64_t& x, std::int64_t originX, int y,
                        bool selected, const RECT& client)
{
    // `x` carries across the three runs by reference, so a run starting past the right edge is
    // skipped.
    if (start >= end || originX + x >= client.right)
        return;
    const char16_t* text = lines_.chars();
    std::vector<wchar_t> chars;
    std::vector<INT> advances;
    const std::int64_t left = x;
    for (TextPosition i = start; i < end && originX + x < client.right; ++i) {
        const char16_t c = text[i];
        // Tabs are drawn as the room to their stop; the layout measured them so.
        const std::int64_t next = Extend(x, i, i + 1);
        chars.push_back(c == u'\t' ? L' ' : wchar_t(c));
        // Giving each character's own advance makes the glyphs land exactly on the layout's x
        // positions.
        advances.push_back(INT(next - x));
        x = next;
    }
    if (selected) {
        // The band is filled before the text because the background mode is transparent.
        const RECT band{LONG(originX + left), y, LONG(originX + x), y + lineHeight_};
        FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    }
    ExtTextOutW(dc, int(originX + left), y, 0, nullptr, chars.data(), UINT(chars.size()), advances.data());
}

} // namespace sveltra::win32
