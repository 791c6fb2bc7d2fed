/*
 * Decides whether a path can be printed as it is; otherwise it builds a bash $'...' literal of its
 * bytes. IsPlain and Escaped walk the path the same way. SequenceAt decodes one well-formed UTF-8
 * sequence, and NeedsEscape picks the characters to hide. Bytes that are not valid UTF-8, and
 * those characters, go out byte by byte through AppendEscapedByte. ShownPath and QuotedPath differ
 * only for plain paths.
 */
#include "cli/ShownPath.h"

#include <cstddef>

namespace sveltra::cli {
namespace {

// The length of the valid UTF-8 sequence at s[i], or 0.
std::size_t SequenceAt(std::string_view s, std::size_t i, char32_t& codePoint)
{
    // Offsets are from i. byte(0) is in range because the caller keeps i below the size, and later
    // bytes are read only after the length check.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    std::size_t length = 0;
    // Limits for the second byte. They are narrowed for E0 and F0 to refuse overlong forms, for ED
    // to refuse surrogates, and for F4 to stop past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // C0 and C1 would start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(k) & 0xC0) != 0x80) return 0;
    // 0x7F >> length keeps the lead's payload bits. Example: E2 80 A8 gives 0x2, then 0x80, then
    // 0x2028.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (byte(k) & 0x3F);
    codePoint = value;
    return length;
}

bool NeedsEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// True when no part of `path` needs escaping.
bool IsPlain(std::string_view path)
{
    for (std::size_t i = 0; i < path.size();) {
        char32_t c = 0;
        const std::size_t length = SequenceAt(path, i, c);
        if (length == 0 || NeedsEscape(c)) return false;
        i += length;
    }
    return true;
}

void AppendEscapedByte(std::string& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789abcdef";
    switch (byte) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\v': out += "\\v"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default:
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
}

std::string Escaped(std::string_view path)
{
    std::string out = "$'";
    for (std::size_t i = 0; i < path.size();) {
        char32_t c = 0;
        const std::size_t length = SequenceAt(path, i, c);
        // A bad byte is escaped alone, and decoding starts again at the next byte.
        if (length == 0) {
            AppendEscapedByte(out, static_cast<unsigned char>(path[i]));
            ++i;
            continue;
        }
        if (NeedsEscape(c)) {
            // Example: U+2028 becomes \xe2\x80\xa8.
            for (std::size_t k = 0; k < length; ++k) AppendEscapedByte(out, static_cast<unsigned char>(path[i + k]));
        } else if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out.append(path.substr(i, length));
        }
        i += length;
    }
    out += '\'';
    return out;
}

} // namespace

std::string ShownPath(std::string_view path) { return IsPlain(path) ? std::string(path) : Escaped(path); }

std::string QuotedPath(std::string_view path)
{
    return IsPlain(path) ? "'" + std::string(path) + "'" : Escaped(path);
}

} // namespace sveltra::cli
