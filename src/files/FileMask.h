#pragma once
// Wildcard masks for file names, matched the way the Windows file search
// matches them, letter case ignored. Plain C++ on the file system's bytes.
//
// A mask is a list of pieces separated by ";". Each piece is one pattern:
//   "*"  any run of characters;
//   "?"  one character, except that it also matches nothing in front of a
//        "." or at the end of the name ("a?.txt" lists "a.txt" and "ab.txt");
//   "*" right in front of a "." cannot run past the name's last "." ("*." lists
//        only names without a dot, "*.htm" does not list "a.htm.bak");
//   "." right in front of "*" or "?", or ending the pattern, also matches the
//        end of the name ("a.*" lists "a" as well as "a.txt", "*.*" lists every
//        name);
//   any other character stands for itself, letter case ignored.
// A character is one UTF-8 encoded code point; every byte that is not part of
// valid UTF-8 is a character of its own. Windows also matches the short 8.3
// aliases of long names ("*.htm" finding "page.html"); Linux has none, so
// neither do we.

#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

// The pieces of a mask in order, split at every ";". Empty pieces stay (they
// match nothing), so "" gives one empty piece and "a;" gives "a" and "".
std::vector<std::string> SplitMask(std::string_view mask);

// One piece of a mask, prepared once and matched against many names.
class WildcardPattern {
public:
    explicit WildcardPattern(std::string_view pattern);

    // True when `name` (a bare file name) matches; an empty pattern matches
    // nothing.
    bool Matches(std::string_view name) const;

private:
    enum class Kind : unsigned char { Char, Star, StarBeforeDot, Question, Dot };
    struct Element {
        Kind kind;
        char32_t folded; // the character, for Kind::Char
    };
    std::vector<Element> elements_;
};

// `name` with every character folded to lower case: ASCII letters by the fixed
// ASCII rule, other characters with towlower() in the current LC_CTYPE locale;
// bytes that are not valid UTF-8 are kept as they are. Used both to match and
// to order names, so a name sorts where a case-blind match would find it.
std::string FoldCase(std::string_view name);

} // namespace sveltra
