#include "optimizer/InlineSpacing.h"

#include "optimizer/AsciiText.h"
#include "optimizer/HtmlTokenizer.h"
#include "optimizer/WhiteSpaceRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace sveltra {
namespace {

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

// SVG's graphics and their helpers (SVG 2: only text content elements,
// text and tspan, draw characters), so whitespace between them is not drawn.
constexpr auto kSvgShapes = std::to_array<std::string_view>({
    "circle", "clippath", "defs", "desc", "ellipse", "filter", "g", "line", "lineargradient", "marker", "mask",
    "path", "pattern", "polygon", "polyline", "radialgradient", "rect", "stop", "symbol", "use",
});
static_assert(std::ranges::is_sorted(kSvgShapes));

// Inline elements the user agent style sheet draws as nothing ("display:
// none"; noscript's content is text when scripts run): whitespace between
// two of them is only ever drawn as part of the whitespace around them.
constexpr auto kHidden = std::to_array<std::string_view>({
    "area", "noscript", "param", "rp", "script", "source", "style", "template", "track",
});
static_assert(std::ranges::is_sorted(kHidden));

// Elements drawn as inline blocks ("display: inline-block": button, select,
// meter, progress, marquee): a space just inside one starts or ends a line
// of its own box, where it is not drawn.
constexpr auto kInlineBlocks = std::to_array<std::string_view>({
    "button", "marquee", "meter", "progress", "select",
});
static_assert(std::ranges::is_sorted(kInlineBlocks));

// Elements that may stand in a page's head; any other start tag, and any
// text, begins the body (the "in head" insertion mode of the HTML parser).
constexpr auto kHeadElements = std::to_array<std::string_view>({
    "base", "basefont", "bgsound", "head", "html", "link", "meta", "noframes", "noscript", "script", "style",
    "template", "title",
});
static_assert(std::ranges::is_sorted(kHeadElements));

// The tables above as one index: each name, lower case, packed into two
// words and sorted, so that a tag's name is looked up with a few integer
// comparisons.
enum NameFlag : unsigned {
    kNotInlineFlag = 1,    // kNotInline and kSvgShapes
    kHiddenFlag = 2,
    kInlineBlockFlag = 4,
    kHeadFlag = 8,
    kVoidFlag = 16,
};

struct NameKey {
    std::uint64_t high = 0, low = 0;
    constexpr auto operator<=>(const NameKey&) const = default;
};

// False when the name is longer than any in the tables.
constexpr bool KeyOf(std::string_view name, NameKey& key)
{
    if (name.size() > 16 || name.empty()) return false;
    key = {};
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<std::uint64_t>(static_cast<unsigned char>(AsciiLower(name[i])));
        if (i < 8) key.high |= c << (8 * (7 - i));
        else key.low |= c << (8 * (15 - i));
    }
    return true;
}

struct NameEntry {
    NameKey key;
    unsigned flags = 0;
};

constexpr std::size_t kIndexSize =
    kNotInline.size() + kSvgShapes.size() + kHidden.size() + kInlineBlocks.size() + kHeadElements.size() +
    kVoidElements.size();

constexpr std::array<NameEntry, kIndexSize> MakeIndex()
{
    std::array<NameEntry, kIndexSize> index{};
    std::size_t at = 0;
    auto add = [&](const auto& names, unsigned flag) {
        for (const std::string_view name : names) {
            KeyOf(name, index[at].key);
            index[at++].flags = flag;
        }
    };
    add(kNotInline, kNotInlineFlag);
    add(kSvgShapes, kNotInlineFlag);
    add(kHidden, kHiddenFlag);
    add(kInlineBlocks, kInlineBlockFlag);
    add(kHeadElements, kHeadFlag);
    add(kVoidElements, kVoidFlag);
    std::sort(index.begin(), index.end(), [](const NameEntry& a, const NameEntry& b) { return a.key < b.key; });
    return index;
}

// The index cut into buckets by a name's length and first letter (every
// name in it starts with one), each a handful of entries, one per name with
// its flags together: a lookup compares the name with those alone.
constexpr std::size_t kMaxName = 16;
constexpr std::size_t kBuckets = 26 * (kMaxName + 1);

constexpr std::size_t BucketOf(char lowerFirst, std::size_t size)
{
    return static_cast<std::size_t>(lowerFirst - 'a') * (kMaxName + 1) + size;
}

struct NameBuckets {
    std::array<NameEntry, kIndexSize> entries{};
    std::array<std::uint16_t, kBuckets + 1> starts{};  // bucket b is entries[starts[b], starts[b + 1])
};

constexpr NameBuckets MakeBuckets()
{
    const std::array<NameEntry, kIndexSize> index = MakeIndex();
    auto bucketOf = [](const NameKey& key) {
        std::size_t size = 0;
        for (int byte = 0; byte < 8; ++byte) {
            if (((key.high >> (8 * byte)) & 0xff) != 0) ++size;
            if (((key.low >> (8 * byte)) & 0xff) != 0) ++size;
        }
        return BucketOf(static_cast<char>(key.high >> 56), size);
    };
    std::array<std::size_t, kBuckets> counts{};
    NameBuckets buckets;
    std::array<NameEntry, kIndexSize> unique{};
    std::size_t names = 0;
    for (const NameEntry& entry : index) {  // sorted: a name's entries stand together
        if (names > 0 && unique[names - 1].key == entry.key) {
            unique[names - 1].flags |= entry.flags;
            continue;
        }
        unique[names++] = entry;
    }
    for (std::size_t i = 0; i < names; ++i) ++counts[bucketOf(unique[i].key)];
    for (std::size_t b = 0; b < kBuckets; ++b)
        buckets.starts[b + 1] = static_cast<std::uint16_t>(buckets.starts[b] + counts[b]);
    std::array<std::size_t, kBuckets> filled{};
    for (std::size_t i = 0; i < names; ++i) {
        const std::size_t b = bucketOf(unique[i].key);
        buckets.entries[buckets.starts[b] + filled[b]++] = unique[i];
    }
    return buckets;
}

constexpr NameBuckets kBucketsOfNames = MakeBuckets();

// The flags of the element `name` (any letter case); 0 for an unknown one.
unsigned FlagsOf(std::string_view name)
{
    if (name.empty() || name.size() > kMaxName) return 0;
    const char first = AsciiLower(name[0]);
    if (first < 'a' || first > 'z') return 0;
    // A key ends in zero bytes, so trailing NUL bytes are no part of a name's size there.
    std::size_t size = name.size();
    while (name[size - 1] == '\0') --size;
    const std::size_t bucket = BucketOf(first, size);
    const std::size_t from = kBucketsOfNames.starts[bucket], to = kBucketsOfNames.starts[bucket + 1];
    if (from == to) return 0;
    NameKey key;
    KeyOf(name, key);
    for (std::size_t i = from; i < to; ++i)
        if (kBucketsOfNames.entries[i].key == key) return kBucketsOfNames.entries[i].flags;
    return 0;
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

// What a token is to the spaces beside it.
struct Neighbour {
    bool present = false;    // a tag, a comment or a kept element; not text
    bool comment = false;
    bool hidden = false;     // drawn as nothing
    bool opens = false;      // a start tag whose element goes on after it
    bool closes = false;     // an end tag
    bool dropsBefore = false, dropsAfter = false;  // a space on that side is not drawn
};

Neighbour TagNeighbour(std::string_view name, bool start, bool end, unsigned flags)
{
    Neighbour n;
    n.present = true;
    const bool notInline = (flags & kNotInlineFlag) != 0 || name.empty();
    const bool inlineBlock = (flags & kInlineBlockFlag) != 0;
    n.hidden = (flags & kHiddenFlag) != 0;
    n.dropsBefore = notInline || (end && inlineBlock);
    n.dropsAfter = notInline || (start && inlineBlock);
    return n;
}

Neighbour TokenNeighbour(const HtmlToken& token)
{
    switch (token.kind) {
    case HtmlToken::Kind::StartTag: {
        const unsigned flags = FlagsOf(token.nameText);
        Neighbour n = TagNeighbour(token.nameText, true, false, flags);
        n.opens = (flags & kVoidFlag) == 0;
        return n;
    }
    case HtmlToken::Kind::EndTag: {
        Neighbour n = TagNeighbour(token.nameText, false, true, FlagsOf(token.nameText));
        n.closes = true;
        return n;
    }
    case HtmlToken::Kind::RawElement: return TagNeighbour(token.nameText, true, true, FlagsOf(token.nameText));
    case HtmlToken::Kind::Comment: {
        Neighbour n;
        n.present = n.comment = true;
        return n;
    }
    case HtmlToken::Kind::End: break;
    }
    return {};
}

// A kept element seen whole, start tag to end tag.
Neighbour ElementNeighbour(std::string_view name)
{
    return name.empty() ? Neighbour{} : TagNeighbour(name, true, true, FlagsOf(name));
}

} // namespace

bool IsInlineElement(std::string_view name)
{
    return !name.empty() && (FlagsOf(name) & kNotInlineFlag) == 0;
}

bool IsDrawnAsNothing(std::string_view name)
{
    return !name.empty() && (FlagsOf(name) & kHiddenFlag) != 0;
}

namespace {

// Whether the one space between `left` and `right` (either may be text,
// Neighbour{}) goes. Two markup neighbours keep it only when both are inline
// and not both hidden (and the comment rule of the plain "> <" holds); text
// keeps it unless the markup beside it ends a line there.
bool SpaceGoes(const Neighbour& left, const Neighbour& right, bool inHead)
{
    if (left.dropsAfter || right.dropsBefore) return true;
    if (left.present && right.present) return inHead || left.comment || right.comment || (left.hidden && right.hidden);
    return false;
}

} // namespace

void InlineGapCloser::SeeStartTag(std::string_view name)
{
    if (!inHead_) return;
    if ((FlagsOf(name) & kHeadFlag) == 0) inHead_ = false;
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
    if (element.empty()) return;  // a kept comment draws nothing
    SeeStartTag(element);
    const Neighbour markup = ElementNeighbour(element);
    See(markup.hidden, markup.dropsAfter);
}

void InlineGapCloser::See(bool transparent, bool lineStartsAfter)
{
    // Drawn as nothing, or a start tag (whose element, if it is a box, holds
    // what follows at the start of its own line), it leaves the last drawn
    // space as it was; a line starts after a block, where a space is not
    // drawn either. An end tag may close a box: what follows is drawn apart.
    if (!transparent) spaceDrawn_ = lineStartsAfter;
}

std::size_t InlineGapCloser::Close(char* s, std::size_t n, std::string_view elementBefore,
                                   std::string_view elementAfter)
{
    const std::string_view text(s, n);
    std::size_t write = 0;
    std::size_t read = 0;  // bytes before `read` are settled
    // Drops the byte at `at`, a space; calls come in increasing order, and
    // bytes only ever move back, behind everything still to be read.
    auto drop = [&](std::size_t at) {
        const std::size_t keep = at - read;
        if (write != read) std::memmove(s + write, s + read, keep);
        write += keep;
        read = at + 1;
    };
    // The bytes [from, to) between two pieces of markup (or the text's ends):
    // a space at each end is judged with its markup neighbour, and one that
    // follows a drawn space with nothing drawn between goes.
    // Returns where a space it kept at its end stands, or npos.
    constexpr std::size_t kNone = std::string_view::npos;
    auto gap = [&](const Neighbour& left, std::size_t from, std::size_t to, const Neighbour& right,
                   bool lastIsFree) -> std::size_t {
        if (from == to) return kNone;
        if (inHead_ && HoldsText(text.substr(from, to - from))) inHead_ = false;
        if (to - from == 1) {
            if (s[from] != ' ' || !lastIsFree) return kNone;
            if (SpaceGoes(left, right, inHead_) || spaceDrawn_) {
                drop(from);
                return kNone;
            }
            spaceDrawn_ = true;
            return from;
        }
        std::size_t remaining = to - from;
        const bool spaceDrawnBefore = spaceDrawn_;
        if (s[from] == ' ') {
            if (SpaceGoes(left, Neighbour{}, inHead_) || spaceDrawn_) {
                drop(from);
                --remaining;
            } else {
                spaceDrawn_ = true;
            }
        }
        // A lone byte leaves a drawn space as it was (above), where these
        // bytes ended it.
        if (remaining == 1 && spaceDrawnBefore) leftLoneByte_ = true;
        bool drawn = false;
        for (std::size_t i = from; i < to && !drawn; ++i) drawn = !IsBlank(s[i]);
        if (drawn) spaceDrawn_ = s[to - 1] == ' ' || s[to - 1] == '\t';
        if (s[to - 1] != ' ' || !lastIsFree) return kNone;
        if (SpaceGoes(Neighbour{}, right, inHead_) || (!drawn && spaceDrawn_)) {
            drop(to - 1);
            if (remaining == 2 && spaceDrawnBefore) leftLoneByte_ = true;
            return kNone;
        }
        return to - 1;
    };
    auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (!IsBlank(s[i])) return false;
        return true;
    };

    HtmlTokenizer tokens(text);
    Neighbour previous = ElementNeighbour(elementBefore);  // the markup that ends at previousEnd
    std::size_t previousEnd = 0;
    // A space kept with only markup drawn as nothing after it so far: it
    // ends a line, and goes, when a block comes next. An inline element's end
    // tag keeps it: the page's styles may take the block out of the line.
    std::size_t trailing = kNone;
    for (HtmlToken token = tokens.Next(); token.kind != HtmlToken::Kind::End; token = tokens.Next()) {
        const Neighbour current = TokenNeighbour(token);
        const bool noText = blank(previousEnd, token.begin);
        // Drops come in order: only while nothing after it went.
        if (trailing != kNone && trailing >= read && current.dropsBefore && noText) drop(trailing);
        const std::size_t kept = gap(previous, previousEnd, token.begin, current, true);
        if (kept != kNone || !noText) trailing = kept;
        if (!(current.hidden || current.comment)) trailing = kNone;
        See(current.hidden || current.comment || current.opens, current.dropsAfter);
        if (token.kind == HtmlToken::Kind::StartTag || token.kind == HtmlToken::Kind::RawElement)
            SeeStartTag(token.nameText);
        previous = current;
        previousEnd = token.end;
    }
    // The text's last byte is judged only beside a kept element: at the end
    // of the page it stands for the last line end.
    const Neighbour after = ElementNeighbour(elementAfter);
    if (trailing != kNone && trailing >= read && after.dropsBefore && blank(previousEnd, n)) drop(trailing);
    gap(previous, previousEnd, n, after, after.present);
    if (write != read) std::memmove(s + write, s + read, n - read);
    return write + (n - read);
}

} // namespace sveltra
