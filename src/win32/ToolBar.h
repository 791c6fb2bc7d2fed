#pragma once
// A tool bar of picture buttons made from the layout's children of the tool
// bar: each tool button a flat button with its picture and hint, each label
// between them an empty space of its width. The pictures come from one
// bitmap strip among the program's resources, in the buttons' order.

#include "win32/Control.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra::win32 {

class ToolBar : public Control {
public:
    // `pictures`: the resource name of the strip.
    explicit ToolBar(const wchar_t* pictures) : pictures_(pictures) {}
    ~ToolBar() override;

    // Runs `click` when the button of the layout's name `button` is clicked.
    void OnClick(std::wstring_view button, std::function<void()> click);
    // Shows the button pressed or released; a click does not change it.
    void SetPressed(std::wstring_view button, bool pressed);

protected:
    void Make() override;
    void Rescaled() override;
    void Command(int code, int item) override;
    bool Notify(const NMHDR& header, LRESULT& result) override;

private:
    struct Item {
        const LayoutControl* layout;
        bool button;
        std::function<void()> click;
    };
    void SizeItems();

    const wchar_t* pictures_;
    std::vector<Item> items_;
    HIMAGELIST images_ = nullptr;
};

} // namespace sveltra::win32
