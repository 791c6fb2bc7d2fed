#pragma once
// Character references written shorter: as the character itself where the
// tokenizer reads it back the same in that place, else in their shortest
// numeric form.

#include <string>
#include <string_view>

namespace sveltra {

// Where the references stand, which decides what a decoded character may be.
enum class ReferencePlace {
    Text,            // the data state (HTML standard 13.2.5.1)
    AttributeValue,  // an attribute value; quotes stay references there
};

// Appends `text` to `out` with its references shortened. Characters past
// ASCII are written as UTF-8 only when `utf8` is set (the page's own encoding
// is UTF-8); otherwise such a reference keeps a numeric or named form.
// Whitespace, controls and characters the tokenizer maps to others stay
// references. Linear.
void AppendShortenedReferences(std::string& out, std::string_view text, ReferencePlace place, bool utf8);

// True when the page says it is UTF-8: a UTF-8 byte-order mark, or a charset
// of "utf-8" (or "utf8") in a meta element of its first 1,024 bytes, where a
// browser looks for it (HTML standard 13.2.3.2, prescanning).
bool DeclaresUtf8(std::string_view page);

} // namespace sveltra
