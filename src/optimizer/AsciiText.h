#pragma once
// The ASCII letter case and whitespace that HTML and CSS names and values are
// compared by; bytes past ASCII are compared as they are.

#include <cstddef>
#include <string_view>

namespace sveltra {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Space, tab, LF, CR and form feed: what separates a tag's attributes and
// CSS tokens (a browser reads CR as LF).
constexpr bool IsAsciiWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// True when `text` in any letter case is `lower`, which is lower case.
constexpr bool EqualsIgnoringCase(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (AsciiLower(text[i]) != lower[i]) return false;
    return true;
}

constexpr std::string_view StripAsciiWhitespace(std::string_view text)
{
    while (!text.empty() && IsAsciiWhitespace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiWhitespace(text.back())) text.remove_suffix(1);
    return text;
}

} // namespace sveltra
