// How long a window goes without answering: sends it an empty message
// every 20 ms for a while and reports the longest wait for the answer, with
// each wait over a tenth of a second as it happens. Beside it, the texts of
// the labels of a second window, when asked for, as they stand at the end.
//
//   window_answers.exe TITLE SECONDS [LABELS_TITLE_START]
// TITLE is the whole title of the window asked (the program's main window:
// all its windows answer on one thread); LABELS_TITLE_START the start of the
// title of the window whose labels are printed.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Search {
    const wchar_t* titleStart;
    HWND found;
};

BOOL CALLBACK FindByTitleStart(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    wchar_t title[1024];
    GetWindowTextW(window, title, 1024);
    if (std::wcsncmp(title, search->titleStart, std::wcslen(search->titleStart)) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK PrintLabel(HWND window, LPARAM)
{
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (std::wcscmp(name, L"Static") == 0 || std::wcscmp(name, L"STATIC") == 0) {
        wchar_t text[1024];
        GetWindowTextW(window, text, 1024);
        char utf8[4096];
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("label: %s\n", utf8);
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_answers TITLE SECONDS [LABELS_TITLE_START]\n");
        return 2;
    }
    const auto seconds = std::chrono::seconds(std::wcstol(argv[2], nullptr, 10));
    const Clock::time_point start = Clock::now();
    HWND window = nullptr;
    while (!(window = FindWindowW(nullptr, argv[1]))) {
        if (Clock::now() - start > seconds) {
            std::fprintf(stderr, "window_answers: no window of that title\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    double longest = 0;
    int asked = 0;
    while (Clock::now() - start < seconds) {
        const Clock::time_point sent = Clock::now();
        DWORD_PTR answer = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &answer)) {
            std::fprintf(stderr, "window_answers: the window is gone or did not answer in a minute\n");
            return 1;
        }
        const double waited = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        ++asked;
        if (waited > 100) {
            std::printf("wait: %.0f ms at %.1f s\n", waited,
                        std::chrono::duration<double>(sent - start).count());
            std::fflush(stdout);
        }
        longest = std::max(longest, waited);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("asked %d times; longest wait %.0f ms\n", asked, longest);
    if (argc > 3) {
        Search search{argv[3], nullptr};
        EnumWindows(&FindByTitleStart, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            EnumChildWindows(search.found, &PrintLabel, 0);
    }
    return 0;
}
