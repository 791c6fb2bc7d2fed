#include "window/HelpLinks.h"

namespace sveltra {

namespace {

// Only A to Z: an address is lower-cased byte by byte, so any other letter a
// build might put in it stays as it is.
std::string AsciiLower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    }
    return lower;
}

bool Unreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

} // namespace

std::string SiteLink(std::string_view siteAddress) { return "http://" + AsciiLower(siteAddress); }

std::string MailLink(std::string_view mailAddress, std::string_view subject)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string link = "mailto:" + AsciiLower(mailAddress) + "?subject=";
    for (const char ch : subject) {
        const auto c = static_cast<unsigned char>(ch);
        if (Unreserved(c)) {
            link += ch;
        } else {
            link += '%';
            link += kHex[c >> 4];
            link += kHex[c & 0xF];
        }
    }
    return link;
}

std::string SiteHint(std::string_view siteAddress) { return "Посетить сайт:  " + std::string(siteAddress); }

std::string MailHint(std::string_view mailAddress) { return "Написать мне:  " + std::string(mailAddress); }

} // namespace sveltra
