#include "files/FileMask.h"

#include "files/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwctype>

#ifdef _WIN32
#include "files/WindowsText.h"
#endif

namespace sveltra {
namespace {

// A byte outside valid UTF-8 becomes this plus its value: no code point and
// no folded character can equal it, and it is never a '.'.
constexpr char32_t kStrayByte = 0x80000000u;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// Decodes the code point at s[i]; returns its length in bytes, or 0 when the
// bytes there are not valid UTF-8 (overlong forms and surrogates included).
std::size_t DecodeAt(std::string_view s, std::size_t i, char32_t& codePoint)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const std::size_t left = s.size() - i;
    const unsigned char b0 = byte(0);
    if (b0 < 0x80u) {
        codePoint = b0;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80u, high = 0xBFu; // allowed range of the second byte
    if (b0 >= 0xC2u && b0 <= 0xDFu) {
        length = 2;
    } else if (b0 >= 0xE0u && b0 <= 0xEFu) {
        length = 3;
        if (b0 == 0xE0u) low = 0xA0u;
        if (b0 == 0xEDu) high = 0x9Fu;
    } else if (b0 >= 0xF0u && b0 <= 0xF4u) {
        length = 4;
        if (b0 == 0xF0u) low = 0x90u;
        if (b0 == 0xF4u) high = 0x8Fu;
    } else {
        return 0;
    }
    if (left < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (!IsContinuation(byte(k))) return 0;
    char32_t value = b0 & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (byte(k) & 0x3Fu);
    codePoint = value;
    return length;
}

// Upper-case letters past U+FFFF (all of them, as of Unicode 14) and how far
// their lower case lies: where wint_t has 16 bits (Windows) towlower()
// cannot be asked about them.
struct WideCaseRange {
    char32_t first, last, offset;
};
constexpr WideCaseRange kWideUpperCase[] = {
    {0x10400, 0x10427, 0x28}, // Deseret
    {0x104B0, 0x104D3, 0x28}, // Osage
    {0x10570, 0x1057A, 0x27}, // Vithkuqi
    {0x1057C, 0x1058A, 0x27},
    {0x1058C, 0x10592, 0x27},
    {0x10594, 0x10595, 0x27},
    {0x10C80, 0x10CB2, 0x40}, // Old Hungarian
    {0x118A0, 0x118BF, 0x20}, // Warang Citi
    {0x16E40, 0x16E5F, 0x20}, // Medefaidrin
    {0x1E900, 0x1E921, 0x22}, // Adlam
};

char32_t FoldChar(char32_t c)
{
    if (c < 0x80u) return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
    // Past U+FFFF the same table on every system, so that names fold alike
    // whatever the width of wint_t.
    if (c > 0xFFFFu) {
        for (const WideCaseRange& range : kWideUpperCase)
            if (c >= range.first && c <= range.last) return c + range.offset;
        if (c > static_cast<char32_t>(WINT_MAX)) return c;
    }
    // ASCII folds by the fixed rule above so that a locale such as Turkish,
    // where towlower('I') is a dotless i, still finds "*.INI" for "a.ini".
#ifdef _WIN32
    return os::LowerCaseOf(c); // as Windows folds names, whatever the C library's locale
#else
    return static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(c)));
#endif
}

// Calls emit(foldedCharacter) for each character of `name`, and emit on
// kStrayByte + byte for each byte outside valid UTF-8.
template <typename Emit>
void ForEachFolded(std::string_view name, Emit emit)
{
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeAt(name, i, c);
        if (length == 0) {
            emit(kStrayByte + static_cast<unsigned char>(name[i]));
            ++i;
        } else {
            emit(FoldChar(c));
            i += length;
        }
    }
}


} // namespace

std::vector<std::string> SplitMask(std::string_view mask)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = mask.find(';', start);
        if (end == std::string_view::npos) {
            pieces.emplace_back(mask.substr(start));
            return pieces;
        }
        pieces.emplace_back(mask.substr(start, end - start));
        start = end + 1;
    }
}

WildcardPattern::WildcardPattern(std::string_view pattern)
{
    std::vector<char32_t> chars;
    ForEachFolded(pattern, [&](char32_t c) { chars.push_back(c); });
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        const bool last = i + 1 == chars.size();
        const char32_t next = last ? 0 : chars[i + 1];
        if (c == '*')
            elements_.push_back({next == '.' ? Kind::StarBeforeDot : Kind::Star, 0});
        else if (c == '?')
            elements_.push_back({Kind::Question, 0});
        else if (c == '.' && (last || next == '*' || next == '?'))
            elements_.push_back({Kind::Dot, 0});
        else
            elements_.push_back({Kind::Char, c});
    }
}

bool WildcardPattern::Matches(std::string_view name) const
{
    if (elements_.empty()) return false;

    std::vector<char32_t> chars;
    chars.reserve(name.size());
    ForEachFolded(name, [&](char32_t c) { chars.push_back(c); });
    const std::size_t n = chars.size();
    std::size_t lastDot = n; // n: the name has no dot
    for (std::size_t i = 0; i < n; ++i)
        if (chars[i] == '.') lastDot = i;

    // A run over the name with the set of pattern positions reached so far;
    // position m is the end of the pattern. Steps that consume nothing only
    // lead from p to p + 1, so one forward sweep completes a set.
    const std::size_t m = elements_.size();
    std::vector<char> states(m + 1, 0), next(m + 1, 0);
    const auto close = [&](std::vector<char>& set, std::size_t at) {
        const bool atEnd = at == n;
        const bool atDot = !atEnd && chars[at] == '.';
        for (std::size_t p = 0; p < m; ++p) {
            if (!set[p]) continue;
            switch (elements_[p].kind) {
            case Kind::Star:
            case Kind::StarBeforeDot: set[p + 1] = 1; break;
            case Kind::Question:
                if (atEnd || atDot) set[p + 1] = 1;
                break;
            case Kind::Dot:
                if (atEnd) set[p + 1] = 1;
                break;
            case Kind::Char: break;
            }
        }
    };

    states[0] = 1;
    close(states, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        bool any = false;
        std::fill(next.begin(), next.end(), 0);
        for (std::size_t p = 0; p < m; ++p) {
            if (!states[p]) continue;
            const Element& e = elements_[p];
            switch (e.kind) {
            case Kind::Char:
                if (c == e.folded) next[p + 1] = any = true;
                break;
            case Kind::Star: next[p] = any = true; break;
            case Kind::StarBeforeDot:
                if (i != lastDot) next[p] = any = true;
                break;
            case Kind::Question:
                if (c != '.') next[p + 1] = any = true;
                break;
            case Kind::Dot:
                if (c == '.') next[p + 1] = any = true;
                break;
            }
        }
        if (!any) return false;
        close(next, i + 1);
        states.swap(next);
    }
    return states[m] != 0;
}

std::string FoldCase(std::string_view name)
{
    std::string folded;
    folded.reserve(name.size());
    ForEachFolded(name, [&](char32_t c) {
        if (c >= kStrayByte)
            folded += static_cast<char>(c - kStrayByte);
        else
            AppendUtf8(folded, c);
    });
    return folded;
}

} // namespace sveltra
