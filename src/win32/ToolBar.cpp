/*
 * Builds a native tool bar from the layout table. Make collects this control's layout children as
 * items, creates the window, loads one picture strip into an image list and adds one command per
 * item. SizeItems then gives each item its scaled layout width. Items are addressed by command id
 * kFirstItem plus their index, and Command, Notify and SetPressed each turn that id back into an
 * index. OnClick only finds items once Make has filled the list.
 */
#include "win32/ToolBar.h"

#include "win32/Form.h"

#include <algorithm>
#include <string>

namespace sveltra::win32 {

namespace {

constexpr int kPictureWidth = 20;
constexpr int kPictureHeight = 16;
// Item i gets command id kFirstItem + i, so the third item (index 2) is id 3.
constexpr int kFirstItem = 1;

} // namespace

ToolBar::~ToolBar()
{
    if (images_)
        ::ImageList_Destroy(images_);
}

// Every item with that layout name gets the handler, replacing any earlier one; a name that
// matches no item is ignored.
void ToolBar::OnClick(std::wstring_view button, std::function<void()> click)
{
    for (Item& item : items_) {
        if (button == item.layout->name)
            item.click = std::move(click);
    }
}

// TB_PRESSBUTTON changes only the look; the item's click handler is left as it is.
void ToolBar::SetPressed(std::wstring_view button, bool pressed)
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (button == items_[i].layout->name)
            ::SendMessageW(handle_, TB_PRESSBUTTON, kFirstItem + i, MAKELPARAM(pressed ? TRUE : FALSE, 0));
    }
}

void ToolBar::Make()
{
    // The items are the layout's children of this control, left to right.
    for (const LayoutControl& child : form_->LayoutTable()) {
        // The layout table's order decides the item order, and with it the command ids and which
        // picture each button takes.
        if (std::wstring_view(child.parent) == layout_->name)
            items_.push_back({&child, std::wstring_view(child.kind) == L"QToolButton", nullptr});
    }
    MakeWindow(TOOLBARCLASSNAMEW,
               CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS);
    ::SendMessageW(handle_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    ::SendMessageW(handle_, TB_SETBITMAPSIZE, 0, MAKELPARAM(kPictureWidth, kPictureHeight));

    // Only tool buttons take a picture, so the image list is sized by their count: with items
    // button, space, button it starts with room for 2.
    const int buttons =
        static_cast<int>(std::count_if(items_.begin(), items_.end(), [](const Item& i) { return i.button; }));
    images_ = ::ImageList_Create(kPictureWidth, kPictureHeight, ILC_COLOR32, buttons, 0);
    // The strip is cut into 20-by-16 pictures in order, and the image list keeps its own copy, so
    // the loaded bitmap is deleted at once. If the resource does not load, the list stays empty
    // and the buttons show no picture.
    if (HANDLE strip = ::LoadImageW(::GetModuleHandleW(nullptr), pictures_, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)) {
        ::ImageList_Add(images_, static_cast<HBITMAP>(strip), nullptr);
        ::DeleteObject(strip);
    }
    ::SendMessageW(handle_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_));

    std::vector<TBBUTTON> made;
    int picture = 0;
    // picture counts only buttons: for button, space, button the ids are 1, 2, 3 and the pictures
    // 0, none, 1.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TBBUTTON button{};
        button.idCommand = kFirstItem + static_cast<int>(i);
        button.fsStyle = BTNS_BUTTON;
        button.iString = -1;
        // A space is a button that shows nothing and never takes a click.
        button.iBitmap = items_[i].button ? picture++ : I_IMAGENONE;
        button.fsState = items_[i].button ? TBSTATE_ENABLED : 0;
        made.push_back(button);
    }
    ::SendMessageW(handle_, TB_ADDBUTTONSW, made.size(), reinterpret_cast<LPARAM>(made.data()));
    // Runs after TB_ADDBUTTONSW, because TB_SETBUTTONINFOW can size only buttons that already
    // exist.
    SizeItems();
}

void ToolBar::SizeItems()
{
    // Without items nothing is sent. Otherwise the first item's scaled size sets the size of every
    // button, and the loop then gives each item its own scaled width, so a space is as wide as its
    // label.
    const LayoutControl* first = items_.empty() ? nullptr : items_.front().layout;
    if (!first)
        return;
    ::SendMessageW(handle_, TB_SETBUTTONSIZE, 0, MAKELPARAM(form_->Scaled(first->place.width),
                                                            form_->Scaled(first->place.height)));
    for (std::size_t i = 0; i < items_.size(); ++i) {
        TBBUTTONINFOW info{};
        info.cbSize = sizeof info;
        info.dwMask = TBIF_SIZE;
        info.cx = static_cast<WORD>(form_->Scaled(items_[i].layout->place.width));
        ::SendMessageW(handle_, TB_SETBUTTONINFOW, kFirstItem + i, reinterpret_cast<LPARAM>(&info));
    }
}

void ToolBar::Rescaled() { SizeItems(); }

void ToolBar::Command(int code, int item)
{
    (void)code;
    // An id outside the items fails the bound check and runs nothing; id 0, for instance, wraps to
    // a huge size_t.
    const std::size_t index = static_cast<std::size_t>(item - kFirstItem);
    if (index < items_.size() && items_[index].click)
        items_[index].click();
}

bool ToolBar::Notify(const NMHDR& header, LRESULT& result)
{
    if (header.code != TBN_GETINFOTIPW)
        return false;
    // The notification header is the first member of NMTBGETINFOTIPW, so the cast reaches the tip
    // fields; lstrcpynW cuts the hint to cchTextMax characters.
    auto& tip = const_cast<NMTBGETINFOTIPW&>(reinterpret_cast<const NMTBGETINFOTIPW&>(header));
    const std::size_t index = static_cast<std::size_t>(tip.iItem - kFirstItem);
    if (index < items_.size())
        lstrcpynW(tip.pszText, items_[index].layout->hint, tip.cchTextMax);
    // Every TBN_GETINFOTIPW is answered as handled, even for an unknown item, whose buffer is then
    // left untouched.
    result = 0;
    return true;
}

} // namespace sveltra::win32
