#include "optimizer/HtmlTokenizer.h"

#include <array>
#include <cstring>
#include <utility>

namespace sveltra {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The browser turns CR into LF before it tokenizes, so CR separates too.
constexpr bool IsTagSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view bytes, std::string_view lowerName)
{
    if (bytes.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (AsciiLower(bytes[i]) != lowerName[i]) return false;
    return true;
}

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
    for (const auto& [text, tag] : kNames)
        if (EqualsIgnoringCase(bytes, text)) return tag;
    return TagName::Other;
}

std::size_t Find(std::string_view s, char c, std::size_t from)
{
    if (from >= s.size()) return kNone;
    const void* hit = std::memchr(s.data() + from, c, s.size() - from);
    return hit == nullptr ? kNone : static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
}

// One past the first '>' at or after `from`, or the end of the text.
std::size_t PastNext(std::string_view s, char c, std::size_t from)
{
    const std::size_t at = Find(s, c, from);
    return at == kNone ? s.size() : at + 1;
}

// End of the tag name that starts at `from`.
std::size_t TagNameEnd(std::string_view s, std::size_t from)
{
    while (from < s.size() && !IsTagSpace(s[from]) && s[from] != '/' && s[from] != '>') ++from;
    return from;
}

// One past the '>' that ends the tag whose name starts at `from`, or the end
// of the text. Follows the attribute states, so a '>' inside a quoted value
// does not end the tag, and a quote only opens a value right after '='.
std::size_t TagEnd(std::string_view s, std::size_t from)
{
    const std::size_t nameEnd = TagNameEnd(s, from);
    // Without a quote before the first '>', nothing can hide that '>'.
    const std::size_t gt = Find(s, '>', nameEnd);
    if (gt != kNone) {
        std::size_t i = nameEnd;
        while (i < gt && s[i] != '"' && s[i] != '\'') ++i;
        if (i == gt) return gt + 1;
    }
    enum class State { BeforeName, Name, AfterName, BeforeValue, Unquoted };
    State state = State::BeforeName;
    for (std::size_t i = nameEnd; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '>') return i + 1;
        switch (state) {
        case State::BeforeName:  // also after '/' and after a quoted value
            if (!IsTagSpace(c) && c != '/') state = State::Name;  // '=' here starts a name
            break;
        case State::Name:
            if (c == '=') state = State::BeforeValue;
            else if (IsTagSpace(c)) state = State::AfterName;
            else if (c == '/') state = State::BeforeName;
            break;
        case State::AfterName:
            if (c == '=') state = State::BeforeValue;
            else if (c == '/') state = State::BeforeName;
            else if (!IsTagSpace(c)) state = State::Name;
            break;
        case State::BeforeValue:
            if (c == '"' || c == '\'') {
                i = Find(s, c, i + 1);
                if (i == kNone) return s.size();
                state = State::BeforeName;
            } else if (!IsTagSpace(c)) {
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (IsTagSpace(c)) state = State::BeforeName;
            break;
        }
    }
    return s.size();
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
                token.nameText = s.substr(lt + 2, TagNameEnd(s, lt + 2) - (lt + 2));
                token.name = NameOf(token.nameText);
                token.end = at_ = TagEnd(s, lt + 2);
                return token;
            }
            at_ = lt + 2 < s.size() ? PastNext(s, '>', lt + 2) : s.size();  // "</>" or a bogus comment
        } else if (IsAsciiLetter(next)) {
            token.nameText = s.substr(lt + 1, TagNameEnd(s, lt + 1) - (lt + 1));
            token.name = NameOf(token.nameText);
            const std::size_t tagEnd = TagEnd(s, lt + 1);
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
                token.end = at_ = closer < s.size() ? TagEnd(s, closer + 2) : s.size();
                return token;
            }
            }
        } else {
            at_ = lt + 1;  // a '<' that starts no markup is text
        }
    }
}

} // namespace sveltra
