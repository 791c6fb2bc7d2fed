#include "optimizer/KeptRegions.h"

#include "optimizer/SheetAddress.h"
#include "optimizer/TagAttributes.h"

namespace sveltra {
namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view lowerPrefix)
{
    if (text.size() < lowerPrefix.size()) return false;
    for (std::size_t i = 0; i < lowerPrefix.size(); ++i)
        if (AsciiLower(text[i]) != lowerPrefix[i]) return false;
    return true;
}

std::optional<KeptKind> KindOfRawElement(TagName name)
{
    switch (name) {
    case TagName::Script: return KeptKind::Script;
    case TagName::Style: return KeptKind::Style;
    case TagName::Textarea: return KeptKind::Textarea;
    default: return std::nullopt;
    }
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// A raw-text element's start tag: through its first '>', which no quoted
// value of a style or title tag holds in practice.
std::string_view StartTagOf(std::string_view element)
{
    const std::size_t close = element.find('>');
    return close == std::string_view::npos ? element : element.substr(0, close + 1);
}

// The text of a <style> element: between its start tag and its end tag.
std::string_view StyleSheetOf(std::string_view element)
{
    const std::string_view rest = element.substr(StartTagOf(element).size());
    const std::size_t endTag = rest.rfind("</");
    return endTag == std::string_view::npos ? rest : rest.substr(0, endTag);
}

// The bytes of the text's last line end: CR LF, a lone CR or a lone LF.
std::size_t FinalLineEndSize(std::string_view text)
{
    if (text.ends_with("\r\n")) return 2;
    return text.ends_with('\r') || text.ends_with('\n') ? 1 : 0;
}

} // namespace

std::optional<KeptKind> KindOfComment(std::string_view inside)
{
    // "<!--[if IE]>...<![endif]-->" is one comment; "<!--<![endif]-->" closes
    // the form that shows its content to other browsers.
    if (StartsWithIgnoringCase(inside, "[if") || EqualsIgnoringCase(inside, "<![endif]"))
        return KeptKind::Conditional;
    if (inside.starts_with('#')) return KeptKind::Ssi;
    if (EqualsIgnoringCase(inside, "noindex") || EqualsIgnoringCase(inside, "/noindex")) return KeptKind::Noindex;
    return std::nullopt;
}

std::optional<KeptRegion> KeptRegionFinder::Next()
{
    lastRawText_.reset();
    for (;;) {
        const HtmlToken token = tokens_.Next();
        if (token.kind == HtmlToken::Kind::End) return std::nullopt;
        if (std::optional<KeptRegion> region = RegionAt(token)) return region;
    }
}

std::optional<KeptRegionFinder::Step> KeptRegionFinder::NextStep()
{
    stepping_ = true;
    lastRawText_.reset();
    if (!inside_.empty()) {
        Step step{inside_.front(), std::nullopt};
        inside_.pop_front();
        return step;
    }
    const HtmlToken token = tokens_.Next();
    if (token.kind == HtmlToken::Kind::End) return std::nullopt;
    return Step{token, RegionAt(token)};
}

// The region that starts at `token`, read last; the tokens of a kept
// element are read through its end tag.
std::optional<KeptRegion> KeptRegionFinder::RegionAt(const HtmlToken& token)
{
    {
        std::optional<KeptKind> kind;
        if (token.kind == HtmlToken::Kind::RawElement) lastRawText_ = KeptRegion{token.innerBegin, token.innerEnd};
        switch (token.kind) {
        case HtmlToken::Kind::End: return std::nullopt;
        case HtmlToken::Kind::RawElement:
            kind = KindOfRawElement(token.name);
            if (keep_.Has(KeptKind::Pre)) {
                const std::string_view element = text_.substr(token.begin, token.end - token.begin);
                if (token.name == TagName::Style) AddStyleElement(element);
                if (!(kind && keep_.Has(*kind)) && whiteSpace_.Keeps(token.nameText, StartTagOf(element)))
                    return Region(token.begin, token.end);
            }
            break;
        case HtmlToken::Kind::Comment: kind = KindOfComment(token.commentText); break;
        case HtmlToken::Kind::StartTag:
            if (!keep_.Has(KeptKind::Pre)) break;
            if (sheets_) SeeSheetTag(token.nameText, text_.substr(token.begin, token.end - token.begin));
            if (token.name == TagName::Pre) return Region(token.begin, ElementEnd(token.nameText));
            if (whiteSpace_.Keeps(token.nameText, text_.substr(token.begin, token.end - token.begin)) &&
                !IsVoidElement(token.nameText))
                return Region(token.begin, ElementEnd(token.nameText));
            break;
        case HtmlToken::Kind::EndTag: break;
        }
        if (kind && keep_.Has(*kind)) return Region(token.begin, token.end);
        lastRawText_.reset();
        return std::nullopt;
    }
}

// Past the end tag that closes the element named `name` just read; nested
// ones of the same name count.
std::size_t KeptRegionFinder::ElementEnd(std::string_view name)
{
    for (std::size_t depth = 1;;) {
        const HtmlToken token = tokens_.Next();
        if (token.kind == HtmlToken::Kind::End) return text_.size();
        if (stepping_) inside_.push_back(token);
        if (token.kind == HtmlToken::Kind::RawElement) {
            if (token.name == TagName::Style) AddStyleElement(text_.substr(token.begin, token.end - token.begin));
            continue;
        }
        if (sheets_ && token.kind == HtmlToken::Kind::StartTag)
            SeeSheetTag(token.nameText, text_.substr(token.begin, token.end - token.begin));
        if (token.kind == HtmlToken::Kind::Comment || !SameName(token.nameText, name)) continue;
        if (token.kind == HtmlToken::Kind::StartTag) ++depth;
        else if (token.kind == HtmlToken::Kind::EndTag && --depth == 0) return token.end;
    }
}

// A <style> element's rules, after those of the sheets it imports.
void KeptRegionFinder::AddStyleElement(std::string_view element)
{
    const std::string_view sheet = StyleSheetOf(element);
    if (sheets_)
        for (const std::string& address : ImportAddresses(sheet))
            if (const auto selectors = sheets_->Selectors(AddressFromBase(base_.value_or(""), address)))
                whiteSpace_.AddSelectors(*selectors);
    whiteSpace_.AddStyleSheet(sheet);
}

// A start tag that may bear on the sheets: a <link>, or the first <base>
// with an href, from which the addresses after it are taken (only the first
// one counts, 4.2.3; one a page has not reached yet is not used).
void KeptRegionFinder::SeeSheetTag(std::string_view name, std::string_view tag)
{
    if (EqualsIgnoringCase(name, "link")) {
        AddLinkedSheet(tag);
    } else if (!base_ && EqualsIgnoringCase(name, "base")) {
        if (const std::optional<std::string_view> href = AttributeValue(tag, "href"))
            base_ = std::string(StripAsciiWhitespace(*href));
    }
}

// A <link> start tag: a style sheet when its rel names "stylesheet" and not
// "alternate" (an alternate sheet is not applied until chosen).
void KeptRegionFinder::AddLinkedSheet(std::string_view tag)
{
    const std::optional<std::string_view> rel = AttributeValue(tag, "rel");
    const std::optional<std::string_view> href = AttributeValue(tag, "href");
    if (!rel || !href) return;
    bool styleSheet = false, alternate = false;
    for (std::size_t i = 0; i < rel->size();) {
        while (i < rel->size() && IsAsciiWhitespace((*rel)[i])) ++i;
        std::size_t end = i;
        while (end < rel->size() && !IsAsciiWhitespace((*rel)[end])) ++end;
        const std::string_view word = rel->substr(i, end - i);
        styleSheet = styleSheet || EqualsIgnoringCase(word, "stylesheet");
        alternate = alternate || EqualsIgnoringCase(word, "alternate");
        i = end;
    }
    if (!styleSheet || alternate) return;
    const std::string address = AddressFromBase(base_.value_or(""), StripAsciiWhitespace(*href));
    if (const auto selectors = sheets_->Selectors(address)) whiteSpace_.AddSelectors(*selectors);
}

KeptRegion KeptRegionFinder::Region(std::size_t begin, std::size_t end) const
{
    // Only a region left open can reach a line end at the end of the text.
    if (end == text_.size()) end -= FinalLineEndSize(text_);
    return {begin, end};
}

std::vector<KeptRegion> FindKeptRegions(std::string_view text, KeepSet keep, const LinkedSheets* sheets)
{
    std::vector<KeptRegion> regions;
    KeptRegionFinder finder(text, keep, sheets);
    while (const auto region = finder.Next()) regions.push_back(*region);
    return regions;
}

} // namespace sveltra
