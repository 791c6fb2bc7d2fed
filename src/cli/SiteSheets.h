#pragma once
// The site's own style sheets, read for the pages of a run so that their
// rules that keep whitespace count as the page's own (KeptRegions.h).
//
// Reading never writes and never leaves the site: an address is taken from
// the page's folder (or, when it starts with '/', from the site's root) as a
// browser takes it, links on the way are followed as the system follows
// them, and only a sheet whose real path lies below the site's root (for a
// page without one, anywhere) is read: a regular file of at most
// kLargestSheet bytes, opened name by name along that real path. Each sheet
// is read once per run and its rules kept for every page that links it. A
// sheet that cannot be read or is not a file of the site (http:, https:,
// //, data:) counts as absent; the note says why, once.

#include "optimizer/LinkedSheets.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace sveltra::cli {

class SiteSheets {
public:
    static constexpr std::uint64_t kLargestSheet = std::uint64_t{4} << 20;
    // Imports followed from a linked sheet, one inside the other.
    static constexpr int kDeepestImport = 8;

    // `note` hears, once per sheet, why a sheet was not read; it may be
    // called from any thread, one call at a time.
    explicit SiteSheets(std::function<void(const std::string&)> note);

    // The sheets of the page at `pagePath`: addresses relative to its
    // folder, and those starting with '/' relative to `root` ("" for none:
    // they are not read). Nothing is read from outside `root`.
    std::unique_ptr<LinkedSheets> ForPage(const std::string& pagePath, const std::string& root);

private:
    class PageSheets;
    // Real paths: every sheet read lies below `boundary`; `root` answers '/'.
    struct Site {
        std::string root, boundary;
    };
    std::shared_ptr<const SheetSelectors> Selectors(const Site& site, const std::string& folder,
                                                    std::string_view address);
    // The sheet at `target`, an address worked out to a whole path.
    std::shared_ptr<const SheetSelectors> Load(const Site& site, const std::string& target, int depth);
    void Note(const std::string& text);

    std::function<void(const std::string&)> note_;
    std::recursive_mutex mutex_;  // one sheet read at a time; imports read inside
    std::map<std::string, std::shared_ptr<const SheetSelectors>> read_;  // by root and path
    std::set<std::string> reading_;  // sheets whose imports are being read
    std::set<std::string> noted_;
    std::map<std::string, std::string> realFolders_;  // folder as given: real path, "" when it has none
    std::map<std::string, std::string> realPaths_;    // a sheet's address worked out: its real path, or ""
};

} // namespace sveltra::cli
