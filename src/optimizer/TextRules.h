#pragma once
// Byte-level text rules shared by the optimizer and the windows. Texts are
// bytes; bytes are compared as unsigned char, so 0xA0 is never a blank.

#include <cstddef>
#include <string>
#include <string_view>

namespace sveltra {

// True for the bytes that trimming removes: 0x00 to 0x20.
// Space, tab, CR, LF and every other control byte count; 0x21 and up never.
// Pure; no locale.
constexpr bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The text without its leading and trailing blank bytes (see IsBlankByte).
// A text of blank bytes only gives the empty text.
// The result views into `text`.
constexpr std::string_view TrimmedForm(std::string_view text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankByte(text[first])) ++first;
    while (last > first && IsBlankByte(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// 1-based position of the leftmost occurrence of `pattern` in `text`.
// 0 when there is none, and when the pattern or the text is empty.
// Bytes compared exactly, letter case matters.
std::size_t Position(std::string_view pattern, std::string_view text);

// Removes `count` bytes of `text` from the 1-based position `index` on.
// Nothing happens for an empty text, index < 1 or > length, or count <= 0;
// a count past the end removes up to the end.
void RemoveBytes(std::string& text, long long index, long long count);

// Every occurrence of `pattern` in `text` replaced by `replacement`, found
// left to right without overlap; the replacement is never searched again.
// An empty pattern leaves the text unchanged. One left-to-right pass; the
// result is built once, never copied per occurrence.
std::string ReplStr(std::string_view text, std::string_view pattern, std::string_view replacement);

} // namespace sveltra
