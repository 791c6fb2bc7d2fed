#include "optimizer/HtmlTokenizer.h"

#include "optimizer/AsciiText.h"
#include "optimizer/ByteBlocks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace sveltra {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The browser turns CR into LF before it tokenizes, so CR separates too.
constexpr bool IsTagSpace(char c) { return IsAsciiWhitespace(c); }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

constexpr std::array<std::pair<std::string_view, TagName>, 11> kNames{{
    {"pre", TagName::Pre},
    {"script", TagName::Script},
    {"style", TagName::Style},
    {"textarea", TagName::Textarea},
    {"title", TagName::Title},
    {"xmp", TagName::Xmp},
    {"iframe", TagName::Iframe},
    {"noembed", TagName::Noembed},
    {"noframes", TagName::Noframes},
    {"noscript", TagName::Noscript},  // raw text when scripting is on, as in a browser
    {"plaintext", TagName::Plaintext},
}};

std::string_view LowerNameOf(TagName name)
{
    for (const auto& [text, tag] : kNames)
        if (tag == name) return text;
    return {};
}

TagName NameOf(std::string_view bytes)
{
    // Most tags are of none of these lengths (a, p, li, div, span ...).
    constexpr unsigned kLengths = 1u << 3 | 1u << 5 | 1u << 6 | 1u << 7 | 1u << 8 | 1u << 9;
    if (bytes.size() > 9 || ((kLengths >> bytes.size()) & 1) == 0) return TagName::Other;
    for (const auto& [text, tag] : kNames)
        if (EqualsIgnoringCase(bytes, text)) return tag;
    return TagName::Other;
}

// Searches of a few bytes cost less than a library call; long ones (the text
// of a script, of a comment) go on in the library's wider scan.
std::size_t Find(std::string_view s, char c, std::size_t from)
{
    if (from >= s.size()) return kNone;
    const char* const end = s.data() + s.size();
    const char* const near = s.data() + std::min(s.size(), from + 64);
    const char* hit = FindFirstOf(s.data() + from, near, c, c, c);
    if (hit == near && near != end) hit = static_cast<const char*>(std::memchr(near, c, static_cast<std::size_t>(end - near)));
    return hit == nullptr || hit == end ? kNone : static_cast<std::size_t>(hit - s.data());
}

// One past the first '>' at or after `from`, or the end of the text.
std::size_t PastNext(std::string_view s, char c, std::size_t from)
{
    const std::size_t at = Find(s, c, from);
    return at == kNone ? s.size() : at + 1;
}

// What a byte is to the attribute states of a tag: the walk looks each one
// up instead of testing it against each byte that matters.
enum ByteClass : unsigned char { kOtherByte, kSpaceByte, kSlashByte, kEqualsByte, kQuoteByte, kGreaterByte };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r', '\f'}) classes[static_cast<unsigned char>(c)] = kSpaceByte;
    classes['/'] = kSlashByte;
    classes['='] = kEqualsByte;
    classes['"'] = kQuoteByte;
    classes['\''] = kQuoteByte;
    classes['>'] = kGreaterByte;
    return classes;
}();

ByteClass ClassOf(char c) { return kByteClasses[static_cast<unsigned char>(c)]; }

// End of the tag name that starts at `from`.
std::size_t TagNameEnd(std::string_view s, std::size_t from)
{
#if SVELTRA_BYTE_BLOCKS
    // Every space is at most 0x20: a block finds the first such byte, '/' or
    // '>', and a control byte that is no space (rare) is passed over.
    using namespace blocks;
    while (s.size() - from >= 16) {
        const Block block = Load(s.data() + from);
        const unsigned stops =
            Bits(Or(Or(AtMost(block, Splat(' ')), Equal(block, Splat('/'))), Equal(block, Splat('>'))));
        if (stops == 0) {
            from += 16;
            continue;
        }
        from += static_cast<std::size_t>(std::countr_zero(stops));
        if (ClassOf(s[from]) != kOtherByte) return from;
        ++from;
    }
#endif
    while (from < s.size()) {
        const ByteClass c = ClassOf(s[from]);
        if (c == kSpaceByte || c == kSlashByte || c == kGreaterByte) break;
        ++from;
    }
    return from;
}

// One past the '>' that ends the tag whose name ends at `nameEnd`, or the end
// of the text. Follows the attribute states, so a '>' inside a quoted value
// does not end the tag, and a quote only opens a value right after '='
// (anywhere else it is part of a name or of an unquoted value; a '=' before
// any name starts one). '>' ends the tag from every state but a quoted value.
std::size_t TagEnd(std::string_view s, std::size_t nameEnd)
{
    const std::size_t n = s.size();
    // Without a quote before the first '>', nothing can hide that '>'.
    const char* const first = FindFirstOf(s.data() + nameEnd, s.data() + n, '>', '"', '\'');
    if (first == s.data() + n) return n;
    if (*first == '>') return static_cast<std::size_t>(first - s.data()) + 1;
    // Each state passes over the bytes that leave it as it is in a tight
    // loop; the byte that changes it is taken by the switch.
    enum class State { BeforeName, Name, AfterName, BeforeValue, Unquoted };
    State state = State::BeforeName;
    std::size_t i = nameEnd;
    auto skip = [&](auto stays) {
        while (i < n && stays(ClassOf(s[i]))) ++i;
        return i < n ? ClassOf(s[i]) : kGreaterByte;
    };
    while (i < n) {
        ByteClass c = kOtherByte;
        switch (state) {
        case State::BeforeName:  // also after '/' and after a quoted value
            c = skip([](ByteClass b) { return b == kSpaceByte || b == kSlashByte; });
            state = State::Name;
            break;
        case State::Name:
            c = skip([](ByteClass b) { return b == kOtherByte || b == kQuoteByte; });
            state = c == kEqualsByte ? State::BeforeValue : c == kSpaceByte ? State::AfterName : State::BeforeName;
            break;
        case State::AfterName:
            c = skip([](ByteClass b) { return b == kSpaceByte; });
            state = c == kEqualsByte ? State::BeforeValue : c == kSlashByte ? State::BeforeName : State::Name;
            break;
        case State::BeforeValue:
            c = skip([](ByteClass b) { return b == kSpaceByte; });
            if (c == kQuoteByte && i < n) {
                i = Find(s, s[i], i + 1);
                if (i == kNone) return n;
                c = kOtherByte;
                state = State::BeforeName;
            } else {
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            c = skip([](ByteClass b) { return b != kSpaceByte && b != kGreaterByte; });
            state = State::BeforeName;
            break;
        }
        if (i >= n) return n;
        if (c == kGreaterByte) return i + 1;
        ++i;  // the byte that moved the state on
    }
    return n;
}

// The end of the name of the tag whose name starts at `from`, and one past
// the tag's '>' (or the end of the text), as TagNameEnd and TagEnd find them.
struct TagBounds {
    std::size_t nameEnd;
    std::size_t end;
};

TagBounds BoundsOfTag(std::string_view s, std::size_t from)
{
#if SVELTRA_BYTE_BLOCKS
    // Most tags (end tags, tags without quoted values) have their name and
    // their '>' in the sixteen bytes after the '<': one block finds both.
    if (s.size() - from >= 16) {
        using namespace blocks;
        const Block block = Load(s.data() + from);
        const Block gt = Equal(block, Splat('>'));
        const unsigned stops = Bits(Or(Or(AtMost(block, Splat(' ')), Equal(block, Splat('/'))), gt));
        if (stops != 0) {
            const int name = std::countr_zero(stops);
            if (ClassOf(s[from + static_cast<std::size_t>(name)]) != kOtherByte) {
                // Quotes in the name are part of it; after it, the first '>' or quote decides.
                const unsigned after = Bits(Or(gt, Or(Equal(block, Splat('"')), Equal(block, Splat('\''))))) >> name;
                const std::size_t nameEnd = from + static_cast<std::size_t>(name);
                if (after != 0) {
                    const std::size_t first = nameEnd + static_cast<std::size_t>(std::countr_zero(after));
                    if (s[first] == '>') return {nameEnd, first + 1};
                }
                return {nameEnd, TagEnd(s, nameEnd)};
            }
        }
    }
#endif
    const std::size_t nameEnd = TagNameEnd(s, from);
    return {nameEnd, TagEnd(s, nameEnd)};
}

// True when an end tag for `lowerName` starts at `at`: "</", the name in any
// letter case, then a space, '/' or '>'. Raw text ends only there.
bool IsEndTagAt(std::string_view s, std::size_t at, std::string_view lowerName)
{
    const std::size_t afterName = at + 2 + lowerName.size();
    return afterName < s.size() && s[at + 1] == '/' &&
           EqualsIgnoringCase(s.substr(at + 2, lowerName.size()), lowerName) &&
           (IsTagSpace(s[afterName]) || s[afterName] == '/' || s[afterName] == '>');
}

// True when "<script" followed by a space, '/' or '>' starts at `at`.
bool IsScriptStartAt(std::string_view s, std::size_t at)
{
    const std::size_t afterName = at + 7;
    return afterName < s.size() && EqualsIgnoringCase(s.substr(at + 1, 6), "script") &&
           (IsTagSpace(s[afterName]) || s[afterName] == '/' || s[afterName] == '>');
}

// Where the end tag of a style, textarea or other raw-text element starts,
// searching from `from`; the end of the text when there is none.
std::size_t RawTextEnd(std::string_view s, std::size_t from, TagName name)
{
    const std::string_view lowerName = LowerNameOf(name);
    for (std::size_t at = Find(s, '<', from); at != kNone; at = Find(s, '<', at + 1))
        if (IsEndTagAt(s, at, lowerName)) return at;
    return s.size();
}

// Where the script's end tag starts, searching from `from`. Inside "<!--"
// ... "-->" a "<script" makes the next "</script" part of the text, as the
// browser's escaped and double-escaped script states do.
std::size_t ScriptEnd(std::string_view s, std::size_t from)
{
    enum class State { Plain, Escaped, DoubleEscaped };
    State state = State::Plain;
    std::size_t dashes = 0;  // '-' bytes just before, for "-->"
    std::size_t i = from;
    while (i < s.size()) {
        if (state == State::Plain) {
            i = Find(s, '<', i);
            if (i == kNone) return s.size();
            if (IsEndTagAt(s, i, "script")) return i;
            if (s.substr(i, 4) == "<!--") {
                state = State::Escaped;
                dashes = 2;  // "<!-->" escapes nothing
                i += 4;
            } else {
                ++i;
            }
            continue;
        }
        const char c = s[i];
        if (c == '-') {
            ++dashes;
            ++i;
            continue;
        }
        if (c == '>' && dashes >= 2) {
            state = State::Plain;
        } else if (c == '<' && state == State::Escaped) {
            if (IsEndTagAt(s, i, "script")) return i;
            if (IsScriptStartAt(s, i)) {
                state = State::DoubleEscaped;
                i += 7;
                dashes = 0;
                continue;
            }
        } else if (c == '<' && state == State::DoubleEscaped && IsEndTagAt(s, i, "script")) {
            state = State::Escaped;
            i += 8;
            dashes = 0;
            continue;
        }
        dashes = 0;
        ++i;
    }
    return s.size();
}

// One past the comment that starts at `at` with "<!--": the first "-->"
// from the opener's third byte on ("<!-->" and "<!--->" are whole) or the
// first "--!>" after the opener; the end of the text when unclosed. The
// text between opener and closer goes to `inside`.
std::size_t CommentEnd(std::string_view s, std::size_t at, std::string_view& inside)
{
    const std::size_t open = at + 4;
    for (std::size_t gt = Find(s, '>', open); gt != kNone; gt = Find(s, '>', gt + 1)) {
        if (gt >= at + 4 && s[gt - 1] == '-' && s[gt - 2] == '-') {
            inside = gt - 2 >= open ? s.substr(open, gt - 2 - open) : std::string_view();
            return gt + 1;
        }
        if (gt >= open + 3 && s[gt - 1] == '!' && s[gt - 2] == '-' && s[gt - 3] == '-') {
            inside = s.substr(open, gt - 3 - open);
            return gt + 1;
        }
    }
    inside = s.substr(open);
    return s.size();
}

} // namespace

HtmlToken HtmlTokenizer::Next()
{
    const std::string_view s = text_;
    for (;;) {
        const std::size_t lt = Find(s, '<', at_);
        if (lt == kNone || lt + 1 >= s.size()) {
            at_ = s.size();
            return {};
        }
        HtmlToken token;
        token.begin = lt;
        const char next = s[lt + 1];
        if (next == '!') {
            if (s.substr(lt, 4) == "<!--") {
                token.kind = HtmlToken::Kind::Comment;
                token.end = at_ = CommentEnd(s, lt, token.commentText);
                return token;
            }
            at_ = PastNext(s, '>', lt + 2);  // a doctype or a bogus comment
        } else if (next == '?') {
            at_ = PastNext(s, '>', lt + 2);
        } else if (next == '/') {
            if (lt + 2 < s.size() && IsAsciiLetter(s[lt + 2])) {
                token.kind = HtmlToken::Kind::EndTag;
                const TagBounds bounds = BoundsOfTag(s, lt + 2);
                token.nameText = s.substr(lt + 2, bounds.nameEnd - (lt + 2));
                token.name = NameOf(token.nameText);
                token.end = at_ = bounds.end;
                return token;
            }
            at_ = lt + 2 < s.size() ? PastNext(s, '>', lt + 2) : s.size();  // "</>" or a bogus comment
        } else if (IsAsciiLetter(next)) {
            const TagBounds bounds = BoundsOfTag(s, lt + 1);
            token.nameText = s.substr(lt + 1, bounds.nameEnd - (lt + 1));
            token.name = NameOf(token.nameText);
            const std::size_t tagEnd = bounds.end;
            switch (token.name) {
            case TagName::Other:
            case TagName::Pre:
                token.kind = HtmlToken::Kind::StartTag;
                token.end = at_ = tagEnd;
                return token;
            case TagName::Plaintext:
                token.kind = HtmlToken::Kind::RawElement;
                token.end = at_ = s.size();
                token.innerBegin = tagEnd;
                token.innerEnd = s.size();
                return token;
            default: {
                token.kind = HtmlToken::Kind::RawElement;
                const std::size_t closer =
                    token.name == TagName::Script ? ScriptEnd(s, tagEnd) : RawTextEnd(s, tagEnd, token.name);
                token.innerBegin = tagEnd;
                token.innerEnd = closer;
                token.end = at_ = closer < s.size() ? TagEnd(s, TagNameEnd(s, closer + 2)) : s.size();
                return token;
            }
            }
        } else {
            at_ = lt + 1;  // a '<' that starts no markup is text
        }
    }
}

} // namespace sveltra
