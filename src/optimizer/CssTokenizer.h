#pragma once
// CSS text cut into tokens as the CSS Syntax standard's tokenizer cuts it
// (CSS Syntax Module Level 3, section 4), on bytes: a byte past ASCII is an
// ident code point, as every code point past ASCII is, so UTF-8 and the
// one-byte encodings cut the same. Tokens keep their bytes: each is a span
// of the text, and the spans cover the text without gaps. Comments are
// tokens here, as the rewrite must see them.

#include <cstddef>
#include <string_view>
#include <vector>

namespace sveltra {

enum class CssTokenKind {
    Whitespace,
    Comment,          // /* ... */
    UnclosedComment,  // "/*" with no "*/" after it: to the end of the text
    String,
    BadString,  // a string cut by a line end
    Url,
    BadUrl,
    Ident,
    Function,  // an ident and its '('
    AtKeyword,
    Hash,
    Number,
    Percentage,
    Dimension,
    Delim,  // one byte
    Cdo,    // <!--
    Cdc,    // -->
    Colon,
    Semicolon,
    Comma,
    OpenSquare,
    CloseSquare,
    OpenParen,
    CloseParen,
    OpenCurly,
    CloseCurly,
};

struct CssToken {
    CssTokenKind kind = CssTokenKind::Whitespace;
    std::size_t begin = 0;
    std::size_t end = 0;  // one past the token's last byte
};

// The tokens of `css`, in order. Linear in the text's size.
std::vector<CssToken> TokenizeCss(std::string_view css);

} // namespace sveltra
