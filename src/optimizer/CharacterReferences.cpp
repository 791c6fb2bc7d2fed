#include "optimizer/CharacterReferences.h"

#include "optimizer/AsciiText.h"
#include "optimizer/ReferenceNames.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace sveltra {
namespace {

constexpr bool IsAsciiAlphanumeric(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
constexpr bool IsAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The named references worth decoding: the ones real pages use most. A name
// not in the table stays as written (the table of the standard, 13.5, gives
// every name the same code point; these are copied from it).
constexpr std::array<std::pair<std::string_view, char32_t>, 72> kNamed{{
    {"amp", U'&'},      {"lt", U'<'},        {"gt", U'>'},       {"quot", U'"'},     {"apos", U'\''},
    {"nbsp", 0xA0},     {"copy", 0xA9},      {"reg", 0xAE},      {"trade", 0x2122},  {"hellip", 0x2026},
    {"mdash", 0x2014},  {"ndash", 0x2013},   {"lsquo", 0x2018},  {"rsquo", 0x2019},  {"ldquo", 0x201C},
    {"rdquo", 0x201D},  {"sbquo", 0x201A},   {"bdquo", 0x201E},  {"laquo", 0xAB},    {"raquo", 0xBB},
    {"bull", 0x2022},   {"middot", 0xB7},    {"times", 0xD7},    {"divide", 0xF7},   {"deg", 0xB0},
    {"plusmn", 0xB1},   {"para", 0xB6},      {"sect", 0xA7},     {"euro", 0x20AC},   {"pound", 0xA3},
    {"yen", 0xA5},      {"cent", 0xA2},      {"iexcl", 0xA1},    {"iquest", 0xBF},   {"eacute", 0xE9},
    {"egrave", 0xE8},   {"ecirc", 0xEA},     {"euml", 0xEB},     {"agrave", 0xE0},   {"aacute", 0xE1},
    {"acirc", 0xE2},    {"auml", 0xE4},      {"ouml", 0xF6},     {"uuml", 0xFC},     {"Auml", 0xC4},
    {"Ouml", 0xD6},     {"Uuml", 0xDC},      {"szlig", 0xDF},    {"ccedil", 0xE7},   {"ntilde", 0xF1},
    {"oacute", 0xF3},   {"uacute", 0xFA},    {"iacute", 0xED},   {"Eacute", 0xC9},   {"rarr", 0x2192},
    {"larr", 0x2190},   {"uarr", 0x2191},    {"darr", 0x2193},   {"harr", 0x2194},   {"rArr", 0x21D2},
    {"hearts", 0x2665}, {"dagger", 0x2020},  {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
    {"sup2", 0xB2},     {"sup3", 0xB3},      {"micro", 0xB5},    {"ordf", 0xAA},     {"ordm", 0xBA},
    {"not", 0xAC},      {"acute", 0xB4},
}};

struct Reference {
    char32_t codePoint = 0;
    std::size_t end = 0;  // one past its ';'
    bool numeric = false;
};

// The reference at text[at] == '&', read only when it ends with ';' (a name
// without it may be read otherwise before some characters).
std::optional<Reference> ReadReference(std::string_view text, std::size_t at)
{
    std::size_t i = at + 1;
    if (i < text.size() && text[i] == '#') {
        ++i;
        const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
        if (hex) ++i;
        const std::size_t digits = i;
        std::uint32_t value = 0;
        for (; i < text.size() && i - digits < 8; ++i) {
            const char c = AsciiLower(text[i]);
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            if (digit < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
        }
        if (i == digits || i >= text.size() || text[i] != ';') return std::nullopt;
        return Reference{value, i + 1, true};
    }
    const std::size_t name = i;
    while (i < text.size() && i - name < 8 && IsAsciiAlphanumeric(text[i])) ++i;
    if (i == name || i >= text.size() || text[i] != ';') return std::nullopt;
    const std::string_view written = text.substr(name, i - name);
    for (const auto& [known, codePoint] : kNamed)
        if (written == known) return Reference{codePoint, i + 1, false};
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The numeric reference state (13.2.5.80) keeps these as they are, but a
// noncharacter or a control is a parse error some tools act on; only plain
// characters are written out.
bool IsPlainCharacter(char32_t c)
{
    if (c < 0xA0) return false;  // ASCII is judged apart; 0x80-0x9F are mapped to others
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c > 0x10FFFF) return false;
    if ((c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE) return false;
    return true;
}

std::string ShortestNumeric(char32_t c)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string decimal = "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    std::string hex;
    for (char32_t v = c; v != 0; v >>= 4) hex.insert(hex.begin(), kHex[v & 0xF]);
    hex = "&#x" + hex + ";";
    return hex.size() < decimal.size() ? hex : decimal;
}

// Whether `c`, written as itself after `out`, reads back as itself in the
// data state or an attribute value, with `rest` the source that follows (a
// run ends before a tag, markup, or the end of its value). 13.2.5.1 data state, 13.2.5.6 tag open, 13.2.5.72 character
// reference state.
// Whether a bare '&' followed by `rest` starts a character reference
// (13.2.5.72 character reference state, 13.2.5.73 named character reference
// state): before '#', or before a name of the table. The tokenizer matches
// the longest name it can; a name ending in ';' needs its ';', one of the
// legacy names matches without it, except in an attribute value when '=' or
// an alphanumeric follows.
bool AmpersandStartsReference(std::string_view rest, ReferencePlace place)
{
    if (!rest.empty() && rest.front() == '#') return true;
    std::size_t run = 0;
    while (run < rest.size() && run < 40 && IsAsciiAlphanumeric(rest[run])) ++run;
    if (run == 40) return true;  // longer than any name: do not judge
    if (run < rest.size() && rest[run] == ';' && IsReferenceName(rest.substr(0, run))) return true;
    for (std::size_t length = 1; length <= run; ++length) {
        if (!IsLegacyReferenceName(rest.substr(0, length))) continue;
        const char after = length < rest.size() ? rest[length] : '\0';
        if (place == ReferencePlace::AttributeValue && (IsAsciiAlphanumeric(after) || after == '=')) continue;
        return true;
    }
    return false;
}

bool ReadsBackAsItself(char32_t c, const std::string& out, std::string_view rest, ReferencePlace place)
{
    const char next = rest.empty() ? '\0' : rest.front();
    if (c <= 0x20 || c == 0x7F) return false;  // whitespace and controls stay visible as references
    if (place == ReferencePlace::AttributeValue && (c == '"' || c == '\'')) return false;
    const char previous = out.empty() ? '\0' : out.back();
    // A bare '&' starts a reference only before an alphanumeric or '#'.
    if (c == '&') return !AmpersandStartsReference(rest, place);
    // A bare '<' starts markup before a letter, '!', '/' or '?' in text; in
    // an attribute value it is a character like any other.
    // A reference after it is written either as it is ('&' follows) or as
    // its character: judged by that character, so a second run sees the same.
    if (c == '<') {
        if (place == ReferencePlace::AttributeValue) return true;
        char32_t following = static_cast<unsigned char>(next);
        if (next == '&')
            if (const auto reference = ReadReference(rest, 0)) following = reference->codePoint;
        return following > 0x7F || (!IsAsciiAlpha(static_cast<char>(following)) && following != '!' &&
                                    following != '/' && following != '?');
    }
    if (IsAsciiAlphanumeric(static_cast<char>(c)) || c == '#' || c == ';') {
        // It could lengthen a bare '&' and the name after it into a reference.
        for (std::size_t i = out.size(); i > 0 && out.size() - i < 40; --i) {
            const char b = out[i - 1];
            if (b == '&') return false;
            if (!IsAsciiAlphanumeric(b) && b != '#') break;
        }
        // ... or follow a bare '<' as a tag's name or markup.
        if (previous == '<') return false;
    }
    if ((c == '!' || c == '/' || c == '?') && previous == '<') return false;
    return c < 0x80;
}

} // namespace

void AppendShortenedReferences(std::string& out, std::string_view text, ReferencePlace place, bool utf8)
{
    std::size_t copied = 0;
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        const auto reference = ReadReference(text, at);
        if (!reference) continue;
        out.append(text.substr(copied, at - copied));
        copied = at;
        const char32_t c = reference->codePoint;
        const std::string_view rest = text.substr(reference->end);
        const std::size_t written = reference->end - at;
        if (c < 0x80) {
            if (ReadsBackAsItself(c, out, rest, place)) {
                out += static_cast<char>(c);
                copied = reference->end;
            } else if (c > 0x20 && c != 0x7F) {
                const std::string shortest = c == '<' ? "&lt;" : c == '>' ? "&gt;" : ShortestNumeric(c);
                if (shortest.size() < written) {
                    out += shortest;
                    copied = reference->end;
                }
            }
        } else if (IsPlainCharacter(c)) {
            if (utf8) {
                AppendUtf8(out, c);
                copied = reference->end;
            } else if (reference->numeric) {
                const std::string shortest = ShortestNumeric(c);
                if (shortest.size() < written) {
                    out += shortest;
                    copied = reference->end;
                }
            }
        }
        at = reference->end - 1;
    }
    out.append(text.substr(copied));
}

bool DeclaresUtf8(std::string_view page)
{
    if (page.substr(0, 3) == "\xEF\xBB\xBF") return true;
    const std::string_view head = page.substr(0, 1024);
    for (std::size_t meta = 0; (meta = head.find('<', meta)) != std::string_view::npos; ++meta) {
        if (!EqualsIgnoringCase(head.substr(meta + 1, 4), "meta")) continue;
        const std::size_t close = head.find('>', meta);
        const std::string_view tag = head.substr(meta, close == std::string_view::npos ? head.npos : close - meta);
        for (std::size_t i = 0; i + 7 <= tag.size(); ++i) {
            if (!EqualsIgnoringCase(tag.substr(i, 7), "charset")) continue;
            std::size_t v = i + 7;
            while (v < tag.size() && IsAsciiWhitespace(tag[v])) ++v;
            if (v >= tag.size() || tag[v] != '=') continue;
            ++v;
            while (v < tag.size() && (IsAsciiWhitespace(tag[v]) || tag[v] == '"' || tag[v] == '\'')) ++v;
            const std::string_view rest = tag.substr(v);
            // The first charset named decides, as in the prescan.
            return (EqualsIgnoringCase(rest.substr(0, 5), "utf-8") &&
                    (rest.size() == 5 || !IsAsciiAlphanumeric(rest[5]))) ||
                   (EqualsIgnoringCase(rest.substr(0, 4), "utf8") && (rest.size() == 4 || !IsAsciiAlphanumeric(rest[4])));
        }
    }
    return false;
}

} // namespace sveltra
