/*
 * Finds the elements that a page's CSS and inline styles make keep their whitespace, and reads a
 * style sheet's @import addresses. ForEachKeptSelector strips comments from a sheet and walks its
 * rules, going into grouping at-rules and passing over other at-rule blocks. It hands each
 * selector of a rule that declares a preserving white-space or white-space-collapse value to
 * AddSelector. AddSelector keeps only the selector's last compound and files it in KeptWhiteSpace
 * under its id, else its first class, else its tag, or as the universal flag. Keeps reads a start
 * tag's style, class and id attributes and looks them up in those indexes, so a tag asked about
 * before a sheet is added is judged without that sheet's rules.
 */
#include "optimizer/WhiteSpaceRules.h"

#include "optimizer/AsciiText.h"
#include "optimizer/ByteBlocks.h"
#include "optimizer/NameSets.h"
#include "optimizer/TagAttributes.h"

#include <algorithm>
#include <array>

namespace sveltra {
namespace {

// A lowered copy, for at-rule names, property values, tag names and pseudo names, which the code
// compares with lowercase literals.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) c = AsciiLower(c);
    return lower;
}

// The CSS text without its /* */ comments.
std::string WithoutComments(std::string_view css)
{
    std::string out;
    out.reserve(css.size());
    for (std::size_t i = 0; i < css.size();) {
        if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            out += ' ';
            i = end + 2;
        } else {
            out += css[i++];
        }
    }
    return out;
}

// Past the '}' that closes the block whose '{' is at `open`, strings and
// nested blocks skipped; the text's end when it is unclosed.
std::size_t BlockEnd(std::string_view css, std::size_t open)
{
    // The '{' at `open` raises the depth to 1, so the '}' that brings it back to 0 closes this
    // block: for "{a{b}c}" at 0 the result is 7.
    std::size_t depth = 0;
    for (std::size_t i = open; i < css.size(); ++i) {
        const char c = css[i];
        // A quoted string is jumped over whole, so a brace inside it, as in content:"}", is not
        // counted; an unclosed quote ends the block at the text's end.
        if (c == '"' || c == '\'') {
            const std::size_t close = css.find(c, i + 1);
            if (close == std::string_view::npos) return css.size();
            i = close;
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return css.size();
}

// Grouping rules whose blocks hold rules; other at-rules' blocks (font-face,
// keyframes, page ...) select no element.
bool GroupsRules(std::string_view atRule)
{
    // The name runs from past the '@' to the first whitespace or '(', so "@media(min-width:1px)"
    // and "@MEDIA screen" both give "media".
    std::size_t nameEnd = 1;
    while (nameEnd < atRule.size() && !IsAsciiWhitespace(atRule[nameEnd]) && atRule[nameEnd] != '(') ++nameEnd;
    const std::string name = Lower(atRule.substr(1, nameEnd - 1));
    return name == "media" || name == "supports" || name == "layer" || name == "container" || name == "document" ||
           name == "-moz-document" || name == "scope" || name == "starting-style";
}

// Splits `text` at top-level `separator`s (none inside brackets or parentheses).
std::vector<std::string_view> SplitTopLevel(std::string_view text, char separator)
{
    // Parentheses and brackets share one depth, and a stray closer at depth 0 is ignored. There is
    // always at least one part: "" gives one empty part, and "a,b," gives "a", "b" and "".
    std::vector<std::string_view> parts;
    std::size_t depth = 0, start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '(' || c == '[') ++depth;
        else if ((c == ')' || c == ']') && depth > 0) --depth;
        else if (c == separator && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Bytes that can continue a CSS name: ASCII letters, digits, '-', '_', any byte of 0x80 or above,
// and a backslash.
constexpr bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80 || c == '\\';
}

// True when the class list `classes` (separated by spaces) holds `name`.
bool HasClass(std::string_view classes, std::string_view name)
{
    // Each whitespace-separated token is compared exactly, letter case included.
    for (std::size_t i = 0; i < classes.size();) {
        while (i < classes.size() && IsAsciiWhitespace(classes[i])) ++i;
        std::size_t end = i;
        while (end < classes.size() && !IsAsciiWhitespace(classes[end])) ++end;
        if (classes.substr(i, end - i) == name) return true;
        i = end;
    }
    return false;
}

// The build stops here when kVoidElements is out of order; IsVoidElement's NameSet is built from
// it.
static_assert(std::ranges::is_sorted(kVoidElements));

// True when "style" stands in `tag` in any letter case (past its '<').
// Setting bit 5 lowers the letters of "style" and turns no other byte into
// one of them, so each place is a match of five lowered bytes.
bool HasStyleWord(std::string_view tag)
{
    // The tag needs its '<' and five more bytes. With `last` at size - 4, the final start tried is
    // size - 5: for "<style" only place 1 is checked.
    if (tag.size() < 6) return false;
    const char* p = tag.data() + 1;
    const char* const last = tag.data() + tag.size() - 4;  // past the last place "style" can start
#if SVELTRA_BYTE_BLOCKS
    // Sixteen places at a time: byte k of the word is at place + k.
    using namespace blocks;
    // The block loop runs while sixteen whole starts remain before `last`, so the load at p + 4
    // reaches at most p + 19, the tag's final byte. A set lane is a start where all five bytes
    // matched, and the byte loop below takes the starts that remain.
    const Block bit5 = Splat(0x20);
    auto at = [&](const char* q, char c) { return Equal(Or(Load(q), bit5), Splat(c)); };
    for (; last - p >= 16; p += 16) {
        const Block match = And(And(And(at(p, 's'), at(p + 1, 't')), And(at(p + 2, 'y'), at(p + 3, 'l'))), at(p + 4, 'e'));
        if (Bits(match) != 0) return true;
    }
#endif
    for (; p < last; ++p)
        if ((p[0] | 0x20) == 's' && (p[1] | 0x20) == 't' && (p[2] | 0x20) == 'y' && (p[3] | 0x20) == 'l' &&
            (p[4] | 0x20) == 'e')
            return true;
    return false;
}

} // namespace

// The set is built once, at compile time.
bool IsVoidElement(std::string_view name)
{
    static constexpr NameSet kVoidSet(kVoidElements);
    return kVoidSet.Contains(name);
}

// Declarations are split at top-level ';'. Only the first word of the value is read, ending at
// whitespace or '!', so "pre !important" and "pre!important" both give "pre". One matching
// declaration is enough, whatever follows it: "color:red; WHITE-SPACE: Pre-Wrap" gives true.
bool DeclaresKeptWhiteSpace(std::string_view declarations)
{
    for (const std::string_view declaration : SplitTopLevel(declarations, ';')) {
        const std::size_t colon = declaration.find(':');
        // Pieces with no colon, such as the empty one after a final ';', are skipped.
        if (colon == std::string_view::npos) continue;
        const std::string_view property = StripAsciiWhitespace(declaration.substr(0, colon));
        const bool collapse = EqualsIgnoringCase(property, "white-space-collapse");
        if (!collapse && !EqualsIgnoringCase(property, "white-space")) continue;
        std::string_view value = StripAsciiWhitespace(declaration.substr(colon + 1));
        std::size_t wordEnd = 0;
        while (wordEnd < value.size() && !IsAsciiWhitespace(value[wordEnd]) && value[wordEnd] != '!') ++wordEnd;
        const std::string word = Lower(value.substr(0, wordEnd));
        if (collapse ? (word == "preserve" || word == "preserve-breaks" || word == "break-spaces")
                     : (word == "pre" || word == "pre-wrap" || word == "pre-line" || word == "break-spaces"))
            return true;
    }
    return false;
}

// Names are compared ignoring case, and only the first style, class and id attribute count; later
// duplicates are passed over.
WhiteSpaceAttributes ReadWhiteSpaceAttributes(std::string_view tag)
{
    WhiteSpaceAttributes found;
    bool style = false, classes = false, id = false;
    ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
        if (!style && EqualsIgnoringCase(name, "style")) {
            style = true;
            found.style = value;
        } else if (!classes && EqualsIgnoringCase(name, "class")) {
            classes = true;
            found.classes = value;
        } else if (!id && EqualsIgnoringCase(name, "id")) {
            id = true;
            found.id = value;
        }
        return true;
    });
    return found;
}

namespace {

// Calls `visit(selector)` for each selector of a rule of `sheet` that keeps
// whitespace.
template <typename Visit>
void ForEachKeptSelector(std::string_view sheet, Visit visit)
{
    // Comments go first so a '{', '}' or ';' inside one cannot end a prelude.
    const std::string css = WithoutComments(sheet);
    std::size_t at = 0;
    while (at < css.size()) {
        // The text up to the next '{', '}' or ';' is a prelude, and only a '{' opens a rule.
        const std::size_t stop = css.find_first_of("{};", at);
        if (stop == std::string::npos) break;
        const std::string_view prelude = StripAsciiWhitespace(std::string_view(css).substr(at, stop - at));
        if (css[stop] != '{') {  // the end of a group, or a statement such as @import
            at = stop + 1;
            continue;
        }
        if (prelude.starts_with('@')) {
            // A group's rules follow inside it; any other at-rule's block is passed over.
            at = GroupsRules(prelude) ? stop + 1 : BlockEnd(css, stop);
            continue;
        }
        const std::size_t end = BlockEnd(css, stop);
        // `inside` leaves out the closing '}' when there is one. For "p{white-space:pre}", stop is
        // 1 and end is 18, so inside is 15, "white-space:pre". For an unclosed "p{" it is 0.
        const std::size_t inside = end - stop - 1 - (css[end - 1] == '}' && end - 1 > stop ? 1 : 0);
        const std::string_view declarations = std::string_view(css).substr(stop + 1, inside);
        // Each comma-separated selector counts, so "pre, .code" gives "pre" and ".code".
        if (DeclaresKeptWhiteSpace(declarations))
            for (const std::string_view selector : SplitTopLevel(prelude, ',')) visit(StripAsciiWhitespace(selector));
        // Going on past the whole block means rules nested inside a style rule are not visited.
        at = end;
    }
}

} // namespace

std::vector<std::string> KeptWhiteSpaceSelectors(std::string_view css)
{
    std::vector<std::string> selectors;
    // Each selector is copied, because the views point into the comment-free copy that
    // ForEachKeptSelector frees on return.
    ForEachKeptSelector(css, [&](std::string_view selector) { selectors.emplace_back(selector); });
    return selectors;
}

// Only a top-level statement that starts with "@import" (any case) and ends in ';' counts. A url(
// ) is unwrapped first, then a quoted string or a bare word is taken: `@import url("a.css")
// screen;` gives a.css, and `@import 'b.css';` gives b.css.
std::vector<std::string> ImportAddresses(std::string_view sheet)
{
    std::vector<std::string> addresses;
    const std::string css = WithoutComments(sheet);
    // Statements and blocks at the top level; an @import is a statement.
    for (std::size_t at = 0; at < css.size();) {
        while (at < css.size() && IsAsciiWhitespace(css[at])) ++at;
        const std::size_t stop = css.find_first_of("{;", at);
        // Past the block for a '{', past the ';' for a statement, or the text's end when neither
        // follows.
        const std::size_t end = stop == std::string::npos ? css.size() : css[stop] == '{' ? BlockEnd(css, stop) : stop + 1;
        std::string_view rule = std::string_view(css).substr(at, (stop == std::string::npos ? css.size() : stop) - at);
        if (rule.size() > 7 && EqualsIgnoringCase(rule.substr(0, 7), "@import") && stop != std::string::npos &&
            css[stop] == ';') {
            rule = StripAsciiWhitespace(rule.substr(7));
            if (rule.size() > 4 && EqualsIgnoringCase(rule.substr(0, 4), "url(")) {
                const std::size_t close = rule.find(')');
                if (close != std::string_view::npos) rule = StripAsciiWhitespace(rule.substr(4, close - 4));
            }
            if (!rule.empty() && (rule.front() == '"' || rule.front() == '\'')) {
                const std::size_t close = rule.find(rule.front(), 1);
                if (close != std::string_view::npos) addresses.emplace_back(rule.substr(1, close - 1));
            } else if (!rule.empty()) {
                std::size_t wordEnd = 0;
                while (wordEnd < rule.size() && !IsAsciiWhitespace(rule[wordEnd])) ++wordEnd;
                addresses.emplace_back(rule.substr(0, wordEnd));
            }
        }
        at = end;
    }
    return addresses;
}

void KeptWhiteSpace::AddStyleSheet(std::string_view sheet)
{
    ForEachKeptSelector(sheet, [this](std::string_view selector) { AddSelector(selector); });
}

// Takes lists such as KeptWhiteSpaceSelectors gives, without parsing a sheet again.
void KeptWhiteSpace::AddSelectors(const std::vector<std::string>& selectors)
{
    for (const std::string& selector : selectors) AddSelector(selector);
}

void KeptWhiteSpace::AddSelector(std::string_view selector)
{
    // The last compound: after the last combinator outside brackets.
    std::size_t start = 0, depth = 0;
    for (std::size_t i = 0; i < selector.size(); ++i) {
        const char c = selector[i];
        if (c == '(' || c == '[') ++depth;
        else if ((c == ')' || c == ']') && depth > 0) --depth;
        else if (depth == 0 && (IsAsciiWhitespace(c) || c == '>' || c == '+' || c == '~')) start = i + 1;
    }
    const std::string_view compound = selector.substr(start);
    // A selector that ends in a combinator, such as "div >", leaves nothing to file.
    if (compound.empty()) return;
    Selector parsed;
    bool universal = false;
    for (std::size_t i = 0; i < compound.size();) {
        const char c = compound[i];
        std::size_t end = i + 1;
        // Class and id names keep their case. A second '#' replaces the first id.
        if (c == '.' || c == '#') {
            while (end < compound.size() && IsNameChar(compound[end])) ++end;
            const std::string name(compound.substr(i + 1, end - i - 1));
            if (c == '.') parsed.classes.push_back(name);
            else parsed.id = name;
        } else if (c == '[' || c == '(') {
            // Bracketed text is skipped whole, so ":not(.x)" adds no class; when it is unclosed,
            // the rest of the compound is skipped.
            end = compound.find(c == '[' ? ']' : ')', i);
            end = end == std::string_view::npos ? compound.size() : end + 1;
        } else if (c == ':') {
            // Content drawn by ::before and ::after is not the element's text.
            while (end < compound.size() && (compound[end] == ':' || IsNameChar(compound[end]))) ++end;
            const std::string pseudo = Lower(compound.substr(i, end - i));
            // A pseudo-element makes the whole selector dropped; other pseudo-classes are read and
            // ignored, so "pre:hover" counts as "pre".
            if (pseudo == "::before" || pseudo == "::after" || pseudo == ":before" || pseudo == ":after" ||
                pseudo == "::marker" || pseudo == "::placeholder")
                return;
            // ":root" is filed as the tag "html" so that byTag_ finds it.
            if (pseudo == ":root") parsed.tag = "html";
        } else if (IsNameChar(c)) {
            while (end < compound.size() && IsNameChar(compound[end])) ++end;
            parsed.tag = Lower(compound.substr(i, end - i));
        } else if (c == '*') {
            universal = true;
        }
        i = end;
    }
    // A compound of attribute selectors or pseudo-classes alone is not followed.
    if (!parsed.id.empty()) byId_[parsed.id].push_back(std::move(parsed));
    else if (!parsed.classes.empty()) byClass_[parsed.classes.front()].push_back(std::move(parsed));
    else if (!parsed.tag.empty()) byTag_[parsed.tag].push_back(std::move(parsed));
    else if (universal) anyElement_ = true;
}

// Every part the compound names must hold: a lowered tag equal to `lowerName`, an exact id, and
// each class present. Parts left empty are not checked.
bool KeptWhiteSpace::Matches(const Selector& selector, std::string_view lowerName, std::string_view classes,
                             std::string_view id) const
{
    if (!selector.tag.empty() && selector.tag != lowerName) return false;
    if (!selector.id.empty() && selector.id != id) return false;
    return std::all_of(selector.classes.begin(), selector.classes.end(),
                       [&](const std::string& name) { return HasClass(classes, name); });
}

bool KeptWhiteSpace::Keeps(std::string_view name, std::string_view tag) const
{
    // A universal rule makes every element keep whitespace, before the tag is read at all.
    if (anyElement_) return true;
    const bool noRules = byTag_.empty() && byId_.empty() && byClass_.empty();
    // Most tags name no style at all: then, without rules, nothing is read.
    if (noRules && !HasStyleWord(tag)) return false;
    const WhiteSpaceAttributes attributes = ReadWhiteSpaceAttributes(tag);
    // The inline style comes before any rule. HasStyleWord also matches "style" in a value or
    // another name, so it only filters, and the parsed attributes decide.
    if (!attributes.style.empty() && DeclaresKeptWhiteSpace(attributes.style)) return true;
    if (noRules) return false;
    // Names are short: lowered in place, as the rules hold them.
    std::array<char, 32> lowered;
    std::string longName;
    std::string_view lowerName;
    // A name of up to 32 bytes is lowered on the stack, a longer one into `longName`; both live
    // until return.
    if (name.size() <= lowered.size()) {
        for (std::size_t i = 0; i < name.size(); ++i) lowered[i] = AsciiLower(name[i]);
        lowerName = std::string_view(lowered.data(), name.size());
    } else {
        longName = Lower(name);
        lowerName = longName;
    }
    auto anyMatches = [&](const std::vector<Selector>& selectors) {
        return std::any_of(selectors.begin(), selectors.end(), [&](const Selector& selector) {
            return Matches(selector, lowerName, attributes.classes, attributes.id);
        });
    };
    if (!byTag_.empty()) {
        const auto found = byTag_.find(lowerName);
        if (found != byTag_.end() && anyMatches(found->second)) return true;
    }
    if (!attributes.id.empty() && !byId_.empty()) {
        const auto found = byId_.find(attributes.id);
        if (found != byId_.end() && anyMatches(found->second)) return true;
    }
    // Selectors are filed under their first class, so each class token of the tag is looked up and
    // Matches checks the rest. The rule "pre.code" is filed under "code": <pre class="x code">
    // finds it through "code", and then the tag and class match.
    if (!attributes.classes.empty() && !byClass_.empty()) {
        const std::string_view classes = attributes.classes;
        for (std::size_t i = 0; i < classes.size();) {
            while (i < classes.size() && IsAsciiWhitespace(classes[i])) ++i;
            std::size_t end = i;
            while (end < classes.size() && !IsAsciiWhitespace(classes[end])) ++end;
            if (end > i) {
                const auto found = byClass_.find(classes.substr(i, end - i));
                if (found != byClass_.end() && anyMatches(found->second)) return true;
            }
            i = end;
        }
    }
    return false;
}

} // namespace sveltra
