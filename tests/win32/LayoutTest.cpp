// The layout tables the Windows windows are made from, as the build reads
// them out of res/*.ui: places relative to the parent and in the window,
// captions and hints in Russian, the tab chain, fonts and colours, and a
// multi-line text with the XML's entities read.

#include "win32/Unit1Layout.h"
#include "win32/Unit2Layout.h"
#include "win32/Layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

using namespace sveltra::win32;

namespace {

// Pairs a control's name with the rectangle it is expected to have in window coordinates, as
// PlaceInWindow returns them, rather than relative to its parent.
struct Place {
    const wchar_t* name;
    LayoutRect inWindow;
};

// Each control is looked up by name with FindControl, placed with PlaceInWindow, and compared one
// field at a time. TForm1 at 0, 0 is the window itself, and the other rows mix controls at
// different depths.
TEST(LayoutTable, ControlsStandWhereTheMainWindowDefinitionPutsThem)
{
    const Place places[] = {
        {L"TForm1", {0, 0, 330, 391}},       {L"GBox_Path", {8, 8, 312, 220}},
        {L"DCBox", {24, 32, 136, 19}},       {L"DLBox", {24, 58, 136, 102}},
        {L"FLBox", {168, 32, 136, 128}},     {L"Edit_Mask", {68, 194, 92, 22}},
        {L"CBox_Probels2", {24, 272, 280, 16}}, {L"ToolBar1", {10, 359, 308, 22}},
        {L"TBut_Close", {276, 359, 42, 22}}, {L"Lab_Sep4", {210, 359, 16, 22}},
    };
    for (const Place& place : places) {
        // The name check is an ASSERT so that a lookup returning the wrong control ends the test.
        // Its four fields are then never compared against the wrong place.
        const LayoutControl& control = FindControl(kUnit1Layout, place.name);
        ASSERT_EQ(std::wstring_view(control.name), place.name);
        const LayoutRect got = PlaceInWindow(kUnit1Layout, control);
        // Streaming the control's name into each failure message tells which control a wrong
        // coordinate belongs to.
        EXPECT_EQ(got.x, place.inWindow.x) << control.name;
        EXPECT_EQ(got.y, place.inWindow.y) << control.name;
        EXPECT_EQ(got.width, place.inWindow.width) << control.name;
        EXPECT_EQ(got.height, place.inWindow.height) << control.name;
    }
}

// Texts must match exactly, padding included. The form's caption has two spaces in the middle, and
// the group box caption has two on each side.
TEST(LayoutTable, TextsHintsAndSettingsComeInRussianAsWritten)
{
    EXPECT_STREQ(FindControl(kUnit1Layout, L"TForm1").text, L"Sveltra  ver 1.1");
    EXPECT_STREQ(FindControl(kUnit1Layout, L"GBox_Path").text, L"  Папка с файлами  ");
    // The label's text keeps both line breaks, so a blank line stands between its two words.
    EXPECT_STREQ(FindControl(kUnit1Layout, L"Lab_Path").text, L"Папка\n\nТип");
    EXPECT_STREQ(FindControl(kUnit1Layout, L"TBut_Brauz").hint, L"Просмотр в обозревателе");
    // The icon is held as a resource name string, not as a handle or number.
    EXPECT_STREQ(FindControl(kUnit1Layout, L"TBut_Brauz").icon, L"brauz");
    EXPECT_STREQ(FindControl(kUnit1Layout, L"FLBox").mask, L"*.htm*");
    EXPECT_EQ(FindControl(kUnit1Layout, L"FLBox").itemHeight, 13);
    EXPECT_EQ(FindControl(kUnit1Layout, L"Edit_Mask").maxLength, 8);
    EXPECT_EQ(FindControl(kUnit1Layout, L"Edit_Mask").colours.base, 0xE0E0E0);
    EXPECT_TRUE(FindControl(kUnit1Layout, L"Edit_Path").readOnly);
    EXPECT_TRUE(FindControl(kUnit1Layout, L"CBox_Empty").checked);
    EXPECT_FALSE(FindControl(kUnit1Layout, L"CBox_Return").checked);
    // The window's text colour is navy, RGB 0, 0, 128.
    EXPECT_EQ(FindControl(kUnit1Layout, L"TForm1").colours.windowText, 0x800000);
    EXPECT_TRUE(FindControl(kUnit1Layout, L"Lab_Count").centreHorizontally);
}

// The chain is built from the table itself: every control with a non-negative tabOrder, sorted,
// with only the names kept.
TEST(LayoutTable, TabChainRunsAsTheDefinitionOrdersIt)
{
    // Pairs sort by tabOrder first. Two controls with the same order would fall back to name
    // order, so the result does not depend on where they sit in the table.
    std::vector<std::pair<int, std::wstring>> chain;
    for (const LayoutControl& control : kUnit1Layout) {
        // Controls with a negative tabOrder take no part in the chain.
        if (control.tabOrder >= 0)
            chain.emplace_back(control.tabOrder, control.name);
    }
    std::sort(chain.begin(), chain.end());
    std::vector<std::wstring> names;
    for (const auto& [order, name] : chain)
        names.push_back(name);
    // Ten stops are expected, starting with the file list rather than with the first control in
    // the table.
    const std::vector<std::wstring> expected = {L"FLBox",        L"Edit_Path",     L"Edit_Mask",   L"DCBox",
                                                L"DLBox",        L"CBox_Probels",  L"CBox_Empty",  L"CBox_Comments",
                                                L"CBox_Return",  L"CBox_Probels2"};
    EXPECT_EQ(names, expected);
}

// Checks the help window's table, kUnit2Layout, for its long memo text, its colours and flags, and
// the fonts of its static texts.
TEST(LayoutTable, HelpWindowKeepsItsTextFontsAndColours)
{
    const LayoutControl& memo = FindControl(kUnit2Layout, L"Memo1");
    // The text is copied into a std::wstring so that starts_with, count and find can be used on
    // it.
    const std::wstring text = memo.text;
    // Five empty lines, then the first paragraph; 79 lines in all, the last
    // two empty.
    EXPECT_TRUE(text.starts_with(L"\n\n\n\n\n     Программа предназначена для массового или \n"));
    // Seventy-nine lines are separated by seventy-eight line breaks.
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 78);
    // This line must come through with its quote marks, its comment brackets, its trailing space
    // and its line break all as plain characters.
    EXPECT_NE(text.find(L" Будут удалены комментарии \"<!-- ... -->\". Некоторые \n"), std::wstring::npos);
    EXPECT_EQ(memo.colours.base, 0x808000);  // teal
    EXPECT_EQ(memo.colours.text, 0x00FFFF);  // yellow
    EXPECT_TRUE(memo.scrollBarAlways);
    EXPECT_TRUE(FindControl(kUnit2Layout, L"Memo2").clickFocus);
    EXPECT_TRUE(FindControl(kUnit2Layout, L"Memo2").flatFrame);

    // The product-name text is checked for family, size and weight. The mail text below is checked
    // for underline, a hand cursor and its caption.
    const LayoutControl& name = FindControl(kUnit2Layout, L"SText_PName");
    EXPECT_STREQ(name.font.family, L"Times New Roman");
    EXPECT_EQ(name.font.pointSize, 15);
    EXPECT_TRUE(name.font.bold);
    EXPECT_EQ(name.colours.windowText, 0xFFFF00); // aqua
    const LayoutControl& mail = FindControl(kUnit2Layout, L"SText_Post");
    EXPECT_TRUE(mail.font.underline);
    EXPECT_TRUE(mail.handCursor);
    EXPECT_STREQ(mail.text, L"Команда Sveltra");
}

} // namespace
