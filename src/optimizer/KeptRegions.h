#pragma once
// Finding the regions of an HTML text that the line rules must leave alone.

#include "optimizer/HtmlTokenizer.h"
#include "optimizer/KeepSet.h"
#include "optimizer/LinkedSheets.h"
#include "optimizer/WhiteSpaceRules.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace sveltra {

// Bytes [begin, end) of the text.
struct KeptRegion {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const KeptRegion&) const = default;
};

// The regions of the kinds in `keep`, in one left-to-right pass as a browser
// tokenizes: a kept element runs from its start tag's '<' through its end
// tag's '>' (names in any letter case; a <pre> inside a kept <pre> needs its
// own </pre>), a kept comment from "<!--" through its closer. With Pre, an
// element whose whitespace the page's styles keep (WhiteSpaceRules.h: its
// style attribute, or a rule of a <style> block before it) is kept as a
// <pre> is; void elements never are. With `sheets`, the rules of the style
// sheets the page links (<link rel="stylesheet" href>, @import in a sheet
// or a <style> block) count from the link on, as a <style> block's do.
// Markup inside a
// comment or inside raw text (script, style, textarea ...) starts nothing.
// A region left open runs to the end of the text, but the text's last line
// end (if it ends with one) stays outside it. Regions never overlap: one
// inside another is part of it. Linear time, constant memory.
class KeptRegionFinder {
public:
    KeptRegionFinder(std::string_view text, KeepSet keep, const LinkedSheets* sheets = nullptr)
        : text_(text), keep_(keep), sheets_(sheets), tokens_(text)
    {
    }
    std::optional<KeptRegion> Next();

    // Every token of the text in order (HtmlTokenizer.h), each with the
    // region that starts at it; a walk that needs both tokenizes the text
    // once. The tokens inside a kept element are read ahead to find its end
    // and held until they are taken. Not mixed with Next().
    struct Step {
        HtmlToken token;
        std::optional<KeptRegion> region;
    };
    std::optional<Step> NextStep();

    // When the region Next() gave last is one raw-text element (a script, a
    // style sheet ...), its text's span in the whole text; else nothing.
    std::optional<KeptRegion> LastRawText() const { return lastRawText_; }

private:
    std::optional<KeptRegion> RegionAt(const HtmlToken& token);
    std::size_t ElementEnd(std::string_view name);
    void AddStyleElement(std::string_view element);
    void SeeSheetTag(std::string_view name, std::string_view tag);
    void AddLinkedSheet(std::string_view tag);
    KeptRegion Region(std::size_t begin, std::size_t end) const;

    std::string_view text_;
    KeepSet keep_;
    const LinkedSheets* sheets_;
    HtmlTokenizer tokens_;
    KeptWhiteSpace whiteSpace_;  // the page's rules seen so far
    std::optional<std::string> base_;  // the first <base href>: sheets' addresses are taken from it
    std::optional<KeptRegion> lastRawText_;
    bool stepping_ = false;         // NextStep(): the tokens ElementEnd reads are held
    std::deque<HtmlToken> inside_;  // held, in order
};

// All regions at once, for tests and tools.
std::vector<KeptRegion> FindKeptRegions(std::string_view text, KeepSet keep, const LinkedSheets* sheets = nullptr);

// The kind of comment whose text between "<!--" and its closer is `inside`,
// or nothing for a comment of no kept kind.
std::optional<KeptKind> KindOfComment(std::string_view inside);

} // namespace sveltra
