/*
 * A read-only text view with its own window class: the text is kept as lines, there is a caret
 * with a selection, and the text is shown either as unwrapped lines scrolled sideways or as
 * display lines wrapped at the client width. Procedure builds the TextView on WM_NCCREATE from the
 * CreateArgs that Create passes, deletes it on WM_NCDESTROY, and sends every other message to
 * Handle. With wrapping on, the wrap map counts display lines in slices of time: a first slice in
 * Count, then timer slices in CountSlice. Until that count is valid, rows are laid out piece by
 * piece on demand and cached in pieceRows_. A row is a (line, sub) pair with the span of text it
 * shows, and most scroll, caret and hit-test code takes one of two paths: by global row index when
 * the map is valid or wrapping is off, or else by stepping line by line.
 */
#include "win32/TextView.h"

#include "viewer/LineBreakRules.h"
#include "win32/GdiTextMeasure.h"

#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <utility>

namespace sveltra::win32 {

namespace {

constexpr wchar_t kClassName[] = L"SveltraTextView";
constexpr UINT_PTR kCountTimer = 1;
// The time given to each timer slice of the wrap count; between slices the window goes on
// answering its messages.
constexpr auto kSlice = std::chrono::milliseconds(25);
// The pixels above the first row: row k starts at kTopPadding + k * lineHeight_.
constexpr int kTopPadding = 1;
// The rows scrolled per wheel notch of WHEEL_DELTA.
constexpr int kWheelRows = 3;
// Pieces whose display lines are kept for drawing; more are forgotten.
constexpr std::size_t kKeptPieces = 4096;

// Handed through lpCreateParams so that Procedure can build the view at WM_NCCREATE; it lives on
// Create's stack, which is enough because CreateWindowExW sends that message before it returns.
struct CreateArgs {
    HFONT font;
    COLORREF background;
};

// True while the key is held, from the high bit of GetKeyState, which reflects the key state at
// the time of the message being handled.
bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

// True when the shared line breaker knows every UTF-16 unit of the text; an empty text also gives
// true.
bool AllKnown(std::u16string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return KnownToLineBreaker(c); });
}

} // namespace

TextView* TextView::Create(HWND parent, int id, const RECT& place, HFONT font, COLORREF background)
{
    // The static initializer runs once, so the class is registered only on the first call; if that
    // registration failed, every later call returns null as well.
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &TextView::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_IBEAM);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    if (!registered)
        return nullptr;
    CreateArgs args{font, background};
    const HWND window = CreateWindowExW(
        WS_EX_CLIENTEDGE, kClassName, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL, place.left,
        place.top, place.right - place.left, place.bottom - place.top, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), &args);
    // The view object was made by Procedure during CreateWindowExW and is read back from the
    // window's user data; a window that failed to be created gives null.
    return window ? reinterpret_cast<TextView*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

TextView::TextView(HWND window, HFONT font, COLORREF background)
    : window_(window), font_(font), background_(background)
{
    // Measured at once, so the line height, the measure and the breaker exist before the first
    // message that needs them.
    MeasureFont();
}

// Stops the wrap count and its timer before the members they use are destroyed.
TextView::~TextView() { StopCounting(); }

LRESULT CALLBACK TextView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // WM_NCCREATE is the first message that carries the create parameters; any message before it,
    // and any after WM_NCDESTROY, finds no view and goes to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* args = static_cast<const CreateArgs*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(new TextView(window, args->font, args->background)));
    }
    auto* view = reinterpret_cast<TextView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The pointer is cleared before the delete, so no later message can reach a freed view.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete view;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return view->Handle(message, wParam, lParam);
}

void TextView::MeasureFont()
{
    // A running count measures with the measure that is about to be replaced, so it is stopped
    // first.
    StopCounting();
    const HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    // The line height is the font height plus its external leading, at least 1, since row counts
    // and hit tests divide by it.
    lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    auto measure = std::make_unique<GdiTextMeasure>(dc, font_);
    ReleaseDC(window_, dc);
    // The wrap map takes ownership of the measure; measure_ keeps a plain pointer to it for the
    // view's own widths.
    measure_ = measure.get();
    wrapMap_.setMeasure(std::move(measure), lineHeight_);
    breaker_ = std::make_unique<WrapBreaker>(measure_->Glyphs());
    // The cached row breaks and piece offsets were measured in the old font, so they are dropped.
    pieceRows_.clear();
    pieceX_.clear();
    // widest_ starts from an estimate of the longest line; Widen and painting raise it later as
    // wider lines are met.
    widest_ = std::int64_t(wrapMap_.estimateWidth(lines_.lineText(lines_.longestLine())));
}

// ---- Text and wrapping ----

void TextView::SetText(std::u16string text)
{
    // The map's workers read the text until they are stopped.
    StopCounting();
    lines_.setText(std::move(text));
    // The map's counted rows belong to the old text and are forgotten along with the cached breaks
    // and offsets.
    wrapMap_.forgetText();
    pieceRows_.clear();
    pieceX_.clear();
    widest_ = std::int64_t(wrapMap_.estimateWidth(lines_.lineText(lines_.longestLine())));
    // The view goes back to the top with an empty selection at 0; Relayout then starts a fresh
    // count when wrapping is on.
    topLine_ = topSub_ = 0;
    scrollX_ = 0;
    caret_.moveTo(0, false);
    caret_.forgetX();
    Relayout();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::SetWordWrap(bool on)
{
    // No change means no work, and the top row keeps its place.
    if (on == wrap_)
        return;
    // The text at the top stays at the top.
    const TextPosition top = RowAt(topLine_, topSub_).start;
    wrap_ = on;
    scrollX_ = 0;
    // Without wrapping there is no need for the count, so it is stopped rather than left running.
    if (!wrap_)
        StopCounting();
    Relayout();
    const Row kept = RowOf(top);
    topLine_ = kept.line;
    topSub_ = kept.sub;
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

std::size_t TextView::DisplayLineCount()
{
    if (!wrap_)
        return LineCount();
    // The count is given no deadline, so on a large text this call may run for a long time.
    Count(true);
    return std::size_t(wrapMap_.rowCount());
}

std::u16string_view TextView::DisplayLineText(std::size_t row)
{
    const auto count = TextPosition(DisplayLineCount());
    // The row is clamped into range: for example, row 10 of 8 display lines gives the last one, 7.
    const TextPosition index = std::clamp<TextPosition>(TextPosition(row), 0, count - 1);
    const TextPosition line = wrap_ ? wrapMap_.lineOfRow(index) : index;
    // sub is the row's distance from the first row of its line.
    const Row at = RowAt(line, wrap_ ? index - wrapMap_.firstRow(line) : 0);
    return lines_.span(at.start, at.end);
}

double TextView::WrapWidth() const
{
    RECT client;
    GetClientRect(window_, &client);
    // The client width less a margin on each side, at least 1; were kMargin 4, a 400-pixel client
    // would wrap at 392.
    return std::max(1, int(client.right) - 2 * kMargin);
}

// The map's rows are used only once its count has finished for the current width; a resize makes
// it invalid until a new count ends.
bool TextView::MapValid() const { return !wrapMap_.counting() && wrapMap_.countedFor(WrapWidth()); }

void TextView::Count(bool wait)
{
    const double width = WrapWidth();
    if (MapValid())
        return;
    // A count that is running for another width is stopped and restarted at this one; one running
    // at this width simply goes on.
    if (!wrapMap_.counting() || wrapMap_.countingWidth() != width) {
        wrapMap_.stopCounting();
        wrapMap_.startCounting(width);
    }
    // With wait set there is no deadline; otherwise the count gets only the first slice.
    const auto deadline = wait ? std::chrono::steady_clock::time_point::max()
                               : std::chrono::steady_clock::now() + FirstCountSlice;
    // When the count finishes inside the slice, no timer is needed, so any timer still running is
    // dropped.
    if (wrapMap_.countUntil(deadline)) {
        wrapMap_.finishCounting();
        if (timer_) {
            KillTimer(window_, kCountTimer);
            timer_ = false;
        }
        return;
    }
    if (!timer_) {
        timer_ = true;
        // A zero interval asks for the soonest tick the system allows; WM_TIMER comes after input
        // and paint messages, so the window stays responsive while the count goes on.
        SetTimer(window_, kCountTimer, 0, nullptr);
    }
}

void TextView::CountSlice()
{
    // A timer whose count is no longer running is stopped here.
    if (!wrapMap_.counting()) {
        KillTimer(window_, kCountTimer);
        timer_ = false;
        return;
    }
    // The count is not done yet, so the next tick takes another slice.
    if (!wrapMap_.countUntil(std::chrono::steady_clock::now() + kSlice))
        return;
    wrapMap_.finishCounting();
    KillTimer(window_, kCountTimer);
    timer_ = false;
    // The vertical bar now goes by display lines, not text lines.
    Relayout();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
    // MapValid is checked again because Relayout may have put up or taken down a bar, changed the
    // width and so started a new count.
    if (DisplayLinesCounted && MapValid())
        DisplayLinesCounted();
}

void TextView::StopCounting()
{
    wrapMap_.stopCounting();
    if (timer_) {
        KillTimer(window_, kCountTimer);
        timer_ = false;
    }
}

void TextView::Relayout()
{
    // Showing or hiding a scroll bar resizes the client area, which lays the
    // text out again from within this; that pass is run here, after this one.
    if (relayingOut_) {
        // The outer pass sees this flag and loops once more.
        relayoutAgain_ = true;
        return;
    }
    relayingOut_ = true;
    // Each pass can only put a bar up or take one down once more; a few are
    // enough however the count comes out.
    int passes = 0;
    // For example, a wrapped text whose count ends with more rows than fit puts up the vertical
    // bar, which narrows the client; WM_SIZE comes back in here, sets relayoutAgain_, and the loop
    // restarts the count at the narrower width.
    do {
        relayoutAgain_ = false;
        // A text with more lines than the window shows needs the vertical
        // bar whatever the width: it is put up before the width is taken.
        UpdateScrollBars();
        if (wrap_) {
            // The cached breaks were made at the old width, so they are dropped when the width
            // changes.
            if (rowsWidth_ != WrapWidth()) {
                pieceRows_.clear();
                rowsWidth_ = WrapWidth();
            }
            Count(false);
        }
        // Keeps the top row inside the text after the text or its wrapping changed; for example, a
        // top line of 90 in a 50-line text becomes 49.
        topLine_ = std::min(topLine_, lines_.lineCount() - 1);
        topSub_ = std::min(topSub_, RowsOf(topLine_) - 1);
        UpdateScrollBars();
    } while (relayoutAgain_ && ++passes < 4);
    relayingOut_ = false;
}

// ---- Display lines ----

std::int64_t TextView::Extend(std::int64_t x, TextPosition start, TextPosition end) const
{
    const char16_t* chars = lines_.chars();
    const int tabStop = measure_->TabStop();
    // A tab jumps to the next multiple of TabStop: with a TabStop of 32, x 40 goes to 64 and x 64
    // goes to 96. Any other unit adds its own advance.
    for (TextPosition i = start; i < end; ++i)
        x = chars[i] == u'\t' ? (x / tabStop + 1) * tabStop : x + measure_->AdvanceOf(chars[i]);
    return x;
}

const std::vector<TextPosition>& TextView::PieceRows(const TextLines::Piece& piece)
{
    // The whole cache is dropped once it holds more than kKeptPieces pieces, rather than trimmed
    // piece by piece.
    if (pieceRows_.size() > kKeptPieces)
        pieceRows_.clear();
    // Entries are keyed by the piece's start position and hold absolute row starts at the current
    // width.
    const auto [it, added] = pieceRows_.try_emplace(piece.start);
    if (added) {
        // Broken as the count breaks it: by the shared line breaker where it
        // knows every character, else by this font's own layout.
        const std::u16string_view text = lines_.span(piece.start, piece.end);
        std::vector<TextPosition>& rows = it->second;
        if (AllKnown(text)) {
            std::vector<std::size_t> starts;
            // The breaker takes its width in 1/64 pixel, so a width of 392.0 becomes 25088; the
            // starts it returns are relative to the piece.
            breaker_->Rows(text.data(), text.size(), std::int64_t(std::llround(WrapWidth() * 64)), &starts);
            for (const std::size_t start : starts)
                rows.push_back(piece.start + TextPosition(start));
        } else {
            rows = measure_->RowStarts(text, WrapWidth());
            for (TextPosition& start : rows)
                start += piece.start;
        }
        // A piece with no break found, such as an empty one, still makes one row that starts where
        // the piece starts.
        if (rows.empty())
            rows.push_back(piece.start);
    }
    return it->second;
}

// Without wrapping a line is one row. With a valid map the count comes from the map. Otherwise a
// line of at most one piece that fits the width is one row without touching the cache, and any
// other line is the sum of its pieces' rows.
TextPosition TextView::RowsOf(TextPosition line)
{
    if (!wrap_)
        return 1;
    if (MapValid())
        return wrapMap_.rowsOfLine(line);
    const TextPosition start = lines_.lineStart(line);
    const TextPosition end = lines_.lineEnd(line);
    if (end - start <= TextLines::kPieceChars && Extend(0, start, end) <= std::int64_t(WrapWidth()))
        return 1;
    TextPosition rows = 0;
    for (TextPosition i = 0, count = lines_.pieceCount(line); i < count; ++i)
        rows += TextPosition(PieceRows(lines_.pieceAt(line, i)).size());
    return rows;
}

TextView::Row TextView::RowAt(TextPosition line, TextPosition sub)
{
    if (RowsOf(line) == 1)
        return {line, 0, lines_.lineStart(line), lines_.lineEnd(line)};
    // sub is clamped, so a row past the end of the line gives its last row.
    sub = std::clamp<TextPosition>(sub, 0, RowsOf(line) - 1);
    TextPosition index = 0;
    TextPosition within = sub;
    const TextPosition count = lines_.pieceCount(line);
    // The loop walks the pieces, taking off each piece's rows until sub falls inside one. With
    // pieces of 3 and 2 rows, sub 4 leaves 1 after piece 0, and piece 1 holds it as its second
    // row; the last piece takes whatever remains.
    for (;; ++index) {
        const TextPosition rows = MapValid() ? wrapMap_.rowsOfPiece(line, index)
                                             : TextPosition(PieceRows(lines_.pieceAt(line, index)).size());
        if (within < rows || index + 1 == count)
            break;
        within -= rows;
    }
    const TextLines::Piece piece = lines_.pieceAt(line, index);
    const std::vector<TextPosition>& rows = PieceRows(piece);
    // The clamp keeps an index within this piece's own breaks even when the map's count for the
    // piece is higher.
    within = std::min<TextPosition>(within, TextPosition(rows.size()) - 1);
    // A row ends where the next row starts, and the last row ends at the piece's end.
    const TextPosition end = std::size_t(within) + 1 < rows.size() ? rows[std::size_t(within) + 1] : piece.end;
    return {line, sub, rows[std::size_t(within)], end};
}

TextView::Row TextView::RowOf(TextPosition position)
{
    const TextPosition line = lines_.lineOf(position);
    if (RowsOf(line) == 1)
        return RowAt(line, 0);
    const TextLines::Piece piece = lines_.pieceOf(line, position);
    // The rows before the position's piece come from the map when it is valid, and otherwise from
    // the cached breaks of each earlier piece.
    TextPosition before = 0;
    if (MapValid()) {
        before = wrapMap_.rowsBeforePiece(line, piece.index);
    } else {
        for (TextPosition i = 0; i < piece.index; ++i)
            before += TextPosition(PieceRows(lines_.pieceAt(line, i)).size());
    }
    const std::vector<TextPosition>& rows = PieceRows(piece);
    // upper_bound finds the first start past the position, and the row before it holds the
    // position: starts {100, 140, 180} and position 150 give 1.
    const auto within = std::upper_bound(rows.begin(), rows.end(), position) - rows.begin() - 1;
    return RowAt(line, before + std::max<TextPosition>(0, within));
}

TextView::Row TextView::RowBelow(const Row& from, std::int64_t steps)
{
    if (!wrap_ || MapValid()) {
        const TextPosition rows = wrap_ ? wrapMap_.rowCount() : lines_.lineCount();
        const TextPosition first = wrap_ ? wrapMap_.firstRow(from.line) : from.line;
        const TextPosition row = std::clamp<TextPosition>(first + from.sub + steps, 0, rows - 1);
        const TextPosition line = wrap_ ? wrapMap_.lineOfRow(row) : row;
        return RowAt(line, row - (wrap_ ? wrapMap_.firstRow(line) : line));
    }
    // Still counting: step line by line, laying out only the lines passed.
    TextPosition line = from.line;
    std::int64_t sub = from.sub + steps;
    while (sub < 0 && line > 0) {
        --line;
        sub += RowsOf(line);
    }
    // Going down, rows are taken off line by line; the last line then keeps any overshoot, which
    // the clamp below removes.
    while (sub >= RowsOf(line) && line + 1 < lines_.lineCount()) {
        sub -= RowsOf(line);
        ++line;
    }
    return RowAt(line, std::clamp<TextPosition>(sub, 0, RowsOf(line) - 1));
}

const std::vector<std::int64_t>& TextView::PieceX(TextPosition line)
{
    // Each entry is the x at which each piece of the line starts, cached per line, so a point far
    // into a long line is measured from its nearest piece and not from the line's start.
    const auto [it, added] = pieceX_.try_emplace(line);
    if (added) {
        std::int64_t x = 0;
        for (TextPosition i = 0, count = lines_.pieceCount(line); i < count; ++i) {
            const TextLines::Piece piece = lines_.pieceAt(line, i);
            it->second.push_back(x);
            x = Extend(x, piece.start, piece.end);
        }
    }
    return it->second;
}

bool TextView::Widen(TextPosition line)
{
    // The line's full width comes through its pieces; returns true when widest_ grew and the
    // horizontal range must follow.
    const std::int64_t width = XInLine(line, lines_.lineEnd(line));
    if (width <= widest_)
        return false;
    widest_ = width;
    return true;
}

std::int64_t TextView::XInLine(TextPosition line, TextPosition position)
{
    const TextLines::Piece piece = lines_.pieceOf(line, position);
    // Piece 0 starts at 0 without building the line's offsets. Because Extend carries x across
    // pieces, tab stops stay relative to the line's start.
    const std::int64_t x = piece.index == 0 ? 0 : PieceX(line)[std::size_t(piece.index)];
    return Extend(x, piece.start, position);
}

TextPosition TextView::PositionInLine(TextPosition line, std::int64_t target)
{
    TextPosition index = 0;
    std::int64_t x = 0;
    if (lines_.pieceCount(line) > 1) {
        const std::vector<std::int64_t>& xs = PieceX(line);
        // The piece chosen is the last one whose start x is not past target.
        index = std::upper_bound(xs.begin(), xs.end(), target) - xs.begin() - 1;
        index = std::max<TextPosition>(0, index);
        x = xs[std::size_t(index)];
    }
    const TextLines::Piece piece = lines_.pieceAt(line, index);
    const char16_t* chars = lines_.chars();
    const int tabStop = measure_->TabStop();
    for (TextPosition i = piece.start; i < piece.end; ++i) {
        const std::int64_t next = chars[i] == u'\t' ? (x / tabStop + 1) * tabStop : x + measure_->AdvanceOf(chars[i]);
        // A point before a unit's midpoint lands before that unit: for a unit from x 40 to 50 the
        // midpoint is (40 + 50 + 1) / 2 = 45, so target 44 lands before it and 45 after it.
        if (target < (x + next + 1) / 2)
            return i;
        x = next;
    }
    // A point past the piece's last unit gives the piece's end.
    return piece.end;
}

std::int64_t TextView::XInRow(const Row& row, TextPosition position)
{
    // Under wrapping, x and tab stops count from the row's own start; without wrapping they count
    // from the line's start.
    return wrap_ ? Extend(0, row.start, position) : XInLine(row.line, position);
}

TextPosition TextView::PositionInRow(const Row& row, std::int64_t x)
{
    if (!wrap_)
        return PositionInLine(row.line, x);
    const char16_t* chars = lines_.chars();
    const int tabStop = measure_->TabStop();
    std::int64_t at = 0;
    TextPosition position = row.end;
    for (TextPosition i = row.start; i < row.end; ++i) {
        const std::int64_t next = chars[i] == u'\t' ? (at / tabStop + 1) * tabStop : at + measure_->AdvanceOf(chars[i]);
        if (x < (at + next + 1) / 2) {
            position = i;
            break;
        }
        at = next;
    }
    // The end of a display line that wraps is where the next one starts.
    const bool wraps = row.end < lines_.lineEnd(row.line);
    // For example, in a wrapping row [100, 140) a click past its end gives 139, not 140, so the
    // caret stays on this row; an empty row keeps its start.
    return wraps && position == row.end && position > row.start ? position - 1 : position;
}

// ---- Scrolling ----

int TextView::VisibleRows() const
{
    RECT client;
    GetClientRect(window_, &client);
    // The number of whole rows under the padding, at least 1: a 201-pixel client with 16-pixel
    // rows gives 200 / 16 = 12.
    return std::max(1, int(client.bottom - kTopPadding) / lineHeight_);
}

std::size_t TextView::TopRow() const
{
    // This is the global row index when the map is valid; otherwise it is the top text line, which
    // is what the bar counts during a count.
    if (wrap_ && MapValid())
        return std::size_t(wrapMap_.firstRow(topLine_) + topSub_);
    return std::size_t(topLine_);
}

void TextView::UpdateScrollBars()
{
    RECT client;
    GetClientRect(window_, &client);
    // While the count goes on, the bar goes by text lines; one already up
    // stays, or taking it down would widen the text and start another count,
    // whose end might put it up again.
    TextPosition rows = wrap_ && MapValid() ? wrapMap_.rowCount() : lines_.lineCount();
    if (wrap_ && !MapValid() && (::GetWindowLongPtrW(window_, GWL_STYLE) & WS_VSCROLL) != 0)
        rows = std::max<TextPosition>(rows, VisibleRows() + 1);
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof vertical;
    vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // nMax is the last index, and counts beyond int are capped.
    vertical.nMax = int(std::min<TextPosition>(rows, INT_MAX) - 1);
    vertical.nPage = UINT(VisibleRows());
    vertical.nPos = int(std::min<std::size_t>(TopRow(), INT_MAX));
    SetScrollInfo(window_, SB_VERT, &vertical, TRUE);

    SCROLLINFO horizontal{};
    horizontal.cbSize = sizeof horizontal;
    horizontal.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // Under wrapping nothing reaches past the client, so the empty range lets the horizontal bar
    // go.
    const std::int64_t textWidth = wrap_ ? 0 : widest_ + 2 * kMargin;
    horizontal.nMax = int(std::min<std::int64_t>(textWidth, INT_MAX) - 1);
    horizontal.nPage = UINT(std::max<LONG>(client.right, 0));
    // scrollX_ is clamped so the text's right end never moves left of the client's edge: a text
    // 1000 wide in a 400-pixel client allows 0 to 600.
    scrollX_ = int(std::clamp<std::int64_t>(scrollX_, 0, std::max<std::int64_t>(0, textWidth - client.right)));
    horizontal.nPos = scrollX_;
    SetScrollInfo(window_, SB_HORZ, &horizontal, TRUE);
}

void TextView::ScrollToRow(std::int64_t row)
{
    if (!wrap_ || MapValid()) {
        const TextPosition rows = wrap_ ? wrapMap_.rowCount() : lines_.lineCount();
        // The row is clamped so the last page stays full: with 100 rows and 12 visible, row 95
        // becomes 88.
        row = std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(0, rows - VisibleRows()));
        topLine_ = wrap_ ? wrapMap_.lineOfRow(row) : row;
        topSub_ = wrap_ ? row - wrapMap_.firstRow(topLine_) : 0;
    } else {
        // During a count, row is taken as a text line, the unit the bar uses then.
        topLine_ = std::clamp<std::int64_t>(row, 0, lines_.lineCount() - 1);
        topSub_ = 0;
    }
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::ScrollRows(std::int64_t rows)
{
    if (!wrap_ || MapValid()) {
        ScrollToRow(std::int64_t(TopRow()) + rows);
        return;
    }
    // During a count there are no global indexes, so the top row is stepped from where it is.
    const Row top = RowBelow(RowAt(topLine_, topSub_), rows);
    topLine_ = top.line;
    topSub_ = top.sub;
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::ScrollXTo(int x)
{
    // Only the lower bound is applied here; UpdateScrollBars applies the upper one.
    scrollX_ = std::max(0, x);
    UpdateScrollBars(); // keeps it within the text
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

// ---- Caret and selection ----

void TextView::SetCaret(std::size_t position, bool keepAnchor)
{
    // An explicit position drops the x kept for up and down moves; positions past the text go to
    // its end.
    caret_.forgetX();
    MoveCaret(TextPosition(std::min(position, Text().size())), keepAnchor);
}

void TextView::MoveCaret(TextPosition position, bool keepAnchor)
{
    caret_.moveTo(position, keepAnchor);
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::SelectAll()
{
    caret_.selectAll();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

std::u16string TextView::SelectedText() const
{
    // Each \n becomes \r\n, the line break of the Windows clipboard and edit controls: "a\nb"
    // gives "a\r\nb".
    const std::u16string selected = caret_.selectedText();
    std::u16string withBreaks;
    withBreaks.reserve(selected.size());
    for (const char16_t c : selected) {
        if (c == u'\n')
            withBreaks += u'\r';
        withBreaks += c;
    }
    return withBreaks;
}

POINT TextView::PointOf(TextPosition position)
{
    const Row row = RowOf(position);
    std::int64_t offset = -1;
    // The point is the row's offset from the top row times the line height, plus the x within the
    // row.
    if (!wrap_ || MapValid()) {
        const TextPosition index = wrap_ ? wrapMap_.firstRow(row.line) + row.sub : row.line;
        offset = index - std::int64_t(TopRow());
    } else {
        // During a count the view walks down from the top row for at most one page; a row that is
        // not met is placed just above or just below the client.
        Row walk = RowAt(topLine_, topSub_);
        for (int k = 0; k <= VisibleRows(); ++k) {
            if (walk == row) {
                offset = k;
                break;
            }
            const Row next = RowBelow(walk, 1);
            if (next == walk)
                break;
            walk = next;
        }
        if (offset < 0)
            offset = row.line < topLine_ ? -1 : VisibleRows() + 1;
    }
    const std::int64_t x = kMargin - (wrap_ ? 0 : scrollX_) + XInRow(row, position);
    const std::int64_t y = kTopPadding + offset * lineHeight_;
    // The clamp keeps a position far off screen at a modest coordinate outside the client.
    return {LONG(std::clamp<std::int64_t>(x, -32000, 32000)), LONG(std::clamp<std::int64_t>(y, -32000, 32000))};
}

TextPosition TextView::PositionAtPoint(POINT point)
{
    // A point above the padding goes one row up: with 16-pixel rows, y 35 is (35 - 1) / 16 = 2
    // rows below the top.
    const std::int64_t steps = point.y < kTopPadding ? -1 : (point.y - kTopPadding) / lineHeight_;
    const Row row = RowBelow(RowAt(topLine_, topSub_), steps);
    return PositionInRow(row, std::int64_t(point.x) - kMargin + (wrap_ ? 0 : scrollX_));
}

void TextView::ShowCaret()
{
    // Only the focused view has a caret, made in WM_SETFOCUS.
    if (!focused_)
        return;
    const POINT at = PointOf(caret_.position());
    SetCaretPos(at.x, at.y);
}

void TextView::EnsureCaretVisible()
{
    const Row row = RowOf(caret_.position());
    const int visible = VisibleRows();
    if (!wrap_ || MapValid()) {
        const std::int64_t index = wrap_ ? wrapMap_.firstRow(row.line) + row.sub : row.line;
        const std::int64_t top = std::int64_t(TopRow());
        // The view scrolls the least it can: a row above the top becomes the top, and a row below
        // the page becomes its bottom; row 40 with top 20 and 12 rows visible scrolls to 29.
        if (index < top)
            ScrollToRow(index);
        else if (index >= top + visible)
            ScrollToRow(index - visible + 1);
    } else {
        const POINT at = PointOf(caret_.position());
        if (at.y < kTopPadding || at.y + lineHeight_ > kTopPadding + visible * lineHeight_) {
            // During a count, the caret's row simply becomes the top.
            topLine_ = row.line;
            topSub_ = row.sub;
            UpdateScrollBars();
        }
    }
    if (!wrap_) {
        // The caret's line may be wider than any line seen before, so the range grows before the
        // view scrolls sideways.
        if (Widen(row.line))
            UpdateScrollBars();
        RECT client;
        GetClientRect(window_, &client);
        const std::int64_t x = XInLine(row.line, caret_.position());
        const std::int64_t width = std::max<std::int64_t>(1, client.right - 2 * kMargin);
        if (x < scrollX_)
            ScrollXTo(int(std::min<std::int64_t>(x, INT_MAX)));
        else if (x > scrollX_ + width)
            ScrollXTo(int(std::min<std::int64_t>(x - width, INT_MAX)));
    }
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

bool TextView::Key(UINT key)
{
    const bool ctrl = Down(VK_CONTROL);
    const bool shift = Down(VK_SHIFT);
    TextPosition to = caret_.position();
    bool vertical = false;
    // Up and down keep the x the caret had before the first of them.
    const auto rowsAway = [&](std::int64_t rows) {
        const Row here = RowOf(caret_.position());
        // A negative kept x means none is kept, so the first vertical move stores the caret's
        // current x.
        if (caret_.keptX() < 0)
            caret_.keepX(double(XInRow(here, caret_.position())));
        vertical = true;
        return PositionInRow(RowBelow(here, rows), std::int64_t(caret_.keptX()));
    };
    switch (key) {
    case VK_LEFT:
        // Ctrl moves by words, judged with the map's measure.
        to = ctrl ? caret_.wordStep(false, wrapMap_.measure()) : caret_.charStep(false, shift);
        break;
    case VK_RIGHT:
        to = ctrl ? caret_.wordStep(true, wrapMap_.measure()) : caret_.charStep(true, shift);
        break;
    case VK_UP:
        to = rowsAway(-1);
        break;
    case VK_DOWN:
        to = rowsAway(1);
        break;
    case VK_PRIOR:
        to = rowsAway(-VisibleRows());
        break;
    case VK_NEXT:
        to = rowsAway(VisibleRows());
        break;
    case VK_HOME:
        // Home goes to the start of the display row; Ctrl+Home goes to the start of the text.
        to = ctrl ? 0 : RowOf(caret_.position()).start;
        break;
    case VK_END:
        if (ctrl) {
            to = lines_.size();
        } else {
            const Row row = RowOf(caret_.position());
            const bool wraps = row.end < lines_.lineEnd(row.line);
            // End on a wrapping row stops one unit before the next row's start, as PositionInRow
            // does.
            to = wraps && row.end > row.start ? row.end - 1 : row.end;
        }
        break;
    case 'A':
        // Only Ctrl+A is taken; a plain A goes back to Handle.
        if (!ctrl)
            return false;
        SelectAll();
        return true;
    default:
        return false;
    }
    // Any move that is not vertical drops the kept x.
    if (!vertical)
        caret_.forgetX();
    // Shift keeps the anchor, so the move extends the selection.
    MoveCaret(to, shift);
    EnsureCaretVisible();
    return true;
}

// ---- Messages ----

LRESULT TextView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window_, &paint);
        const std::int64_t widest = widest_;
        Paint(dc, paint.rcPaint);
        EndPaint(window_, &paint);
        // A line drawn wider than any known: the bar reaches its end.
        if (widest_ != widest)
            UpdateScrollBars();
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // painted whole, off screen first
    case WM_SETFONT:
        // A new density brings a new font: the text is measured in it anew.
        font_ = reinterpret_cast<HFONT>(wParam);
        MeasureFont();
        Relayout();
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_SIZE:
        Relayout();
        InvalidateRect(window_, nullptr, FALSE);
        ShowCaret();
        return 0;
    case WM_TIMER:
        // Only the count's timer is handled here; any other timer goes to DefWindowProcW.
        if (wParam == kCountTimer) {
            CountSlice();
            return 0;
        }
        break;
    case WM_VSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        // SIF_ALL fetches nTrackPos, the 32-bit thumb position, in place of the 16-bit HIWORD.
        GetScrollInfo(window_, SB_VERT, &info);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollRows(-1); break;
        case SB_LINEDOWN: ScrollRows(1); break;
        case SB_PAGEUP: ScrollRows(-VisibleRows()); break;
        case SB_PAGEDOWN: ScrollRows(VisibleRows()); break;
        case SB_TOP: ScrollToRow(0); break;
        // ScrollToRow clamps INT_MAX to the last full page.
        case SB_BOTTOM: ScrollToRow(INT_MAX); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollToRow(info.nTrackPos); break;
        default: break;
        }
        return 0;
    }
    case WM_HSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(window_, SB_HORZ, &info);
        // One line step sideways is two widths of x.
        const int step = std::max(1, measure_->AdvanceOf(u'x') * 2);
        switch (LOWORD(wParam)) {
        case SB_LINELEFT: ScrollXTo(scrollX_ - step); break;
        case SB_LINERIGHT: ScrollXTo(scrollX_ + step); break;
        case SB_PAGELEFT: ScrollXTo(scrollX_ - int(info.nPage)); break;
        case SB_PAGERIGHT: ScrollXTo(scrollX_ + int(info.nPage)); break;
        case SB_LEFT: ScrollXTo(0); break;
        case SB_RIGHT: ScrollXTo(INT_MAX); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollXTo(info.nTrackPos); break;
        default: break;
        }
        return 0;
    }
    case WM_MOUSEWHEEL:
        // One notch scrolls kWheelRows rows, and a positive delta scrolls up: +120 gives -3.
        ScrollRows(-std::int64_t(GET_WHEEL_DELTA_WPARAM(wParam)) * kWheelRows / WHEEL_DELTA);
        return 0;
    case WM_SETFOCUS:
        focused_ = true;
        // The caret is one pixel wide and one row tall; it is placed before ::ShowCaret makes it
        // visible.
        CreateCaret(window_, nullptr, 1, lineHeight_);
        ShowCaret();
        ::ShowCaret(window_);
        InvalidateRect(window_, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        focused_ = false;
        DestroyCaret();
        InvalidateRect(window_, nullptr, FALSE); // the selection shows only with the focus
        return 0;
    case WM_GETDLGCODE:
        // Arrows and characters stay with the view during dialog navigation, while Tab still moves
        // the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // ShortCut gets the key first, with the modifier states; system keys go only to it.
        if (ShortCut && ShortCut(UINT(wParam), Down(VK_CONTROL), Down(VK_SHIFT), Down(VK_MENU)))
            return 0;
        if (message == WM_KEYDOWN && Key(UINT(wParam)))
            return 0;
        break;
    case WM_LBUTTONDOWN: {
        SetFocus(window_);
        caret_.forgetX();
        // Shift+click extends the selection from the anchor.
        MoveCaret(PositionAtPoint({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), (wParam & MK_SHIFT) != 0);
        selecting_ = true;
        // The capture keeps the selection following the mouse outside the window.
        SetCapture(window_);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        SetFocus(window_);
        // The anchor goes to the word's start and the caret to its end.
        const auto [from, to] = caret_.wordAround(PositionAtPoint({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
        caret_.forgetX();
        caret_.moveTo(from, false);
        MoveCaret(to, true);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (selecting_) {
            MoveCaret(PositionAtPoint({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
            // Dragging past an edge scrolls the view.
            EnsureCaretVisible();
        }
        return 0;
    case WM_LBUTTONUP:
        if (selecting_) {
            selecting_ = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the drag.
        selecting_ = false;
        return 0;
    case WM_CONTEXTMENU:
        if (ContextMenu) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (at.x == -1 && at.y == -1) { // from the keyboard: at the caret
                at = PointOf(caret_.position());
                ClientToScreen(window_, &at);
            }
            // ContextMenu gets a screen point.
            ContextMenu(at);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

} // namespace sveltra::win32
