#pragma once
// End tags a page may leave out (HTML standard 13.1.2.4, optional tags),
// left out only where the tree construction (13.2.6) then builds the same
// tree: the element is the current node, and what follows at once closes it
// the same way its end tag would.

#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

// The tag that follows an end tag at once, without a byte between them.
struct NextTag {
    enum class Kind { Start, End, EndOfText, Text, Other } kind = Kind::Other;  // Text: not whitespace
    std::string lowerName;
};

// The start tags and end tags of a page, in order, as a stack of open
// elements that follows the tree construction's common cases: void
// elements, and the start tags that close an open p, li, dt, dd, option or
// table cell. Where it cannot tell, nothing is left out.
class OpenElements {
public:
    void Start(std::string_view name, bool selfClosing);
    void End(std::string_view name);
    // Whether the end tag `name`, followed at once by `next`, may go.
    bool MayOmitEnd(std::string_view name, const NextTag& next) const;
    // False when MayOmitEnd(name, next) is false whatever follows: most end
    // tags are told apart without reading the next tag.
    bool MayOmitSomeEnd(std::string_view name) const;
    // Whether the start tag `name` (head or body, written without
    // attributes), followed at once by `next`, may go; before Start(name).
    bool MayOmitStart(std::string_view name, const NextTag& next) const;
    // Every element seen is closed again.
    bool AllClosed() const { return !lost_ && open_.empty(); }
    // Inside svg or math: markup there is read by other rules.
    bool InForeignContent() const { return foreign_ > 0; }

private:
    std::vector<std::string> open_;
    int foreign_ = 0;   // svg, math and template elements open
    bool lost_ = false; // too deep to follow
    bool past_html_ = false; // a start tag other than html was seen
};

// The tag starting at text[at] as NextTag sees it.
NextTag ReadNextTag(std::string_view text, std::size_t at);

std::string LowerTagName(std::string_view name);

} // namespace sveltra
