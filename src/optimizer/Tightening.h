#pragma once
// The savings past the five actions (SavingKinds.h) on a page's bytes, in one
// walk that sees tags, comments, raw text and text as a browser's tokenizer
// does. Inside a kept region (KeptRegions.h) nothing changes but the
// attributes of its opening start tag, which hold none of what it keeps,
// and a kept style sheet's CSS under the css kind.

#include "optimizer/KeepSet.h"
#include "optimizer/LinkedSheets.h"
#include "optimizer/SavingKinds.h"

#include <string>
#include <string_view>

namespace sveltra {

// `page` with the kinds of `kinds` applied outside the regions of `keep`.
// Never longer than `page`. Comments, doctypes, raw text (script, style,
// title, textarea ...) and everything inside svg or math are left as they
// are, but for the start tags, and the style sheets that the css kind
// rewrites (CssTightening.h), kept or not. Linear in the page's size. `sheets`: the
// page's linked style sheets, when they are known (KeptRegions.h).
// `mayChangeMore`, when given, is cleared when Tighten over the result would
// change nothing more and left nothing new for the actions; else it is set.
std::string Tighten(std::string_view page, SavingKinds kinds, KeepSet keep, const LinkedSheets* sheets = nullptr,
                    bool* mayChangeMore = nullptr);

} // namespace sveltra
