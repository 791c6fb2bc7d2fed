// Prints what a window of the program shows in text, for the tests that use
// the program under wine: its title, whether it is visible, the text of each
// of its labels, one a line, and the clipboard's text, in UTF-8.
//
//   window_texts.exe TITLE_START
// The first top-level window whose title starts with TITLE_START is read;
// exit code 1 when there is none.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
    const wchar_t* titleStart;
    HWND found;
};

std::string Utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(std::char_traits<char>::length(utf8.c_str()));
    return utf8;
}

BOOL CALLBACK FindByTitleStart(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[1024];
    GetWindowTextW(window, title, 1024);
    if (std::wcsncmp(title, search->titleStart, std::wcslen(search->titleStart)) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

BOOL CALLBACK PrintLabel(HWND window, LPARAM)
{
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (_wcsicmp(name, L"Static") == 0) {
        wchar_t text[1024];
        GetWindowTextW(window, text, 1024);
        std::printf("label: %s\n", Utf8(text).c_str());
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_texts TITLE_START\n");
        return 2;
    }
    Search search{argv[1], nullptr};
    EnumWindows(&FindByTitleStart, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return 1;
    wchar_t title[1024];
    GetWindowTextW(search.found, title, 1024);
    std::printf("title: %s\nvisible: %s\n", Utf8(title).c_str(), IsWindowVisible(search.found) ? "yes" : "no");
    EnumChildWindows(search.found, &PrintLabel, 0);
    if (OpenClipboard(nullptr)) {
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            std::string text = Utf8(static_cast<const wchar_t*>(GlobalLock(data)));
            GlobalUnlock(data);
            // One line: the line breaks as \n.
            for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;)
                text.replace(at, 2, "\\n");
            std::printf("clipboard: %s\n", text.c_str());
        }
        CloseClipboard();
    }
    return 0;
}
