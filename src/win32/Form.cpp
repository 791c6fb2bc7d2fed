/*
 * Builds a top-level window from a layout table and routes its messages to the controls added to
 * it. Add records each control with its layout entry. Create registers the shared window class,
 * makes the window, hooks it to WindowProcedure and sizes it. It then makes the controls in tab
 * and overlap order, giving each an id from its position in controls_. Dispatch offers each
 * message first to the subclass's Message, then to the control it concerns, then to the default
 * procedure. Fonts and brushes are cached per form until it goes; a DPI change rebuilds the fonts
 * and moves every control.
 */
#include "win32/Form.h"

#include "win32/Boxes.h"

#include <algorithm>

namespace sveltra::win32 {

namespace {

constexpr wchar_t kFormClass[] = L"SveltraForm";
// The window property under which a form window keeps its Form pointer; Of and WindowProcedure
// read it back.
constexpr wchar_t kFormProperty[] = L"SveltraForm";
// Ids are this plus the control's index in controls_, so WM_MEASUREITEM can map an id back to its
// control before that control has a handle.
constexpr int kFirstControlId = 100; // above IDOK and IDCANCEL, which the dialog keys send
// Not WS_CLIPCHILDREN: a group box paints only its frame, and the window
// paints what lies inside it.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// The static's initializer runs on the first call only, so the class is registered once and every
// later form reuses it.
void RegisterFormClass()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        // DefWindowProcW serves only until Create swaps in WindowProcedure, so messages sent
        // during CreateWindowExW get default handling.
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        // Every window shows the application icon.
        windowClass.hIcon = ::LoadIconW(windowClass.hInstance, L"MAINICON");
        windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        // A system colour index plus one is the Win32 way to name a system colour as a class
        // brush, so the background follows the button face colour.
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = kFormClass;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

} // namespace

// Only a view of the table is kept, so the table must outlive the form; its first entry describes
// the window itself.
Form::Form(std::span<const LayoutControl> layout) : layout_(layout) {}

Form::~Form()
{
    // The property goes first, so WindowProcedure finds no Form during the destruction messages
    // and hands them to DefWindowProcW. Fonts and brushes are deleted after the window and its
    // controls are gone.
    if (handle_) {
        ::RemovePropW(handle_, kFormProperty);
        ::DestroyWindow(handle_);
    }
    for (const auto& [key, font] : fonts_)
        ::DeleteObject(font);
    for (const auto& [colour, brush] : brushes_)
        ::DeleteObject(brush);
}

void Form::Add(Control& control, std::wstring_view name)
{
    control.form_ = this;
    // A name the table lacks maps to the window's own entry, because FindControl falls back to the
    // first entry.
    control.layout_ = &FindControl(layout_, name);
    // The form keeps a pointer only, so the control must live as long as the form.
    controls_.push_back(&control);
}

void Form::Create(HWND owner)
{
    RegisterFormClass();
    // The window's title is the text of the table's first entry.
    handle_ = ::CreateWindowExW(kExStyle, kFormClass, layout_.front().text, kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ::SetPropW(handle_, kFormProperty, this);
    ::SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Form::WindowProcedure));
    // The density must be read before SizeToLayout and before any control is made, because Scaled
    // and Font depend on it.
    dpi_ = ::GetDpiForWindow(handle_);
    SizeToLayout();

    // The window's tab order is the order its controls are made in: the
    // controls with a place in the layout's tab chain take the places of
    // such controls in the window definition, in the chain's order; the
    // others keep theirs (a group box before what it frames).
    std::vector<Control*> order = controls_;
    // Example: the table declares A (tab 1), G (no tab), B (tab 0). Then order is A, G, B and
    // chain is B, A. Filling the tab slots gives B, G, A.
    std::vector<Control*> chain;
    std::copy_if(order.begin(), order.end(), std::back_inserter(chain),
                 [](const Control* c) { return c->layout_->tabOrder >= 0; });
    // Stable sorts keep Add order among equal tab numbers and among controls that share a table
    // entry.
    std::stable_sort(chain.begin(), chain.end(),
                     [](const Control* a, const Control* b) { return a->layout_->tabOrder < b->layout_->tabOrder; });
    std::stable_sort(order.begin(), order.end(), [this](const Control* a, const Control* b) {
        return &FindControl(layout_, a->layout_->name) < &FindControl(layout_, b->layout_->name);
    });
    auto next = chain.begin();
    for (Control*& control : order) {
        if (control->layout_->tabOrder >= 0)
            control = *next++;
    }
    // Where two controls overlap, the later one in the window definition lies
    // in front (a group box behind what it frames); the order of the others,
    // the tab chain's among them, stays. The order is the windows' z-order,
    // which is the system's tab order.
    const auto declared = [this](const Control* c) { return &FindControl(layout_, c->layout_->name); };
    const auto overlap = [this](const Control* a, const Control* b) {
        const LayoutRect p = PlaceInWindow(layout_, *a->layout_);
        const LayoutRect q = PlaceInWindow(layout_, *b->layout_);
        return p.x < q.x + q.width && q.x < p.x + p.width && p.y < q.y + q.height && q.y < p.y + p.height;
    };
    // Whenever an earlier-declared control stands before a later-declared one it overlaps, the
    // later one moves just ahead of it. The scan then restarts, until a full pass moves nothing.
    // Example: group G before edit E that lies inside it becomes E, G.
    for (bool moved = true; moved;) {
        moved = false;
        for (std::size_t i = 0; i < order.size() && !moved; ++i) {
            for (std::size_t j = i + 1; j < order.size() && !moved; ++j) {
                if (declared(order[i]) < declared(order[j]) && overlap(order[i], order[j])) {
                    Control* front = order[j];
                    order.erase(order.begin() + static_cast<std::ptrdiff_t>(j));
                    order.insert(order.begin() + static_cast<std::ptrdiff_t>(i), front);
                    moved = true;
                }
            }
        }
    }
    // Each control is inserted below the previous one, so the first in order is topmost and the
    // z-order equals order.
    HWND above = HWND_TOP;
    for (Control* control : order) {
        // The id comes from the control's index in controls_ (Add order), not from its place in
        // order.
        control->id_ = kFirstControlId + static_cast<int>(
                           std::find(controls_.begin(), controls_.end(), control) - controls_.begin());
        control->Make();
        ::SetWindowPos(control->handle_, above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        above = control->handle_;
    }
    RunGuarded([this] { Created(); });
}

// Example: a 400 by 300 client at 144 dpi scales to 600 by 450. AdjustWindowRectExForDpi then
// grows it by the caption and frame, so the client area matches the layout exactly.
void Form::SizeToLayout()
{
    const LayoutRect& client = layout_.front().place;
    RECT frame{0, 0, Scaled(client.width), Scaled(client.height)};
    ::AdjustWindowRectExForDpi(&frame, kStyle, FALSE, kExStyle, dpi_);
    ::SetWindowPos(handle_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::Show()
{
    // Only the first show centres the window; later shows keep wherever the user moved it.
    if (!shownOnce_) {
        shownOnce_ = true;
        RECT frame{};
        ::GetWindowRect(handle_, &frame);
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        // The virtual screen spans all monitors and may start at a negative origin. Example:
        // origin -1920, width 3840, window 600 wide gives x = -1920 + 1620 = -300.
        const int left = ::GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int top = ::GetSystemMetrics(SM_YVIRTUALSCREEN);
        ::SetWindowPos(handle_, nullptr, left + (::GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2,
                       top + (::GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ::ShowWindow(handle_, ::IsIconic(handle_) ? SW_RESTORE : SW_SHOW);
    ::BringWindowToTop(handle_);
    ::SetForegroundWindow(handle_);
}

void Form::Hide() { ::ShowWindow(handle_, SW_HIDE); }

bool Form::Visible() const { return ::IsWindowVisible(handle_) != FALSE; }

void Form::Close() { ::SendMessageW(handle_, WM_CLOSE, 0, 0); }

// Because Dispatch answers WM_CLOSE itself, the default procedure never destroys the window; it
// only hides.
void Form::Closing() { Hide(); }

bool Form::PreviewKeyDown(WPARAM key)
{
    (void)key;
    return false;
}

bool Form::Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    (void)message;
    (void)wParam;
    (void)lParam;
    (void)result;
    return false;
}

Form* Form::Of(HWND window)
{
    // GA_ROOT climbs from a control to its top-level window. Only form windows carry the property,
    // so any other root yields nullptr.
    const HWND root = window ? ::GetAncestor(window, GA_ROOT) : nullptr;
    return root ? static_cast<Form*>(::GetPropW(root, kFormProperty)) : nullptr;
}

// MulDiv rounds to nearest: 11 pixels at 144 dpi is 16.5, giving 17.
int Form::Scaled(int pixels) const { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); }

LayoutRect Form::PlaceOf(const LayoutControl& control) const
{
    const LayoutRect place = PlaceInWindow(layout_, control);
    return {Scaled(place.x), Scaled(place.y), Scaled(place.width), Scaled(place.height)};
}

HFONT Form::Font(const LayoutFont& wanted)
{
    // A control without a font of its own has the window's.
    const LayoutFont& font = wanted.family[0] != L'\0' ? wanted : layout_.front().font;
    // The key holds no density, which is why Rescale empties the cache when the density changes.
    const auto key = std::make_tuple(std::wstring(font.family), font.pointSize, font.bold, font.underline);
    if (const auto found = fonts_.find(key); found != fonts_.end())
        return found->second;
    LOGFONTW description{};
    // Point sizes at 96 dpi are the pixel heights the design gives (8 points
    // are 11 pixels), at this window's density.
    description.lfHeight = -::MulDiv(font.pointSize, static_cast<int>(dpi_), 72);
    description.lfWeight = font.bold ? FW_BOLD : FW_NORMAL;
    description.lfUnderline = font.underline ? TRUE : FALSE;
    description.lfCharSet = DEFAULT_CHARSET;
    // Longer family names are cut to fit LF_FACESIZE, terminator included.
    lstrcpynW(description.lfFaceName, font.family, LF_FACESIZE);
    const HFONT made = ::CreateFontIndirectW(&description);
    fonts_.emplace(key, made);
    return made;
}

HBRUSH Form::Brush(COLORREF colour)
{
    if (const auto found = brushes_.find(colour); found != brushes_.end())
        return found->second;
    // One brush per colour, kept for the form's life; colours do not change with density, so
    // Rescale leaves brushes alone.
    return brushes_.emplace(colour, ::CreateSolidBrush(colour)).first->second;
}

long Form::TextColour() const { return layout_.front().colours.windowText; }

// A linear search; nullptr for windows that are not registered controls, such as a tool tip
// window.
Control* Form::ControlOf(HWND window) const
{
    for (Control* control : controls_) {
        if (control->handle_ == window)
            return control;
    }
    return nullptr;
}

void Form::Rescale(const RECT& suggested)
{
    std::map<std::tuple<std::wstring, int, bool, bool>, HFONT> old;
    // The old fonts are taken out of the cache so Font makes new ones at the new density. They are
    // deleted only after every control has received its replacement through WM_SETFONT.
    old.swap(fonts_);
    ::SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The suggested rectangle sets the position; SizeToLayout then recomputes the exact size from
    // the layout.
    SizeToLayout();
    for (Control* control : controls_) {
        const LayoutRect place = PlaceOf(*control->layout_);
        ::MoveWindow(control->handle_, place.x, place.y, place.width, place.height, TRUE);
        ::SendMessageW(control->handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font(control->layout_->font)), TRUE);
        control->Rescaled();
    }
    for (const auto& [key, font] : old)
        ::DeleteObject(font);
}

LRESULT CALLBACK Form::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Form* form = static_cast<Form*>(::GetPropW(window, kFormProperty));
    // Messages reach Dispatch only when the window carries a Form whose handle is this very
    // window.
    if (!form || form->handle_ != window)
        return ::DefWindowProcW(window, message, wParam, lParam);
    return form->Dispatch(message, wParam, lParam);
}

LRESULT Form::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    bool handled = false;
    // The subclass sees every message first; a true answer skips all handling below, default
    // procedure included.
    RunGuarded([&] { handled = Message(message, wParam, lParam, result); });
    if (handled)
        return result;

    switch (message) {
    case WM_COMMAND:
        // lParam is the sending control's handle; HIWORD of wParam is the notification code,
        // LOWORD the control id.
        if (Control* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
            RunGuarded([&] { control->Command(HIWORD(wParam), LOWORD(wParam)); });
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto& header = *reinterpret_cast<const NMHDR*>(lParam);
        // A control's tool tips speak for it from a window of their own.
        Control* from = ControlOf(header.hwndFrom);
        // When the sender is a control only that control is asked. Otherwise every control is
        // asked in turn until one takes the notification.
        for (Control* control : controls_) {
            if (from && control != from)
                continue;
            bool taken = false;
            RunGuarded([&] { taken = control->Notify(header, result); });
            if (taken)
                return result;
        }
        break;
    }
    case WM_DRAWITEM: {
        const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // Returning TRUE tells the system the item was drawn; otherwise the message falls through
        // to the default procedure.
        if (Control* control = ControlOf(item.hwndItem); control && control->DrawItem(item))
            return TRUE;
        break;
    }
    case WM_MEASUREITEM: {
        // Sent while an owner-drawn list is being made, before it has a handle.
        auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // The subtraction is unsigned, so an id below kFirstControlId wraps to a huge index and
        // fails the bound check.
        const std::size_t index = item.CtlID - kFirstControlId;
        if (item.CtlType == ODT_LISTBOX && index < controls_.size()) {
            item.itemHeight = static_cast<UINT>(Scaled(controls_[index]->layout_->itemHeight));
            return TRUE;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
        if (Control* control = ControlOf(reinterpret_cast<HWND>(lParam))) {
            // A returned brush paints the control's background; nullptr leaves the default
            // colours.
            if (HBRUSH brush = control->Colour(reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
        }
        break;
    case WM_ACTIVATE:
        // As a dialog does: the focus goes back to the control that had it,
        // at the first activation to the first control of the tab order.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = ::GetFocus();
            // Only a focus inside this window is remembered.
            if (focus && ::IsChild(handle_, focus))
                focus_ = focus;
        } else if (!::IsIconic(handle_)) {
            ::SetFocus(focus_ && ::IsWindow(focus_) ? focus_ : ::GetNextDlgTabItem(handle_, nullptr, FALSE));
        }
        return 0;
    case WM_CLOSE:
        RunGuarded([this] { Closing(); });
        return 0;
    case WM_DPICHANGED:
        // HIWORD of wParam is the new vertical density; lParam points to the system's suggested
        // window rectangle.
        dpi_ = HIWORD(wParam);
        Rescale(*reinterpret_cast<const RECT*>(lParam));
        return 0;
    default:
        break;
    }
    return ::DefWindowProcW(handle_, message, wParam, lParam);
}

} // namespace sveltra::win32
