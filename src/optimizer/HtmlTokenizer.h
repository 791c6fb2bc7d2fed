#pragma once
// A left-to-right walk over HTML bytes that sees tags, comments and the
// contents of raw-text elements where a browser's tokenizer sees them, and
// nothing more: no tree, no character references, and attribute values only
// as far as they decide where a tag ends.
// Only ASCII bytes matter, so any ASCII-compatible encoding walks the same.

#include <cstddef>
#include <string_view>

namespace sveltra {

// The tag names the walk tells apart; every other name is Other.
enum class TagName { Other, Pre, Script, Style, Textarea, Title, Xmp, Iframe, Noembed, Noframes, Noscript, Plaintext };

struct HtmlToken {
    enum class Kind {
        StartTag,     // a start tag of an element whose content is markup
        EndTag,
        RawElement,   // a start tag, the raw text after it and its end tag
        Comment,      // <!-- ... -->
        End,          // no more tokens
    };
    Kind kind = Kind::End;
    TagName name = TagName::Other;
    std::size_t begin = 0;  // the token's first byte, a '<'
    std::size_t end = 0;    // one past its last byte; the text's size when unclosed
    std::string_view nameText;     // the tag's name as written, for tags and raw elements
    std::string_view commentText;  // between "<!--" and the closer, for comments
    // A raw element's text: from just past its start tag to its end tag's
    // '<' (the text's size when it has none).
    std::size_t innerBegin = 0, innerEnd = 0;
};

// Walks `text` once; each call to Next() gives the following token. Text,
// doctypes, processing instructions and bogus comments are passed over.
// Linear in the text's size over all calls.
class HtmlTokenizer {
public:
    explicit HtmlTokenizer(std::string_view text) : text_(text) {}
    HtmlToken Next();

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace sveltra
