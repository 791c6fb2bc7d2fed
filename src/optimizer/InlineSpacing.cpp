#include "InlineSpacing.h"

#include "HtmlTokenizer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sveltra {
namespace {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Elements beside which whitespace is not drawn, from the rendering section
// of the HTML Living Standard (html.spec.whatwg.org/multipage/rendering.html,
// the user agent style sheet): the elements it gives "display: block" (flow
// content, sections and headings, lists, html and body, fieldset and legend,
// details and summary), "display: list-item" (li) and the table displays
// (whitespace between table, row and cell boxes is dropped: CSS 2.1, 17.2.1);
// the head's elements that it gives "display: none" (head, title, meta, link,
// base, basefont), and the options of a select, which draw no text between
// them; and br, whose forced line break removes the spaces beside it (CSS
// Text 3, 4.1.2, white space processing). Every other element, unknown ones
// included, is inline ("display: inline" is the initial value). Sorted.
constexpr auto kNotInline = std::to_array<std::string_view>({
    "address", "article",  "aside",    "base",       "basefont", "blockquote", "body",   "br",     "caption",
    "center",  "col",      "colgroup", "datalist",   "dd",       "details",    "dialog", "dir",    "div",
    "dl",      "dt",       "fieldset", "figcaption", "figure",   "footer",     "form",   "frame",  "frameset",
    "h1",      "h2",       "h3",       "h4",         "h5",       "h6",         "head",   "header", "hgroup",
    "hr",      "html",     "legend",   "li",         "link",     "listing",    "main",   "menu",   "meta",
    "nav",     "ol",       "optgroup", "option",     "p",        "plaintext",  "pre",    "search", "section",
    "summary", "table",    "tbody",    "td",         "tfoot",    "th",         "thead",  "title",  "tr",
    "ul",      "xmp",
});
static_assert(std::ranges::is_sorted(kNotInline));

// Elements that may stand in a page's head; any other start tag, and any
// text, begins the body (the "in head" insertion mode of the HTML parser).
constexpr auto kHeadElements = std::to_array<std::string_view>({
    "base", "basefont", "bgsound", "head", "html", "link", "meta", "noframes", "noscript", "script", "style",
    "template", "title",
});
static_assert(std::ranges::is_sorted(kHeadElements));

// The name in lower case in `buffer`, or empty when it is too long to be
// one of the names above.
std::string_view Lowered(std::string_view name, std::array<char, 12>& buffer)
{
    if (name.size() > buffer.size()) return {};
    for (std::size_t i = 0; i < name.size(); ++i) buffer[i] = AsciiLower(name[i]);
    return {buffer.data(), name.size()};
}

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& sorted, std::string_view name)
{
    return std::binary_search(sorted.begin(), sorted.end(), name);
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// True when `gap`, bytes the walk passed over between two tokens, holds
// text: anything but blanks, doctypes, bogus comments and processing
// instructions.
bool HoldsText(std::string_view gap)
{
    for (std::size_t i = 0; i < gap.size(); ++i) {
        if (IsBlank(gap[i])) continue;
        if (gap[i] != '<' || i + 1 >= gap.size() || (gap[i + 1] != '!' && gap[i + 1] != '?' && gap[i + 1] != '/'))
            return true;
        const std::size_t close = gap.find('>', i);
        if (close == std::string_view::npos) return false;
        i = close;
    }
    return false;
}

} // namespace

bool IsInlineElement(std::string_view name)
{
    std::array<char, 12> buffer{};
    const std::string_view lower = Lowered(name, buffer);
    if (lower.empty()) return !name.empty();
    return !Holds(kNotInline, lower);
}

void InlineGapCloser::SeeStartTag(std::string_view name)
{
    if (!inHead_) return;
    std::array<char, 12> buffer{};
    const std::string_view lower = Lowered(name, buffer);
    if (lower.empty() || !Holds(kHeadElements, lower)) inHead_ = false;
}

std::string_view InlineGapCloser::ElementOf(std::string_view regionStart)
{
    HtmlTokenizer tokens(regionStart);
    const HtmlToken token = tokens.Next();
    if (token.begin == 0 && (token.kind == HtmlToken::Kind::StartTag || token.kind == HtmlToken::Kind::RawElement))
        return token.nameText;
    return {};
}

void InlineGapCloser::SeeRegion(std::string_view regionStart)
{
    const std::string_view element = ElementOf(regionStart);
    if (!element.empty()) SeeStartTag(element);
}

std::size_t InlineGapCloser::Close(char* s, std::size_t n, std::string_view elementBefore,
                                   std::string_view elementAfter)
{
    // A lone space between two kept elements.
    if (n == 1 && s[0] == ' ' && !elementBefore.empty() && !elementAfter.empty())
        return inHead_ || !(IsInlineElement(elementBefore) && IsInlineElement(elementAfter)) ? 0 : 1;

    const std::string_view text(s, n);
    HtmlTokenizer tokens(text);
    std::size_t write = 0;
    std::size_t read = 0;         // bytes before `read` are settled
    std::size_t previousEnd = 0;  // one past the last token
    bool previousInline = true;   // the last token is an inline element
    bool first = true;
    for (HtmlToken token = tokens.Next(); token.kind != HtmlToken::Kind::End; token = tokens.Next()) {
        const bool isTag = token.kind != HtmlToken::Kind::Comment;
        const bool isInline = isTag && IsInlineElement(token.nameText);
        // Bytes are only ever moved back, behind the tokens still to come.
        if (inHead_ && HoldsText(text.substr(previousEnd, token.begin - previousEnd))) inHead_ = false;
        // In the head every gap goes, as in the plain rules (after a doctype too).
        bool gap = token.begin >= 2 && s[token.begin - 1] == ' ' && s[token.begin - 2] == '>';
        bool betweenTokens = previousEnd > 0 && token.begin - 1 == previousEnd;
        if (first && token.begin == 1 && s[0] == ' ' && !elementBefore.empty()) {
            gap = betweenTokens = true;
            previousInline = IsInlineElement(elementBefore);
        }
        first = false;
        if (gap && (inHead_ || (betweenTokens && !(previousInline && isInline)))) {
            const std::size_t keep = token.begin - 1 - read;
            if (write != read) std::memmove(s + write, s + read, keep);
            write += keep;
            read = token.begin;
        }
        if (token.kind == HtmlToken::Kind::StartTag || token.kind == HtmlToken::Kind::RawElement)
            SeeStartTag(token.nameText);
        previousEnd = token.end;
        previousInline = isInline;
    }
    if (inHead_ && HoldsText(text.substr(previousEnd))) inHead_ = false;
    const bool gapBeforeElement = !elementAfter.empty() && !first && n >= 2 && previousEnd == n - 1 &&
                                  s[n - 1] == ' ' && s[n - 2] == '>' &&
                                  (inHead_ || !(previousInline && IsInlineElement(elementAfter)));
    if (write != read) std::memmove(s + write, s + read, n - read);
    return write + (n - read) - (gapBeforeElement ? 1 : 0);
}

} // namespace sveltra
