#pragma once
// Which elements of a page keep their whitespace as a <pre> does, because
// the page's own styles set their "white-space" to pre, pre-wrap, pre-line
// or break-spaces: in a style attribute, or in a rule of a <style> block or
// of a linked style sheet that selects them by tag, class or id. Styles set
// by scripts are not seen.

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sveltra {

// True when the declarations (the inside of a style attribute or of a rule's
// braces) set white-space, or white-space-collapse, to a value that keeps
// spaces or line breaks.
bool DeclaresKeptWhiteSpace(std::string_view declarations);

// The selectors of the rules of `css` that keep whitespace, as AddStyleSheet
// reads them, each as written.
std::vector<std::string> KeptWhiteSpaceSelectors(std::string_view css);

// The addresses of the sheet's @import rules, in order: `@import "a.css"`,
// `@import url(a.css) print` (the media it names count as @media does).
std::vector<std::string> ImportAddresses(std::string_view css);

// The attributes of a start tag that decide its whitespace; values as
// written, quotes removed. The first of each name counts, as in a browser.
struct WhiteSpaceAttributes {
    std::string_view style, classes, id;
};
// `tag` runs from its '<' to its '>'.
WhiteSpaceAttributes ReadWhiteSpaceAttributes(std::string_view tag);

class KeptWhiteSpace {
public:
    // Reads the rules of one <style> block's text. Only the last compound of
    // each selector counts (".code pre" as "pre"), so a match may be wider
    // than the browser's; rules inside @media and other grouping rules count
    // too. Compounds of attribute selectors or pseudo-classes alone (no tag,
    // class, id or "*") are passed over, as are ::before and ::after.
    void AddStyleSheet(std::string_view css);
    // Rules read before: KeptWhiteSpaceSelectors of a sheet.
    void AddSelectors(const std::vector<std::string>& selectors);

    // True when the element whose start tag is `tag` and whose name is
    // `name` is set to keep its whitespace by its style attribute or by a
    // rule added so far. Linear in the tag's size.
    bool Keeps(std::string_view name, std::string_view tag) const;

private:
    struct Selector {
        std::string tag;                   // lower case; empty for any
        std::vector<std::string> classes;  // every one must be there
        std::string id;                    // empty for any
    };
    void AddSelector(std::string_view selector);
    bool Matches(const Selector& selector, std::string_view lowerName, std::string_view classes,
                 std::string_view id) const;

    // Looked up by a piece of the tag in place, without a key string per lookup.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using SelectorsByName = std::unordered_map<std::string, std::vector<Selector>, NameHash, std::equal_to<>>;
    // Each selector filed under its id, else its first class, else its tag.
    SelectorsByName byId_, byClass_, byTag_;
    bool anyElement_ = false;  // "*" or a compound of "*" and pseudo-classes
};

// The elements that have no end tag, sorted (HTML: "void elements", plus the
// obsolete ones browsers still treat so).
inline constexpr std::array<std::string_view, 18> kVoidElements{
    "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "img", "input", "keygen", "link",
    "meta", "param", "source", "track", "wbr",
};

// True for the elements that have no end tag (br, img, input ...).
bool IsVoidElement(std::string_view name);

} // namespace sveltra
