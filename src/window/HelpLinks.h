#pragma once
// The help window's two links and their hints: the web site, and a mail to
// the author with the program's title as the subject.

#include <string>
#include <string_view>

namespace sveltra {

// "http://" and the site's address in lower case.
std::string SiteLink(std::string_view siteAddress);

// "mailto:" and the address in lower case, then "?subject=" and the title as
// UTF-8 with every byte but letters, digits and "-._~" written as %XX: a
// space is %20, as a mail program reads it (never "+"), and "&", "=" and "#"
// cannot end the subject early.
std::string MailLink(std::string_view mailAddress, std::string_view subject);

// The hints the two links show.
std::string SiteHint(std::string_view siteAddress);
std::string MailHint(std::string_view mailAddress);

} // namespace sveltra
