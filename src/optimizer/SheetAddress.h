#pragma once
// Addresses of style sheets as a page writes them, before they are read as
// files of the site (LinkedSheets.h).

#include <string>
#include <string_view>

namespace sveltra {

// "http:", "data:", "C:" ...: an address with a scheme, so no path of a site.
bool HasScheme(std::string_view address);

// `address` as the page's <base href> makes it (the URL standard's
// resolution, for what a site's files need): a relative address is taken
// from the base's folder; one with a scheme, or starting with "//" or "/",
// stays as it is, unless the base itself is on another site, which then
// holds the sheet too (the result has the base's scheme or "//").
std::string AddressFromBase(std::string_view base, std::string_view address);

} // namespace sveltra
