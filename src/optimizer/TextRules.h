#pragma once
// Byte-level text rules shared by the optimizer and the windows. Texts are
// bytes; bytes are compared as unsigned char, so 0xA0 is never a blank.

#include <string>
#include <string_view>

namespace sveltra {

// True for the bytes that trimming removes: 0x00 to 0x20.
// Space, tab, CR, LF and every other control byte count; 0x21 and up never.
// Pure; no locale.
constexpr bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// True for the bytes that end a line: CR and LF.
constexpr bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

// The split rule: past the line end at p (CR LF, a lone CR or a lone LF),
// never past `end`; p itself when no line end starts there.
constexpr const char* AfterLineEnd(const char* p, const char* end)
{
    if (p < end && *p == '\r') ++p;
    if (p < end && *p == '\n') ++p;
    return p;
}

// Every occurrence of `pattern` in `text` replaced by `replacement`, found
// left to right without overlap; the replacement is never searched again.
// An empty pattern leaves the text unchanged. One left-to-right pass; the
// result is built once, never copied per occurrence.
std::string ReplStr(std::string_view text, std::string_view pattern, std::string_view replacement);

} // namespace sveltra
