/*
 * Resolves a page's style sheet addresses against its base: HasScheme tells an address with a
 * scheme from a path, and AddressFromBase checks both address and base to keep the address, prefix
 * the base's scheme and host, or prefix the base's folder.
 */
#include "optimizer/SheetAddress.h"

namespace sveltra {

bool HasScheme(std::string_view address)
{
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // A scheme is a letter, then letters, digits, '+', '-' or '.' up to ':', so "C:" counts but
    // "1x:" does not.
    if (address.empty() || !letter(address[0])) return false;
    for (std::size_t i = 1; i < address.size(); ++i) {
        const char c = address[i];
        if (c == ':') return true;
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

std::string AddressFromBase(std::string_view base, std::string_view address)
{
    if (base.empty() || HasScheme(address) || address.starts_with("//")) return std::string(address);
    // Query and fragment go first, so a '/' in them is not taken for a folder: "a/b?c/d" gives
    // "a/b".
    base = base.substr(0, base.find_first_of("?#"));
    const bool remoteBase = HasScheme(base) || base.starts_with("//");
    if (address.starts_with('/')) {
        if (!remoteBase) return std::string(address);
        // From the base's host: "https://host" of "https://host/docs/".
        const std::size_t authority = base.find("//");
        const std::size_t path = authority == std::string_view::npos ? authority : base.find('/', authority + 2);
        return std::string(base.substr(0, path)) + std::string(address);
    }
    // The base's last name is not part of the folder an address is taken from.
    const std::size_t slash = base.find_last_of("/\\");
    if (slash == std::string_view::npos) return remoteBase ? std::string(base) + "/" + std::string(address)
                                                           : std::string(address);
    return std::string(base.substr(0, slash + 1)) + std::string(address);
}

} // namespace sveltra
