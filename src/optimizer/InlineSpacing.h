#pragma once
// The join action's "> <" to "><", but leaving the space where a browser
// draws it (between two neighbours that are both inline content), and
// taking the spaces beside tags that no browser draws.

#include <cstddef>
#include <string_view>

namespace sveltra {

// True when an element of this name (any letter case) takes part in a line
// of text, so that a space beside it shows; false for block-level elements,
// table and list parts, line breaks and the elements of a page's head, beside
// which whitespace is never drawn. Unknown names are inline, as a browser
// draws them.
bool IsInlineElement(std::string_view name);

// True for the inline elements the user agent style sheet draws as nothing
// (script, style, template ...): markup the spacing looks through.
bool IsDrawnAsNothing(std::string_view name);

// Walks the joined text of a page in order, stretch after stretch (kept
// regions between them), and closes its tag gaps.
class InlineGapCloser {
public:
    // In place on s[0, n), one line of joined text; only spaces beside tags
    // and comments ever go. The space of "> <" between two tags or comments
    // goes unless both are inline elements, not both drawn as nothing, and
    // the page's body has begun. A space between a tag and text goes when
    // the tag is not inline, or is just inside an inline block (button). A
    // space also goes when it would fold into a space drawn before it (or a
    // line start) with only elements drawn as nothing, comments and start
    // tags between, and when it ends a line: only elements drawn as nothing
    // and comments between it and a block-level tag (before an inline
    // element's end tag it stays, as a style sheet may move that block out
    // of the line). A '>' or '<' that is text is inline
    // content. `elementBefore` and `elementAfter` name the kept elements
    // (empty for none, and for kept comments, whose spaces stay) right before
    // and after the text, so that a space at its edge is judged with them as
    // neighbours; the text's last byte is judged only beside one. Returns the
    // new size. Linear.
    std::size_t Close(char* s, std::size_t n, std::string_view elementBefore = {},
                      std::string_view elementAfter = {});

    // A kept region follows, starting with `regionStart` (its first bytes
    // or all of them): an element that may not stand in a head starts the body.
    void SeeRegion(std::string_view regionStart);

    // The name of the kept element that starts `regionStart` ("script"),
    // empty for a kept comment.
    static std::string_view ElementOf(std::string_view regionStart);

    // A drop left a single byte between two pieces of markup after a drawn
    // space: a pass over the result, which does not let a lone byte end that
    // space, might take other spaces.
    bool LeftLoneByte() const { return leftLoneByte_; }

private:
    void SeeStartTag(std::string_view name);
    // Markup met: leaving the last drawn space as it was (`transparent`), or
    // starting a line after it.
    void See(bool transparent, bool lineStartsAfter);
    bool inHead_ = true;  // no content of the body seen yet
    // The last thing drawn is a space (or a line start), so a space that
    // follows with only markup drawn as nothing between would not be drawn.
    bool spaceDrawn_ = true;
    bool leftLoneByte_ = false;
};

} // namespace sveltra
