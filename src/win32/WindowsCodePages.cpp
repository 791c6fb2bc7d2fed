#include "win32/WindowsCodePages.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace sveltra::win32 {

namespace {

// The converter names the labels of pages come to, with their code pages.
// UTF-16 and UTF-32 never reach here: they are read without a converter.
constexpr std::array<std::pair<std::string_view, unsigned>, 47> kCodePages = {{
    {"UTF-8", CP_UTF8},
    {"WINDOWS-1250", 1250},
    {"WINDOWS-1251", 1251},
    {"WINDOWS-1252", 1252},
    {"WINDOWS-1253", 1253},
    {"WINDOWS-1254", 1254},
    {"WINDOWS-1255", 1255},
    {"WINDOWS-1256", 1256},
    {"WINDOWS-1257", 1257},
    {"WINDOWS-1258", 1258},
    {"CP1250", 1250},
    {"CP1251", 1251},
    {"CP1252", 1252},
    {"KOI8-R", 20866},
    {"KOI8-U", 21866},
    {"IBM866", 866},
    {"CP866", 866},
    {"IBM855", 855},
    {"CP855", 855},
    {"IBM437", 437},
    {"IBM850", 850},
    {"ISO-8859-2", 28592},
    {"ISO-8859-3", 28593},
    {"ISO-8859-4", 28594},
    {"ISO-8859-5", 28595},
    {"ISO-8859-6", 28596},
    {"ISO-8859-7", 28597},
    {"ISO-8859-8", 28598},
    {"ISO-8859-9", 28599},
    {"ISO-8859-13", 28603},
    {"ISO-8859-15", 28605},
    {"MAC-CYRILLIC", 10007},
    {"MACCYRILLIC", 10007},
    {"MACINTOSH", 10000},
    {"MAC", 10000},
    {"SHIFT_JIS", 932},
    {"SHIFT-JIS", 932},
    {"SJIS", 932},
    {"EUC-JP", 20932},
    {"GBK", 936},
    {"GB2312", 936},
    {"GB18030", 54936},
    {"BIG5", 950},
    {"EUC-KR", 949},
    {"WINDOWS-874", 874},
    {"TIS-620", 874},
    {"ISO-2022-JP", 50220},
}};

} // namespace

unsigned CodePageOf(std::string_view encoding)
{
    for (const auto& [name, codePage] : kCodePages) {
        if (name == encoding)
            return IsValidCodePage(codePage) || codePage == CP_UTF8 ? codePage : 0;
    }
    return 0;
}

std::string EncodingOfCodePage(unsigned codePage)
{
    const auto found = std::find_if(kCodePages.begin(), kCodePages.end(),
                                    [codePage](const auto& entry) { return entry.second == codePage; });
    return found == kCodePages.end() ? std::string() : std::string(found->first);
}

std::size_t DecodeCodePage(unsigned codePage, std::string_view bytes, char16_t* out, std::size_t capacity)
{
    // The call takes int sizes: a text past 2 GiB goes in slices. A slice must
    // not end inside a character of a multi-byte code page, so it ends after
    // a line break, which no such code page uses as a trail byte.
    constexpr std::size_t kSlice = std::size_t(INT_MAX) / 2;
    std::size_t written = 0;
    while (!bytes.empty()) {
        std::size_t take = std::min(bytes.size(), kSlice);
        if (take < bytes.size()) {
            const std::size_t lastBreak = bytes.substr(0, take).find_last_of('\n');
            if (lastBreak != std::string_view::npos)
                take = lastBreak + 1;
        }
        if (capacity - written == 0)
            return std::string_view::npos;
        // Without MB_ERR_INVALID_CHARS an ill-formed sequence becomes U+FFFD
        // (UTF-8) or the code page's default character, and the rest goes on.
        const int units = MultiByteToWideChar(codePage, 0, bytes.data(), int(take),
                                              reinterpret_cast<wchar_t*>(out + written),
                                              int(std::min(capacity - written, std::size_t(INT_MAX))));
        if (units <= 0)
            return std::string_view::npos; // ERROR_INSUFFICIENT_BUFFER or an unknown code page
        written += std::size_t(units);
        bytes.remove_prefix(take);
    }
    return written;
}

} // namespace sveltra::win32
