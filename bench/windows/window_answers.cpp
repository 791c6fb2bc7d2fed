// How long a window goes without answering: sends it an empty message
// every 20 ms for a while and reports the longest wait for the answer, with
// each wait over a tenth of a second as it happens.
//
//   window_answers.exe TITLE SECONDS
// TITLE is the whole title of the window asked (the program's main window:
// all its windows answer on one thread).

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: window_answers TITLE SECONDS\n");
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
    return 0;
}
