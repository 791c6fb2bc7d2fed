#pragma once
// Style sheets and style attributes written shorter: comments and whitespace
// that the CSS Syntax standard's tokenizer and parser do not need, read by
// that tokenizer (CssTokenizer.h), so nothing inside a string, a url( ) or
// an escape is touched.
//
// What goes: comments but "/*! ... */" (authors keep licences in those); a
// run of whitespace becomes one space, and none at the text's ends, next to
// '{', '}', ';' and ',', and around the ':' of a declaration; the ';' that
// ends the last declaration of a block or of an attribute. Where the tokens
// on both sides of a comment would run together, "/**/" stays.
//
// What stays as it is: the value of a custom property (--name: scripts read
// its text back), CDO and CDC and the whitespace around them, and the whole
// text once a bad string, a bad url, an unclosed comment or a lone '\'
// shows up. The result is never longer, and rewriting it again gives it
// back as it is.

#include <string>
#include <string_view>

namespace sveltra {

// The text of a <style> element. Given back as it is when the rewrite would
// put "</style" in it, or would change what the white-space rules and the
// @import addresses read from it (WhiteSpaceRules.h), which decide the
// page's kept regions.
std::string TightenStyleSheet(std::string_view sheet);

// The value of a style attribute: a list of declarations. Given back as it
// is when the rewrite would change whether it keeps whitespace.
std::string TightenStyleDeclarations(std::string_view declarations);

} // namespace sveltra
