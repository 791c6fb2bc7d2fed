#pragma once
// The savings past the five actions that the command line may add: each one
// rewrites markup into a shorter form that the HTML standard's parser reads
// back the same (Tightening.h).

namespace sveltra {

struct SavingKinds {
    bool quotes = false;      // attribute values unquoted where the unquoted syntax allows them
    bool classes = false;     // whitespace runs in class values made one space, edges dropped
    bool booleans = false;    // empty values and boolean attributes written without a value
    bool types = false;       // type attributes a browser ignores on script and style
    bool references = false;  // character references in their shortest form, or as the character
    bool endTags = false;     // end tags the standard lets a page omit, where it allows it
    bool startTags = false;   // the head and body start tags, without attributes, where they may go
    bool slashes = false;     // the '/' of "/>" on HTML elements, which the parser ignores
    bool order = false;       // attributes in name order, so that gzip finds alike tags alike
    bool names = false;       // tag and attribute names in lower case, end tags without spaces
    bool edges = false;       // whitespace before the head and after the html element's end
    bool css = false;         // comments and whitespace in style sheets and style attributes that CSS does not need

    static constexpr SavingKinds All()
    {
        return {true, true, true, true, true, true, true, true, true, true, true, true};
    }
    constexpr bool Any() const
    {
        return quotes || classes || booleans || types || references || endTags || startTags || slashes || order ||
               names || edges || css;
    }
    constexpr bool operator==(const SavingKinds&) const = default;
};

} // namespace sveltra
