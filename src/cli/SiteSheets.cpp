#include "cli/SiteSheets.h"

#include "cli/ShownPath.h"
#include "files/SystemFiles.h"
#include "optimizer/AsciiText.h"
#include "optimizer/SheetAddress.h"
#include "optimizer/WhiteSpaceRules.h"

#include <vector>

namespace sveltra::cli {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The address's path as the file system names it: without its query and
// fragment, %XX bytes decoded, '\' read as '/' as browsers read it.
std::string PathOfAddress(std::string_view address)
{
    address = address.substr(0, address.find_first_of("?#"));
    std::string path;
    for (std::size_t i = 0; i < address.size(); ++i) {
        const char c = address[i];
        if (c == '%' && i + 2 < address.size() && HexValue(address[i + 1]) >= 0 && HexValue(address[i + 2]) >= 0) {
            path += static_cast<char>(HexValue(address[i + 1]) * 16 + HexValue(address[i + 2]));
            i += 2;
        } else {
            path += c == '\\' ? '/' : c;
        }
    }
    return path;
}

// Where a real path's file system starts: "/", "C:/" or "//server/share/".
std::string TopOf(const std::string& real)
{
    if (real.size() >= 3 && real[1] == ':' && real[2] == '/') return real.substr(0, 3);
    if (real.starts_with("//")) {
        std::size_t slash = real.find('/', 2);
        if (slash != std::string::npos) slash = real.find('/', slash + 1);
        return slash == std::string::npos ? real + "/" : real.substr(0, slash + 1);
    }
    return "/";
}

// `relative` taken from the folder `base` (a whole path), "." and ".."
// worked out by name as a browser works out an address; ".." at the top
// stays there.
std::string Joined(const std::string& base, std::string_view relative)
{
    const std::string top = TopOf(base);
    std::vector<std::string_view> names;
    const auto add = [&](std::string_view path) {
        for (std::size_t start = 0; start <= path.size();) {
            std::size_t slash = path.find('/', start);
            if (slash == std::string_view::npos) slash = path.size();
            const std::string_view name = path.substr(start, slash - start);
            if (name == "..") {
                if (!names.empty()) names.pop_back();
            } else if (!name.empty() && name != ".") {
                names.push_back(name);
            }
            start = slash + 1;
        }
    };
    add(std::string_view(base).substr(top.size()));
    add(relative);
    std::string joined = top;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) joined += '/';
        joined += names[i];
    }
    return joined;
}

// True when `path` lies below the folder `folder` (both real).
bool LiesBelow(const std::string& path, const std::string& folder)
{
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    return path.size() > prefix.size() && path.starts_with(prefix);
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The bytes of the regular file at the real path `path` below `boundary`,
// opened name by name from the boundary without following a link (a real
// path holds none: a link put on the way since fails the read); the reason
// when it is not read.
std::string ReadBelow(const std::string& boundary, const std::string& path, std::string& why)
{
    const std::string prefix = boundary.ends_with('/') ? boundary : boundary + "/";
    const std::string relative = path.substr(prefix.size());
    os::Result<os::Handle> folder = os::OpenFolder(boundary);
    const auto failed = [&](const os::IoStatus& status) {
        why = status.kind == os::ErrorKind::IsLink ? "changed while it was read" : os::ErrorText(status);
        return std::string();
    };
    if (!folder) return failed(folder.status());
    std::size_t start = 0;
    for (std::size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', start)) {
        folder = os::OpenFolderIn(*folder, relative.substr(start, slash - start), os::Follow::No);
        if (!folder) return failed(folder.status());
        start = slash + 1;
    }
    os::Result<os::Handle> file = os::OpenFileIn(*folder, relative.substr(start), os::Access::Read);
    if (!file) return failed(file.status());
    const os::Result<os::FileInfo> info = os::Stat(*file);
    if (!info) return failed(info.status());
    if (!info->IsRegular()) {
        why = "not a regular file";
        return {};
    }
    std::string bytes;
    for (;;) {
        char buffer[65536];
        const os::Result<std::size_t> got = os::ReadAt(*file, bytes.size(), buffer, sizeof buffer);
        if (!got) return failed(got.status());
        if (*got == 0) return bytes;
        bytes.append(buffer, *got);
        if (bytes.size() > SiteSheets::kLargestSheet) {
            why = "larger than the 4 MB a sheet may have";
            return {};
        }
    }
}

} // namespace

class SiteSheets::PageSheets : public LinkedSheets {
public:
    PageSheets(SiteSheets& sheets, Site site, std::string folder)
        : sheets_(sheets), site_(std::move(site)), folder_(std::move(folder))
    {
    }
    std::shared_ptr<const SheetSelectors> Selectors(std::string_view address) const override
    {
        return sheets_.Selectors(site_, folder_, address);
    }

private:
    SiteSheets& sheets_;
    Site site_;
    std::string folder_;  // the page's, real
};

SiteSheets::SiteSheets(std::function<void(const std::string&)> note) : note_(std::move(note)) {}

std::unique_ptr<LinkedSheets> SiteSheets::ForPage(const std::string& pagePath, const std::string& root)
{
    const std::lock_guard lock(mutex_);
    const auto real = [this](const std::string& folder) {
        auto found = realFolders_.find(folder);
        if (found == realFolders_.end()) {
            const os::Result<std::string> path = os::RealPath(folder);
            found = realFolders_.emplace(folder, path ? *path : std::string()).first;
        }
        return found->second;
    };
    // The page's folder as the browser takes it: links in it are not
    // resolved before an address is taken from it.
    std::string folder = FolderOf(pagePath);
    if (!os::StartsElsewhere(folder)) {
        const std::string current = real(".");
        if (current.empty()) return nullptr;
        folder = Joined(current, folder);
    }
    Site site;
    if (!root.empty()) {
        site.root = real(root);
        if (site.root.empty()) {
            Note("site root " + ShownPath(root) + " cannot be found: no style sheet is read");
            return nullptr;
        }
    }
    site.boundary = site.root.empty() ? TopOf(folder) : site.root;
    return std::make_unique<PageSheets>(*this, std::move(site), folder);
}

std::shared_ptr<const SheetSelectors> SiteSheets::Selectors(const Site& site, const std::string& folder,
                                                            std::string_view written)
{
    const std::string_view address = StripAsciiWhitespace(written);
    const auto absent = [&](const std::string& why) {
        Note("style sheet " + ShownPath(address) + " not read: " + why);
        return nullptr;
    };
    if (address.empty()) return nullptr;  // the page itself
    if (address.starts_with("//") || HasScheme(address)) return absent("not a file of the site");
    const std::string path = PathOfAddress(address);
    if (path.find('\0') != std::string::npos) return absent("not a file name");
    std::string target;
    if (path.starts_with('/')) {
        if (site.root.empty()) return absent("it starts with '/' and no site root is known (--site-root)");
        target = Joined(site.root, path);
    } else {
        target = Joined(folder, path);
    }
    const std::lock_guard lock(mutex_);
    return Load(site, target, 0);
}

std::shared_ptr<const SheetSelectors> SiteSheets::Load(const Site& site, const std::string& target, int depth)
{
    // Links are followed as a browser follows them, but what they lead to
    // must lie in the site. An address met before is not looked up again.
    auto resolved = realPaths_.find(target);
    if (resolved == realPaths_.end()) {
        const os::Result<std::string> real = os::RealPath(target);
        if (!real) Note("style sheet " + ShownPath(target) + " not read: " + os::ErrorText(real.status()));
        resolved = realPaths_.emplace(target, real ? *real : std::string()).first;
    }
    if (resolved->second.empty()) return nullptr;
    const std::string path = resolved->second;
    if (!LiesBelow(path, site.boundary)) {
        Note("style sheet " + ShownPath(target) + " not read: outside the site root " + ShownPath(site.boundary));
        return nullptr;
    }
    const std::string key = site.root + '\n' + path;
    if (const auto found = read_.find(key); found != read_.end()) return found->second;
    if (reading_.contains(key) || depth > kDeepestImport) return nullptr;  // an import of itself
    std::string why;
    const std::string css = ReadBelow(site.boundary, path, why);
    if (!why.empty()) {
        Note("style sheet " + ShownPath(target) + " not read: " + why);
        read_.emplace(key, nullptr);
        return nullptr;
    }
    reading_.insert(key);
    auto selectors = std::make_shared<SheetSelectors>();
    // Imported rules come first, as if they stood where the @import does.
    for (const std::string& address : ImportAddresses(css)) {
        const std::string_view stripped = StripAsciiWhitespace(address);
        if (stripped.empty() || stripped.starts_with("//") || HasScheme(stripped)) {
            Note("style sheet " + ShownPath(stripped) + " not read: not a file of the site");
            continue;
        }
        const std::string imported = PathOfAddress(stripped);
        if (imported.starts_with('/') && site.root.empty()) {
            Note("style sheet " + ShownPath(stripped) + " not read: it starts with '/' and no site root is known (--site-root)");
            continue;
        }
        // An import is taken from the sheet's address, as the browser takes it.
        const std::string importedTarget = Joined(imported.starts_with('/') ? site.root : FolderOf(target), imported);
        if (const auto inner = Load(site, importedTarget, depth + 1))
            selectors->insert(selectors->end(), inner->begin(), inner->end());
    }
    const SheetSelectors own = KeptWhiteSpaceSelectors(css);
    selectors->insert(selectors->end(), own.begin(), own.end());
    reading_.erase(key);
    std::shared_ptr<const SheetSelectors> done = std::move(selectors);
    read_.emplace(key, done);
    return done;
}

void SiteSheets::Note(const std::string& text)
{
    const std::lock_guard lock(mutex_);
    if (noted_.insert(text).second && note_) note_(text);
}

} // namespace sveltra::cli
