#pragma once
// A start tag written shorter: its attributes as the tokenizer splits them
// (HTML standard 13.2.5.32 to 13.2.5.39), each written back in a shorter
// form that gives the element the same attributes.

#include "optimizer/SavingKinds.h"

#include <string>
#include <string_view>

namespace sveltra {

struct TagPlace {
    bool foreign = false;  // inside svg or math, where attribute values are not token lists
    bool utf8 = false;     // the page's encoding, for references in values
};

// Appends the start tag `tag` (its '<' through its '>') to `out` with the
// kinds of `kinds` applied. A tag that does not end with '>' or that the
// walk cannot read back whole is appended as it is.
void AppendTightenedStartTag(std::string& out, std::string_view tag, SavingKinds kinds, TagPlace place);

// The same, the tag always taken apart and written again; AppendTightenedStartTag
// passes over a tag already in the written form (a second round meets
// mostly those), and the tests hold the two against each other.
void RewriteStartTag(std::string& out, std::string_view tag, SavingKinds kinds, TagPlace place);

} // namespace sveltra
