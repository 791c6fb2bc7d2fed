/*
 * Turns an absolute path into the folder list's rows, and reads a folder's sub-folder names
 * through the file seam. RowsOfFolder gives the root one open row at level 0 and each path
 * component after it one open row a level deeper. It then appends the caller's sub-folder names,
 * sorted, as closed rows one level below the last component.
 */
#include "window/FolderRows.h"

#include "files/FolderListing.h"
#include "files/SystemFiles.h"

#include <algorithm>

namespace sveltra {

namespace {

// The root of `folder`: "/", a drive's "C:/", or a network share's
// "//server/share/", whose server and share are no folders of their own.
std::string RootOf(const std::string& folder)
{
    if (folder.size() >= 3 && folder[1] == ':' && folder[2] == '/')
        return folder.substr(0, 3);
    if (folder.starts_with("//")) {
        const std::size_t server = folder.find('/', 2);
        const std::size_t share = server == std::string::npos ? server : folder.find('/', server + 1);
        // For "//srv/share/docs", server is 5 and share is 11, giving "//srv/share/"; with no
        // slash after the server or the share, the whole path plus "/" is the root.
        return (share == std::string::npos ? folder : folder.substr(0, share)) + '/';
    }
    return folder.starts_with('/') ? "/" : "";
}

} // namespace

FolderRows RowsOfFolder(const std::string& folder, std::vector<std::string> subFolders)
{
    FolderRows result;
    if (folder.empty())
        return result;
    std::string path = RootOf(folder);
    result.rows.push_back({path, path, 0, true});
    int level = 0;
    // Empty pieces from doubled or trailing slashes are skipped, so "C:/a//b/" gives the rows
    // "C:/", "a" and "b", with the paths "C:/a" and "C:/a/b".
    for (std::size_t at = path.size(); at < folder.size();) {
        std::size_t end = folder.find('/', at);
        if (end == std::string::npos)
            end = folder.size();
        if (end > at) {
            const std::string part = folder.substr(at, end - at);
            if (!path.ends_with('/'))
                path += '/';
            path += part;
            result.rows.push_back({part, path, ++level, true});
        }
        at = end + 1;
    }
    result.current = int(result.rows.size()) - 1;
    std::sort(subFolders.begin(), subFolders.end(),
              [](const std::string& a, const std::string& b) { return CompareFileNames(a, b) < 0; });
    for (std::string& name : subFolders)
        result.rows.push_back({name, FullPathInFolder(path, name), level + 1, false});
    return result;
}

std::vector<std::string> SubFolders(const std::string& folder)
{
    std::vector<std::string> names;
    os::Result<os::Handle> opened = os::OpenFolder(folder);
    if (!opened)
        return names;
    const os::Result<std::vector<os::FolderEntry>> entries = os::ListFolder(*opened);
    if (!entries)
        return names;
    for (const os::FolderEntry& entry : *entries) {
        if (entry.name.starts_with('.') || entry.hidden)
            continue;
        std::optional<os::FileKind> kind = entry.kind;
        // A link counts by what it leads to; so does an entry the folder
        // says nothing of.
        if (!kind || *kind == os::FileKind::Link) {
            const os::Result<os::FileInfo> info = os::StatIn(*opened, entry.name, os::Follow::Yes);
            // When the link's target cannot be read, the kind becomes empty and the entry is left
            // out.
            kind = info ? std::optional(info->kind) : std::nullopt;
        }
        if (kind == os::FileKind::Folder)
            names.push_back(entry.name);
    }
    return names;
}

} // namespace sveltra
