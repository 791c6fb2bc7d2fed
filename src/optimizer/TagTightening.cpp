#include "optimizer/TagTightening.h"

#include "optimizer/AsciiText.h"
#include "optimizer/CharacterReferences.h"
#include "optimizer/CssTightening.h"
#include "optimizer/NameSets.h"

#include <algorithm>
#include <array>
#include <vector>

namespace sveltra {
namespace {

struct Attribute {
    std::string_view name;
    std::string_view value;
    bool hasValue = false;
    char quote = '\0';           // the quote the value was written in, or none
    std::string_view separator;  // what stood before the name
};

// The boolean attributes of HTML elements (2.3.2 and each element's
// definition): present means true, so `name="name"` and `name` are the same.
constexpr std::array<std::string_view, 26> kBooleans{
    "allowfullscreen", "async",    "autofocus", "autoplay", "checked",  "controls",   "default",
    "defer",           "disabled", "formnovalidate", "hidden", "inert", "ismap",      "itemscope",
    "loop",            "multiple", "muted",     "nomodule", "novalidate", "open",     "playsinline",
    "readonly",        "required", "reversed",  "selected", "noshade",
};

bool IsBoolean(std::string_view lowerName)
{
    static constexpr NameSet kBooleanSet(kBooleans);
    return kBooleanSet.Contains(lowerName);
}

// The JavaScript MIME type essence matches (MIME Sniffing 4.6): a script
// with one of these types runs as one without a type (HTML 4.12.1.1).
bool IsJavaScriptType(std::string_view type)
{
    static constexpr std::array<std::string_view, 16> kTypes{
        "application/ecmascript", "application/javascript", "application/x-ecmascript",
        "application/x-javascript", "text/ecmascript", "text/javascript", "text/javascript1.0",
        "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/javascript1.4",
        "text/javascript1.5", "text/jscript", "text/livescript", "text/x-ecmascript", "text/x-javascript",
    };
    const std::string_view stripped = StripAsciiWhitespace(type);
    for (const std::string_view known : kTypes)
        if (EqualsIgnoringCase(stripped, known)) return true;
    return false;
}

// The unquoted attribute value syntax (13.1.2.3): not empty, and none of
// whitespace, quotes, '=', '<', '>' or '`'.
constexpr std::array<bool, 256> kNeedsQuotes = [] {
    std::array<bool, 256> needs{};
    for (const char c : {' ', '\t', '\n', '\r', '\f', '"', '\'', '=', '<', '>', '`'})
        needs[static_cast<unsigned char>(c)] = true;
    return needs;
}();

bool FitsUnquoted(std::string_view value)
{
    if (value.empty()) return false;
    for (const char c : value)
        if (kNeedsQuotes[static_cast<unsigned char>(c)]) return false;
    return true;
}

// Runs of whitespace made one space, none at the ends, in place.
void CollapseClass(std::string& value)
{
    std::size_t kept = 0;
    for (const char c : StripAsciiWhitespace(value)) {
        if (IsAsciiWhitespace(c)) {
            if (value[kept - 1] != ' ') value[kept++] = ' ';
        } else {
            value[kept++] = c;
        }
    }
    value.resize(kept);
}

void AppendLower(std::string& out, std::string_view text)
{
    const std::size_t from = out.size();
    out.append(text);
    for (std::size_t i = from; i < out.size(); ++i) out[i] = AsciiLower(out[i]);
}

// The tag's attributes as the tokenizer splits them, and where its name and
// its closing part ("/>" or ">", with what stands before) lie. False for a
// tag that does not end in '>' where the split says it ends.
bool SplitTag(std::string_view tag, std::string_view& name, std::vector<Attribute>& attributes, std::string_view& closing)
{
    std::size_t i = 1;
    while (i < tag.size() && !IsAsciiWhitespace(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
    name = tag.substr(1, i - 1);
    for (;;) {
        const std::size_t gap = i;
        while (i < tag.size() && (IsAsciiWhitespace(tag[i]) || tag[i] == '/')) ++i;
        if (i >= tag.size()) return false;
        if (tag[i] == '>') {
            closing = tag.substr(gap);
            return i + 1 == tag.size();
        }
        Attribute attribute;
        attribute.separator = tag.substr(gap, i - gap);
        const std::size_t nameStart = i++;  // '=' here starts a name
        while (i < tag.size() && !IsAsciiWhitespace(tag[i]) && tag[i] != '/' && tag[i] != '>' && tag[i] != '=') ++i;
        attribute.name = tag.substr(nameStart, i - nameStart);
        std::size_t afterName = i;
        while (i < tag.size() && IsAsciiWhitespace(tag[i])) ++i;
        if (i < tag.size() && tag[i] == '=') {
            attribute.hasValue = true;
            ++i;
            while (i < tag.size() && IsAsciiWhitespace(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                attribute.quote = tag[i];
                const std::size_t close = tag.find(tag[i], i + 1);
                if (close == std::string_view::npos) return false;
                attribute.value = tag.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const std::size_t start = i;
                while (i < tag.size() && !IsAsciiWhitespace(tag[i]) && tag[i] != '>') ++i;
                attribute.value = tag.substr(start, i - start);
            }
        } else {
            i = afterName;  // the whitespace after a bare name separates the next one
        }
        attributes.push_back(attribute);
    }
}

// True when a class value is already one space between tokens, none at the ends.
bool ClassIsCollapsed(std::string_view value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (IsAsciiWhitespace(value[i]) &&
            (value[i] != ' ' || i == 0 || i + 1 == value.size() || value[i + 1] == ' '))
            return false;
    }
    return true;
}

// What a byte is to IsTightStartTag, looked up once per byte.
enum TightByte : unsigned char {
    kPlainByte = 0,
    kNeedsQuotesByte = 1,  // whitespace, quotes, '=', '<', '>', '`': an unquoted value cannot hold it
    kAmpersandByte = 2,    // a reference may start
    kUpperByte = 4,        // a name would be lowered
    kSlashByte = 8,
    kOtherSpaceByte = 16,  // whitespace but ' '
};

constexpr std::array<unsigned char, 256> kTightBytes = [] {
    std::array<unsigned char, 256> bytes{};
    for (std::size_t c = 0; c < 256; ++c) bytes[c] = kNeedsQuotes[c] ? kNeedsQuotesByte : kPlainByte;
    for (char c = 'A'; c <= 'Z'; ++c) bytes[static_cast<unsigned char>(c)] |= kUpperByte;
    for (const char c : {'\t', '\n', '\r', '\f'}) bytes[static_cast<unsigned char>(c)] |= kOtherSpaceByte;
    bytes['&'] |= kAmpersandByte;
    bytes['/'] |= kSlashByte;
    return bytes;
}();

unsigned TightByteOf(char c) { return kTightBytes[static_cast<unsigned char>(c)]; }

// True when rewriting `tag` with every kind, outside svg and math, gives it
// back as it is: the form RewriteStartTag writes, "<name a=1 b=\"x y\">",
// checked in one pass. A run's second round meets mostly such tags. Any
// doubt (script and style with their types, references, a '/', other
// whitespace) answers false and leaves the tag to the rewrite.
bool IsTightStartTag(std::string_view tag)
{
    const std::size_t n = tag.size();
    if (n < 3 || tag[0] != '<' || tag[n - 1] != '>') return false;
    std::size_t i = 1;
    // The name: to a space or the '>', without upper case, whitespace, '/', quotes or '='.
    for (; i < n && tag[i] != ' ' && tag[i] != '>'; ++i)
        if (TightByteOf(tag[i]) & (kNeedsQuotesByte | kUpperByte | kSlashByte)) return false;
    const std::string_view name = tag.substr(1, i - 1);
    if (name.empty() || name == "script" || name == "style") return false;
    std::string_view previous;
    while (i < n && tag[i] == ' ') {
        const std::size_t start = ++i;
        for (; i < n && tag[i] != '=' && tag[i] != ' ' && tag[i] != '>'; ++i)
            if (TightByteOf(tag[i]) & (kUpperByte | kOtherSpaceByte | kSlashByte)) return false;
        const std::string_view attribute = tag.substr(start, i - start);
        if (attribute.empty() || attribute < previous) return false;
        previous = attribute;
        if (i >= n || tag[i] != '=') continue;
        std::string_view value;
        unsigned seen = 0;
        if (++i < n && (tag[i] == '"' || tag[i] == '\'')) {
            const char quote = tag[i];
            const std::size_t valueStart = ++i;
            for (; i < n && tag[i] != quote; ++i) seen |= TightByteOf(tag[i]);
            if (i >= n) return false;
            value = tag.substr(valueStart, i - valueStart);
            ++i;
            if (!(seen & kNeedsQuotesByte)) return false;  // it would lose its quotes
        } else {
            const std::size_t valueStart = i;
            for (; i < n && tag[i] != ' ' && tag[i] != '>'; ++i) seen |= TightByteOf(tag[i]);
            if (seen & kNeedsQuotesByte) return false;
            value = tag.substr(valueStart, i - valueStart);
        }
        if (value.empty() || (seen & kAmpersandByte)) return false;
        if (attribute == "class" && !ClassIsCollapsed(value)) return false;
        if (attribute == "style") return false;  // its CSS is the rewrite's to read
        if (IsBoolean(attribute) && EqualsIgnoringCase(value, attribute)) return false;
    }
    return i + 1 == n;
}

} // namespace

void AppendTightenedStartTag(std::string& out, std::string_view tag, SavingKinds kinds, TagPlace place)
{
    if (kinds == SavingKinds::All() && !place.foreign && IsTightStartTag(tag)) {
        out.append(tag);
        return;
    }
    RewriteStartTag(out, tag, kinds, place);
}

void RewriteStartTag(std::string& out, std::string_view tag, SavingKinds kinds, TagPlace place)
{
    // "<p>" and the like: nothing to write shorter but the name's case.
    if (tag.size() >= 3 && tag.back() == '>' &&
        std::none_of(tag.begin() + 1, tag.end() - 1,
                     [](char c) { return IsAsciiWhitespace(c) || c == '/' || c == '"' || c == '\'' || c == '='; })) {
        if (!kinds.names)
            out.append(tag);
        else
            AppendLower(out, tag);
        return;
    }
    std::string_view name, closing;
    // Taken once: each use of a thread_local itself asks whether it is made.
    thread_local std::vector<Attribute> threadAttributes;
    std::vector<Attribute>& attributes = threadAttributes;
    attributes.clear();
    if (tag.size() < 2 || tag.back() != '>' || !SplitTag(tag, name, attributes, closing)) {
        out.append(tag);
        return;
    }
    const bool script = EqualsIgnoringCase(name, "script");
    const bool style = EqualsIgnoringCase(name, "style");
    bool hasLanguage = false;
    for (const Attribute& a : attributes)
        if (EqualsIgnoringCase(a.name, "language") && !StripAsciiWhitespace(a.value).empty()) hasLanguage = true;

    // Each attribute as it will be written: its lower-case name, then its
    // text (name, and value with its quotes), both in one buffer that every
    // tag on this thread reuses, as are the lists.
    struct Written {
        std::string_view separator;
        std::size_t lowerBegin = 0, textBegin = 0, textEnd = 0;
        bool unquotedValue = false;
    };
    thread_local std::vector<Written> threadWritten;
    thread_local std::string threadBuffer, threadValue;
    std::vector<Written>& written = threadWritten;
    std::string& buffer = threadBuffer;
    std::string& value = threadValue;
    written.clear();
    buffer.clear();
    const auto lowerOf = [&buffer](const Written& w) {
        return std::string_view(buffer).substr(w.lowerBegin, w.textBegin - w.lowerBegin);
    };
    for (const Attribute& a : attributes) {
        Written w;
        w.separator = a.separator;
        w.lowerBegin = buffer.size();
        AppendLower(buffer, a.name);
        w.textBegin = buffer.size();
        const std::string_view lowerName = std::string_view(buffer).substr(w.lowerBegin);
        // A type a browser reads as no type at all (4.12.1.1 script, whose
        // type is taken without its edges' whitespace; 4.2.6 style, whose is
        // not: a sheet of type " text/css " is not applied).
        if (kinds.types && a.hasValue && lowerName == "type" &&
            ((script && !hasLanguage && IsJavaScriptType(a.value)) ||
             (style && EqualsIgnoringCase(a.value, "text/css")))) {
            buffer.resize(w.lowerBegin);
            continue;
        }
        const bool isClass = lowerName == "class";
        const bool isStyle = lowerName == "style";
        const bool boolean = IsBoolean(lowerName);
        // The tokenizer lowers names (13.2.5.8, 13.2.5.33); foreign ones are
        // given their case back from the lowered name (13.2.6.5).
        if (kinds.names)
            buffer.append(buffer, w.lowerBegin, w.textBegin - w.lowerBegin);
        else
            buffer.append(a.name);
        if (a.hasValue) {
            value.clear();
            if (kinds.references)
                AppendShortenedReferences(value, a.value, ReferencePlace::AttributeValue, place.utf8);
            else
                value.assign(a.value);
            // A style attribute's value is a CSS declaration list; the
            // browser decodes its references first, so one with a '&' is
            // left as written. Foreign elements' styles are left too.
            if (kinds.css && !place.foreign && isStyle && a.value.find('&') == std::string_view::npos)
                value = TightenStyleDeclarations(value);
            // class is a set of space-separated tokens (2.3.7, 3.2.6).
            if (kinds.classes && !place.foreign && isClass) CollapseClass(value);
            // An empty value is the empty attribute syntax (13.1.2.3); a
            // boolean attribute is true by being there (2.3.2).
            const std::string_view lower = std::string_view(buffer).substr(w.lowerBegin, w.textBegin - w.lowerBegin);
            const bool dropValue =
                kinds.booleans && (value.empty() || (boolean && EqualsIgnoringCase(value, lower)));
            if (!dropValue) {
                const bool unquoted = (kinds.quotes || a.quote == '\0') && FitsUnquoted(value);
                const char quote = a.quote != '\0' ? a.quote : (value.find('"') == std::string::npos ? '"' : '\'');
                buffer += '=';
                if (unquoted) {
                    buffer += value;
                    w.unquotedValue = true;
                } else {
                    buffer += quote;
                    buffer += value;
                    buffer += quote;
                }
            }
        }
        w.textEnd = buffer.size();
        written.push_back(w);
    }
    // Attributes may stand in any order (13.1.2.3); rendering and selectors
    // never depend on it. Where names repeat, the first still comes first,
    // and so still wins (13.2.5.33). Not done where a '/' parts them.
    const bool slashed = std::any_of(written.begin(), written.end(), [](const Written& w) {
        return w.separator.find('/') != std::string_view::npos;
    });
    if (kinds.order && !slashed && written.size() > 1) {
        // A stable insertion sort: tags have a few attributes, and a
        // library stable sort would ask for a buffer on every tag.
        for (std::size_t i = 1; i < written.size(); ++i) {
            const Written w = written[i];
            std::size_t at = i;
            for (; at > 0 && lowerOf(w) < lowerOf(written[at - 1]); --at) written[at] = written[at - 1];
            written[at] = w;
        }
        for (Written& w : written) w.separator = " ";
    }

    // On an HTML element the self-closing flag is ignored: a void element
    // acknowledges it, any other is a parse error that changes nothing
    // (13.2.6.4.7; 13.2.5.40). Only svg and math, foreign, honour it.
    std::string_view end = StripAsciiWhitespace(closing);
    if (kinds.slashes && !place.foreign && end == "/>") end = ">";

    out += '<';
    if (kinds.names)
        AppendLower(out, name);
    else
        out.append(name);
    for (std::size_t k = 0; k < written.size(); ++k) {
        const Written& w = written[k];
        // Between attributes one space does what any run of whitespace does
        // (13.2.5.32); a separator with a '/' in it stays as it was.
        if (w.separator.find('/') != std::string_view::npos)
            out.append(w.separator);
        else if (!w.separator.empty() || k > 0)
            out += ' ';
        out.append(buffer, w.textBegin, w.textEnd - w.textBegin);
        // An unquoted value runs to whitespace or '>': the next piece must
        // start with one of them.
        if (w.unquotedValue) {
            const bool nextStartsClean = k + 1 < written.size()
                                             ? written[k + 1].separator.find('/') == std::string_view::npos
                                             : end == ">";
            if (!nextStartsClean) out += ' ';
        }
    }
    // The whitespace before '>' says nothing; before "/>" it keeps an
    // unquoted value from taking the '/'.
    if (end == ">") {
        out += '>';
    } else if (end == "/>") {
        out += "/>";  // after an unquoted value the space was written above
    } else {
        out.append(closing);
    }
}

} // namespace sveltra
