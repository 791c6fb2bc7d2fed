#include "win32/TextView.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <utility>

namespace sveltra::win32 {

namespace {

constexpr wchar_t kClassName[] = L"SveltraTextView";
constexpr UINT_PTR kCountTimer = 1;
// The first slice of a count runs at once, so that a text of ordinary size
// shows its figures without waiting; larger ones go on between messages.
constexpr auto kFirstSlice = std::chrono::milliseconds(60);
constexpr auto kSlice = std::chrono::milliseconds(25);
constexpr int kTopPadding = 1;
constexpr int kWheelRows = 3;

struct CreateArgs {
    HFONT font;
    COLORREF background;
};

bool Down(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool IsWordChar(char16_t c) { return c == u'_' || IsCharAlphaNumericW(wchar_t(c)); }

} // namespace

TextView* TextView::Create(HWND parent, int id, const RECT& place, HFONT font, COLORREF background)
{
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
    return window ? reinterpret_cast<TextView*>(GetWindowLongPtrW(window, GWLP_USERDATA)) : nullptr;
}

TextView::TextView(HWND window, HFONT font, COLORREF background)
    : window_(window), font_(font), background_(background)
{
    MeasureFont();
}

LRESULT CALLBACK TextView::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* args = static_cast<const CreateArgs*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(new TextView(window, args->font, args->background)));
    }
    auto* view = reinterpret_cast<TextView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!view)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        delete view;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return view->Handle(message, wParam, lParam);
}

void TextView::MeasureFont()
{
    const HDC dc = GetDC(window_);
    const HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    lineHeight_ = std::max<int>(1, metrics.tmHeight + metrics.tmExternalLeading);
    ascent_ = metrics.tmAscent;
    // Every code's advance at once: drawing places each character by these
    // same figures, so what is measured is what is drawn.
    advances_.assign(0x10000, 0);
    if (!GetCharWidth32W(dc, 0, 0xFFFF, advances_.data())) {
        for (UINT c = 0; c <= 0xFFFF; ++c) {
            SIZE size{};
            const wchar_t one = wchar_t(c);
            GetTextExtentPoint32W(dc, &one, 1, &size);
            advances_[c] = size.cx;
        }
    }
    SelectObject(dc, old);
    ReleaseDC(window_, dc);
    layout_.SetAdvances(&advances_, 8 * std::max<int>(1, metrics.tmAveCharWidth));
}

void TextView::SetText(std::u16string text)
{
    layout_.SetText(std::move(text));
    topLine_ = topSub_ = 0;
    scrollX_ = 0;
    caret_ = anchor_ = 0;
    keptX_ = -1;
    Relayout();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::SetWordWrap(bool on)
{
    if (on == wrap_)
        return;
    // The line at the top stays at the top.
    const TextViewLayout::Row top = layout_.RowAt(topLine_, topSub_);
    wrap_ = on;
    scrollX_ = 0;
    if (!wrap_)
        layout_.SetWrapWidth(-1);
    Relayout();
    const TextViewLayout::Row kept = layout_.RowOf(top.start);
    topLine_ = kept.line;
    topSub_ = kept.sub;
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

std::size_t TextView::DisplayLineCount()
{
    while (!layout_.CountUntil(std::chrono::steady_clock::time_point::max())) {
    }
    return layout_.RowCount();
}

int TextView::VisibleRows() const
{
    RECT client;
    GetClientRect(window_, &client);
    return std::max(1, int(client.bottom - kTopPadding) / lineHeight_);
}

std::int64_t TextView::WrapWidthFor(int clientWidth) const { return std::max(1, clientWidth - 2 * kMargin); }

void TextView::Relayout()
{
    // Showing or hiding a scroll bar resizes the client area, which lays the
    // text out again from within this; that pass is run here, after this one.
    static thread_local bool inside = false;
    static thread_local bool again = false;
    if (inside) {
        again = true;
        return;
    }
    inside = true;
    do {
        again = false;
        // A text with more lines than the window shows needs the vertical bar
        // whatever the width: it is put up before the width is taken.
        UpdateScrollBars();
        if (wrap_) {
            RECT client;
            GetClientRect(window_, &client);
            layout_.SetWrapWidth(WrapWidthFor(client.right));
            StartCounting();
        }
        topLine_ = std::min(topLine_, layout_.LineCount() - 1);
        topSub_ = std::min(topSub_, layout_.RowsOf(topLine_) - 1);
        UpdateScrollBars();
    } while (again);
    inside = false;
}

void TextView::StartCounting()
{
    if (layout_.Counted()) {
        if (counting_) {
            KillTimer(window_, kCountTimer);
            counting_ = false;
        }
        return;
    }
    if (layout_.CountUntil(std::chrono::steady_clock::now() + kFirstSlice))
        return;
    if (!counting_) {
        counting_ = true;
        SetTimer(window_, kCountTimer, 0, nullptr);
    }
}

void TextView::CountSlice()
{
    if (!layout_.CountUntil(std::chrono::steady_clock::now() + kSlice))
        return;
    KillTimer(window_, kCountTimer);
    counting_ = false;
    // The vertical bar now shows the display lines, not the text lines.
    Relayout();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
    if (DisplayLinesCounted && layout_.Counted())
        DisplayLinesCounted();
}

std::size_t TextView::TopRow() const
{
    return layout_.Counted() ? layout_.FirstRow(topLine_) + topSub_ : topLine_;
}

void TextView::UpdateScrollBars()
{
    RECT client;
    GetClientRect(window_, &client);
    const std::size_t rows = layout_.Counted() ? layout_.RowCount() : layout_.LineCount();
    SCROLLINFO vertical{};
    vertical.cbSize = sizeof vertical;
    vertical.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    vertical.nMin = 0;
    vertical.nMax = int(std::min<std::size_t>(rows, INT_MAX) - 1);
    vertical.nPage = UINT(VisibleRows());
    vertical.nPos = int(std::min<std::size_t>(TopRow(), INT_MAX));
    SetScrollInfo(window_, SB_VERT, &vertical, TRUE);

    SCROLLINFO horizontal{};
    horizontal.cbSize = sizeof horizontal;
    horizontal.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const std::int64_t textWidth = wrap_ ? 0 : layout_.WidestLine() + 2 * kMargin;
    horizontal.nMax = int(std::min<std::int64_t>(textWidth, INT_MAX) - 1);
    horizontal.nPage = UINT(std::max<LONG>(client.right, 0));
    scrollX_ = int(std::clamp<std::int64_t>(scrollX_, 0, std::max<std::int64_t>(0, textWidth - client.right)));
    horizontal.nPos = scrollX_;
    SetScrollInfo(window_, SB_HORZ, &horizontal, TRUE);
}

TextViewLayout::Row TextView::RowBelow(const TextViewLayout::Row& from, std::int64_t steps)
{
    if (layout_.Counted()) {
        const std::int64_t last = std::int64_t(layout_.RowCount()) - 1;
        const std::int64_t row =
            std::clamp<std::int64_t>(std::int64_t(layout_.FirstRow(from.line) + from.sub) + steps, 0, last);
        const std::size_t line = layout_.LineOfRow(std::size_t(row));
        return layout_.RowAt(line, std::size_t(row) - layout_.FirstRow(line));
    }
    // Still counting: step line by line, laying out only the lines passed.
    std::size_t line = from.line;
    std::int64_t sub = std::int64_t(from.sub) + steps;
    while (sub < 0 && line > 0) {
        --line;
        sub += std::int64_t(layout_.RowsOf(line));
    }
    while (sub >= std::int64_t(layout_.RowsOf(line)) && line + 1 < layout_.LineCount()) {
        sub -= std::int64_t(layout_.RowsOf(line));
        ++line;
    }
    return layout_.RowAt(line, std::size_t(std::clamp<std::int64_t>(sub, 0, std::int64_t(layout_.RowsOf(line)) - 1)));
}

void TextView::ScrollToRow(std::int64_t row)
{
    if (layout_.Counted()) {
        const std::int64_t last = std::max<std::int64_t>(0, std::int64_t(layout_.RowCount()) - VisibleRows());
        row = std::clamp<std::int64_t>(row, 0, last);
        topLine_ = layout_.LineOfRow(std::size_t(row));
        topSub_ = std::size_t(row) - layout_.FirstRow(topLine_);
    } else {
        topLine_ = std::size_t(std::clamp<std::int64_t>(row, 0, std::int64_t(layout_.LineCount()) - 1));
        topSub_ = 0;
    }
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::ScrollRows(std::int64_t rows)
{
    if (layout_.Counted()) {
        ScrollToRow(std::int64_t(TopRow()) + rows);
        return;
    }
    const TextViewLayout::Row top = RowBelow(layout_.RowAt(topLine_, topSub_), rows);
    topLine_ = top.line;
    topSub_ = top.sub;
    UpdateScrollBars();
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::ScrollXTo(int x)
{
    scrollX_ = std::max(0, x);
    UpdateScrollBars(); // keeps it within the text
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::SetCaret(std::size_t position, bool keepAnchor)
{
    caret_ = std::min(position, layout_.Text().size());
    if (!keepAnchor)
        anchor_ = caret_;
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::SelectAll()
{
    anchor_ = 0;
    SetCaret(layout_.Text().size(), true);
}

std::u16string TextView::SelectedText() const
{
    const std::size_t start = std::min(anchor_, caret_);
    const std::size_t end = std::max(anchor_, caret_);
    std::u16string selected;
    selected.reserve(end - start);
    for (std::size_t i = start; i < end; ++i) {
        const char16_t c = layout_.Text()[i];
        if (c == u'\n')
            selected += u'\r';
        selected += c;
    }
    return selected;
}

POINT TextView::PointOf(std::size_t position)
{
    const TextViewLayout::Row row = layout_.RowOf(position);
    std::int64_t offset = -1;
    if (layout_.Counted()) {
        offset = std::int64_t(layout_.FirstRow(row.line) + row.sub) - std::int64_t(TopRow());
    } else {
        TextViewLayout::Row walk = layout_.RowAt(topLine_, topSub_);
        for (int k = 0; k <= VisibleRows(); ++k) {
            if (walk.line == row.line && walk.sub == row.sub) {
                offset = k;
                break;
            }
            const TextViewLayout::Row next = RowBelow(walk, 1);
            if (next.line == walk.line && next.sub == walk.sub)
                break;
            walk = next;
        }
        if (offset < 0)
            offset = row.line < topLine_ ? -1 : VisibleRows() + 1;
    }
    const std::int64_t x = wrap_ ? kMargin + layout_.Extend(0, row.start, position)
                                 : kMargin - scrollX_ + layout_.XInLine(row.line, position);
    const std::int64_t y = kTopPadding + offset * lineHeight_;
    return {LONG(std::clamp<std::int64_t>(x, -32000, 32000)), LONG(std::clamp<std::int64_t>(y, -32000, 32000))};
}

std::size_t TextView::PositionAtPoint(POINT point)
{
    const std::int64_t steps = point.y < kTopPadding ? -1 : (point.y - kTopPadding) / lineHeight_;
    const TextViewLayout::Row row = RowBelow(layout_.RowAt(topLine_, topSub_), steps);
    if (!wrap_)
        return layout_.PositionInLine(row.line, std::int64_t(point.x) - kMargin + scrollX_);
    const std::size_t position = layout_.PositionAt(0, row.start, row.end, std::int64_t(point.x) - kMargin);
    // The end of a display line that wraps is where the next one starts.
    const bool wraps = row.sub + 1 < layout_.RowsOf(row.line);
    return wraps && position == row.end && position > row.start ? position - 1 : position;
}

void TextView::ShowCaret()
{
    if (!focused_)
        return;
    const POINT at = PointOf(caret_);
    SetCaretPos(at.x, at.y);
}

void TextView::EnsureCaretVisible()
{
    const TextViewLayout::Row row = layout_.RowOf(caret_);
    const int visible = VisibleRows();
    if (layout_.Counted()) {
        const std::int64_t index = std::int64_t(layout_.FirstRow(row.line) + row.sub);
        const std::int64_t top = std::int64_t(TopRow());
        if (index < top)
            ScrollToRow(index);
        else if (index >= top + visible)
            ScrollToRow(index - visible + 1);
    } else {
        const POINT at = PointOf(caret_);
        if (at.y < kTopPadding || at.y + lineHeight_ > kTopPadding + visible * lineHeight_) {
            topLine_ = row.line;
            topSub_ = row.sub;
            UpdateScrollBars();
        }
    }
    if (!wrap_) {
        RECT client;
        GetClientRect(window_, &client);
        const std::int64_t x = layout_.XInLine(row.line, caret_);
        const std::int64_t width = std::max<std::int64_t>(1, client.right - 2 * kMargin);
        if (x < scrollX_)
            ScrollXTo(int(std::min<std::int64_t>(x, INT_MAX)));
        else if (x > scrollX_ + width)
            ScrollXTo(int(std::min<std::int64_t>(x - width, INT_MAX)));
    }
    InvalidateRect(window_, nullptr, FALSE);
    ShowCaret();
}

void TextView::Click(POINT point, bool extend)
{
    SetCaret(PositionAtPoint(point), extend);
    keptX_ = -1;
}

bool TextView::Key(UINT key)
{
    const bool ctrl = Down(VK_CONTROL);
    const bool shift = Down(VK_SHIFT);
    const std::u16string& text = layout_.Text();
    std::size_t to = caret_;
    bool vertical = false;
    const auto rowsAway = [&](std::int64_t rows) {
        const TextViewLayout::Row here = layout_.RowOf(caret_);
        const std::int64_t x = keptX_ >= 0 ? keptX_
                               : wrap_     ? layout_.Extend(0, here.start, caret_)
                                           : layout_.XInLine(here.line, caret_);
        keptX_ = x;
        vertical = true;
        const TextViewLayout::Row there = RowBelow(here, rows);
        if (!wrap_)
            return layout_.PositionInLine(there.line, x);
        const std::size_t position = layout_.PositionAt(0, there.start, there.end, x);
        const bool wraps = there.sub + 1 < layout_.RowsOf(there.line);
        return wraps && position == there.end && position > there.start ? position - 1 : position;
    };
    switch (key) {
    case VK_LEFT:
        if (!shift && caret_ != anchor_) {
            to = std::min(caret_, anchor_);
        } else if (ctrl) {
            while (to > 0 && !IsWordChar(text[to - 1]) && text[to - 1] != u'\n')
                --to;
            while (to > 0 && IsWordChar(text[to - 1]))
                --to;
            if (to == caret_ && to > 0)
                --to;
        } else if (to > 0) {
            to -= (to >= 2 && text[to - 1] >= 0xDC00 && text[to - 1] <= 0xDFFF) ? 2 : 1;
        }
        break;
    case VK_RIGHT:
        if (!shift && caret_ != anchor_) {
            to = std::max(caret_, anchor_);
        } else if (ctrl) {
            while (to < text.size() && IsWordChar(text[to]))
                ++to;
            while (to < text.size() && !IsWordChar(text[to]) && text[to] != u'\n')
                ++to;
            if (to == caret_ && to < text.size())
                ++to;
        } else if (to < text.size()) {
            to += (to + 1 < text.size() && text[to] >= 0xD800 && text[to] <= 0xDBFF) ? 2 : 1;
        }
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
        to = ctrl ? 0 : layout_.RowOf(caret_).start;
        break;
    case VK_END:
        if (ctrl) {
            to = text.size();
        } else {
            const TextViewLayout::Row row = layout_.RowOf(caret_);
            const bool wraps = row.sub + 1 < layout_.RowsOf(row.line);
            to = wraps && row.end > row.start ? row.end - 1 : row.end;
        }
        break;
    case 'A':
        if (!ctrl)
            return false;
        SelectAll();
        return true;
    default:
        return false;
    }
    if (!vertical)
        keptX_ = -1;
    SetCaret(to, shift);
    EnsureCaretVisible();
    return true;
}

LRESULT TextView::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window_, &paint);
        Paint(dc, paint.rcPaint);
        EndPaint(window_, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // painted whole, off screen first
    case WM_SIZE:
        Relayout();
        InvalidateRect(window_, nullptr, FALSE);
        ShowCaret();
        return 0;
    case WM_TIMER:
        if (wParam == kCountTimer) {
            CountSlice();
            return 0;
        }
        break;
    case WM_VSCROLL: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(window_, SB_VERT, &info);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollRows(-1); break;
        case SB_LINEDOWN: ScrollRows(1); break;
        case SB_PAGEUP: ScrollRows(-VisibleRows()); break;
        case SB_PAGEDOWN: ScrollRows(VisibleRows()); break;
        case SB_TOP: ScrollToRow(0); break;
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
        const int step = std::max(1, advances_[u'x'] * 2);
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
        ScrollRows(-std::int64_t(GET_WHEEL_DELTA_WPARAM(wParam)) * kWheelRows / WHEEL_DELTA);
        return 0;
    case WM_SETFOCUS:
        focused_ = true;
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
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (ShortCut && ShortCut(UINT(wParam), Down(VK_CONTROL), Down(VK_SHIFT), Down(VK_MENU)))
            return 0;
        if (message == WM_KEYDOWN && Key(UINT(wParam)))
            return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(window_);
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (message == WM_LBUTTONDBLCLK) {
            // The word under the pointer, or the character there.
            const std::u16string& text = layout_.Text();
            std::size_t start = PositionAtPoint(point);
            std::size_t end = start;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            while (start > 0 && IsWordChar(text[start - 1]))
                --start;
            if (end == start && end < text.size() && text[end] != u'\n')
                ++end;
            SetCaret(start, false);
            SetCaret(end, true);
            return 0;
        }
        Click(point, (wParam & MK_SHIFT) != 0);
        selecting_ = true;
        SetCapture(window_);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (selecting_) {
            SetCaret(PositionAtPoint({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}), true);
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
        selecting_ = false;
        return 0;
    case WM_CONTEXTMENU:
        if (ContextMenu) {
            POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (at.x == -1 && at.y == -1) { // from the keyboard: at the caret
                at = PointOf(caret_);
                ClientToScreen(window_, &at);
            }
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
