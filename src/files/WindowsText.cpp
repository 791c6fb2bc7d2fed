/*
 * Converts names between the file layer's UTF-8 and Windows's UTF-16, and folds their case through
 * the invariant locale. Both conversions are hand-written loops, so invalid bytes and unpaired
 * surrogates pass through instead of failing.
 */
#include "files/WindowsText.h"

#include "files/Utf8.h"

#include <windows.h>

namespace sveltra::os {

std::wstring WideFromUtf8(std::string_view utf8)
{
    std::wstring wide;
    wide.reserve(utf8.size());
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char b0 = byte(i);
        // Sequence length from the lead byte: below 0x80 one, from 0xC0 two, 0xE0 three, 0xF0
        // four; a continuation byte gives 0, so it is invalid here.
        std::size_t length = b0 < 0x80u ? 1 : b0 >= 0xF0u ? 4 : b0 >= 0xE0u ? 3 : b0 >= 0xC0u ? 2 : 0;
        bool valid = length != 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) valid = (byte(i + k) & 0xC0u) == 0x80u;
        if (!valid) {
            // Not UTF-8: the byte stands for the code point of the same value,
            // as a name given in bytes could mean nothing else.
            wide += static_cast<wchar_t>(b0);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte. For length 2 the mask is 0x7F >> 2 = 0x1F, so
        // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
        char32_t c = length == 1 ? b0 : b0 & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (byte(i + k) & 0x3Fu);
        i += length;
        // Past the basic plane it becomes a surrogate pair: U+1F600 less 0x10000 is 0xF600, giving
        // 0xD83D then 0xDE00.
        if (c >= 0x10000u) {
            c -= 0x10000u;
            wide += static_cast<wchar_t>(0xD800u + (c >> 10));
            wide += static_cast<wchar_t>(0xDC00u + (c & 0x3FFu));
        } else {
            wide += static_cast<wchar_t>(c);
        }
    }
    return wide;
}

std::string Utf8FromWide(std::wstring_view wide)
{
    std::string utf8;
    utf8.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800u && c <= 0xDBFFu && i + 1 < wide.size()) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            if (low >= 0xDC00u && low <= 0xDFFFu) {
                c = 0x10000u + ((c - 0xD800u) << 10) + (low - 0xDC00u);
                ++i;
            }
        }
        AppendUtf8(utf8, c);
    }
    return utf8;
}

char32_t LowerCaseOf(char32_t c)
{
    // The mapping below works on one UTF-16 unit, so these are returned unchanged.
    if (c > 0xFFFFu || (c >= 0xD800u && c <= 0xDFFFu)) return c;
    wchar_t in = static_cast<wchar_t>(c), out = in;
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, &in, 1, &out, 1, nullptr, nullptr, 0) != 1) return c;
    return static_cast<char16_t>(out);
}

std::wstring UpperCaseName(std::wstring_view name)
{
    // Without LCMAP_LINGUISTIC_CASING the mapping is the file system's
    // (one character to one, whatever the locale).
    std::wstring upper(name);
    if (upper.empty()) return upper;
    const int length = static_cast<int>(upper.size());
    if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, name.data(), length, upper.data(), length, nullptr,
                        nullptr, 0) != length)
        return std::wstring(name);
    return upper;
}

} // namespace sveltra::os
