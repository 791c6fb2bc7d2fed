#include "optimizer/OptionalEndTags.h"

#include "optimizer/AsciiText.h"
#include "optimizer/NameSets.h"
#include "optimizer/WhiteSpaceRules.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace sveltra {
namespace {

constexpr std::size_t kDeepest = 512;

bool OneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Start tags that close a p in button scope (13.2.6.4.7, "in body"); table
// is left out (it does not in quirks mode), form too (not when a form is open).
constexpr std::array<std::string_view, 39> kClosesP{
    "address", "article", "aside", "blockquote", "center", "dd", "details", "dialog", "dir", "div",
    "dl", "dt", "fieldset", "figcaption", "figure", "footer", "h1", "h2", "h3", "h4",
    "h5", "h6", "header", "hgroup", "hr", "li", "listing", "main", "menu", "nav",
    "ol", "p", "plaintext", "pre", "search", "section", "summary", "ul", "xmp",
};

constexpr NameSet kClosesPSet(kClosesP);

bool ClosesP(std::string_view name) { return kClosesPSet.Contains(name); }

// End tags that generate implied end tags before they pop their element
// (13.2.6.4.7, and "in cell" for td and th), so an open p inside is closed
// as its own end tag would close it.
bool EndClosesOpenP(std::string_view name)
{
    return OneOf(name, {"address", "article", "aside", "blockquote", "center", "details", "dialog", "dir", "div",
                        "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup", "main", "menu", "nav",
                        "ol", "section", "summary", "ul", "li", "dd", "dt", "td", "th"});
}

} // namespace

std::string LowerTagName(std::string_view name)
{
    std::string lower(name);
    for (char& c : lower) c = AsciiLower(c);
    return lower;
}

NextTag ReadNextTag(std::string_view text, std::size_t at)
{
    NextTag next;
    if (at >= text.size()) {
        next.kind = NextTag::Kind::EndOfText;
        return next;
    }
    if (text[at] != '<') {
        if (!IsAsciiWhitespace(text[at])) next.kind = NextTag::Kind::Text;
        return next;
    }
    if (at + 1 >= text.size()) return next;
    std::size_t i = at + 1;
    const bool end = text[i] == '/';
    if (end) ++i;
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (i >= text.size() || !letter(text[i])) return next;
    const std::size_t name = i;
    while (i < text.size() && !IsAsciiWhitespace(text[i]) && text[i] != '/' && text[i] != '>') ++i;
    next.kind = end ? NextTag::Kind::End : NextTag::Kind::Start;
    next.lowerName = LowerTagName(text.substr(name, i - name));
    return next;
}

void OpenElements::Start(std::string_view name, bool selfClosing)
{
    if (name != "html") past_html_ = true;
    if (lost_) return;
    const auto popIf = [this](std::initializer_list<std::string_view> names) {
        if (!open_.empty() && OneOf(open_.back(), names)) open_.pop_back();
    };
    if (foreign_ == 0) {
        if (ClosesP(name)) popIf({"p"});
        if (name == "li") popIf({"li"});
        if (name == "dt" || name == "dd") popIf({"dt", "dd"});
        if (name == "option") popIf({"option"});
        if (name == "optgroup") {
            popIf({"option"});
            popIf({"optgroup"});
        }
        if (name == "td" || name == "th") popIf({"td", "th"});
        if (name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") {
            popIf({"td", "th"});
            popIf({"tr"});
            if (name != "tr") popIf({"tbody", "thead", "tfoot"});
        }
        if (IsVoidElement(name)) return;
    } else if (selfClosing) {
        return;  // a foreign element closed by "/>"
    }
    if (open_.size() >= kDeepest) {
        lost_ = true;
        return;
    }
    if (name == "svg" || name == "math" || name == "template") ++foreign_;
    open_.emplace_back(name);
}

void OpenElements::End(std::string_view name)
{
    if (lost_) return;
    const auto found = std::find(open_.rbegin(), open_.rend(), name);
    if (found == open_.rend()) return;  // an end tag with nothing to close is ignored
    while (open_.size() > static_cast<std::size_t>(open_.rend() - found) - 1) {
        const std::string& top = open_.back();
        if (top == "svg" || top == "math" || top == "template") --foreign_;
        open_.pop_back();
    }
}

bool OpenElements::MayOmitStart(std::string_view name, const NextTag& next) const
{
    using Kind = NextTag::Kind;
    if (lost_ || foreign_ > 0) return false;
    // 13.2.6.4.2 and 13.2.6.4.3: before the head, a start tag or the head's
    // end tag makes a head as "<head>" would; whitespace or a comment would
    // land elsewhere, so they must not follow.
    if (name == "head")
        return !past_html_ && ((next.kind == Kind::Start && next.lowerName != "head") ||
                               (next.kind == Kind::End && next.lowerName == "head"));
    // 13.2.6.4.6 after head: anything but these elements, whitespace, a
    // comment or a frameset makes a body as "<body>" would; in the body an
    // attribute-less "<body>" does nothing.
    if (name == "body") {
        if (next.kind == Kind::Text) return true;
        if (next.kind == Kind::End) return next.lowerName == "body" || next.lowerName == "html";
        return next.kind == Kind::Start &&
               !OneOf(next.lowerName, {"base", "basefont", "bgsound", "link", "meta", "noframes", "script", "style",
                                       "template", "title", "noscript", "frameset", "head"});
    }
    return false;
}

bool OpenElements::MayOmitSomeEnd(std::string_view name) const
{
    if (name == "body" || name == "html") return foreign_ == 0;
    return !lost_ && foreign_ == 0 && !open_.empty() && open_.back() == name &&
           OneOf(name, {"p", "li", "dt", "dd", "td", "th", "tr", "thead", "tbody", "tfoot", "option", "optgroup", "head"});
}

bool OpenElements::MayOmitEnd(std::string_view name, const NextTag& next) const
{
    using Kind = NextTag::Kind;
    // </body> before </html>: the html end tag does what the body end tag
    // does first (13.2.6.4.7), whatever is open.
    // At the end of the text it switches to no mode that anything follows.
    if (name == "body")
        return foreign_ == 0 &&
               ((next.kind == Kind::End && next.lowerName == "html") || next.kind == Kind::EndOfText);
    // </html> at the end, nothing but whitespace after it: what follows
    // lands where it would have landed anyway (13.2.6.4.22).
    if (name == "html") return foreign_ == 0 && next.kind == Kind::EndOfText;
    if (lost_ || foreign_ > 0 || open_.empty() || open_.back() != name) return false;
    const std::string_view parent = open_.size() >= 2 ? std::string_view(open_[open_.size() - 2]) : std::string_view();
    const bool start = next.kind == Kind::Start;
    const bool endOfParent = next.kind == Kind::End && next.lowerName == parent;
    const std::string_view n = next.lowerName;
    if (name == "p") return (start && ClosesP(n) && !OneOf(n, {"dd", "dt", "li", "plaintext", "xmp", "listing", "center", "dir", "summary"})) ||
                            (endOfParent && EndClosesOpenP(n));
    if (name == "li") return (start && n == "li") || (endOfParent && OneOf(n, {"ul", "ol", "menu"}));
    if (name == "dt") return start && OneOf(n, {"dt", "dd"});
    if (name == "dd") return (start && OneOf(n, {"dt", "dd"})) || (endOfParent && n == "dl");
    if (name == "td" || name == "th") return (start && OneOf(n, {"td", "th"})) || (endOfParent && n == "tr");
    if (name == "tr") return (start && n == "tr") || (endOfParent && OneOf(n, {"tbody", "thead", "tfoot", "table"}));
    if (name == "thead") return start && OneOf(n, {"tbody", "tfoot"});
    if (name == "tbody") return (start && OneOf(n, {"tbody", "tfoot"})) || (endOfParent && n == "table");
    if (name == "tfoot") return endOfParent && n == "table";
    if (name == "option") return (start && OneOf(n, {"option", "optgroup"})) ||
                                 (endOfParent && OneOf(n, {"select", "optgroup", "datalist"}));
    if (name == "optgroup") return (start && n == "optgroup") || (endOfParent && n == "select");
    if (name == "head") return start && n == "body";
    return false;
}

} // namespace sveltra
