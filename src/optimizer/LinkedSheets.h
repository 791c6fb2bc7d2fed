#pragma once
// The style sheets a page links to (<link rel="stylesheet" href>, @import),
// as far as the kept regions need them: the selectors of their rules that
// keep whitespace. Where the sheets come from (files of the site, read once
// for a whole run) is the caller's business; the optimizer only asks.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

// Selectors as written in a sheet, each of a rule that keeps whitespace
// (WhiteSpaceRules.h), in the sheet's order, those of its imports first.
using SheetSelectors = std::vector<std::string>;

class LinkedSheets {
public:
    virtual ~LinkedSheets() = default;
    // The selectors of the sheet at `address`, as the page (or a <style>
    // block of it) writes it; nothing when the sheet is not read. May be
    // called from any thread.
    virtual std::shared_ptr<const SheetSelectors> Selectors(std::string_view address) const = 0;
};

} // namespace sveltra
