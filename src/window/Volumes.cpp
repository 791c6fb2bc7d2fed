/*
 * Orders the drive box's roots, finds the volume that holds a folder, and builds each volume's
 * text.
 */
#include "window/Volumes.h"

#include "files/FolderListing.h"

#include <algorithm>

namespace sveltra {

namespace {

bool FolderIsUnder(const std::string& folder, const std::string& root)
{
    // A root ending in '/' already carries its separator, so "/mnt/" holds both "/mnt/x" and
    // "/mnt" itself.
    if (root.ends_with('/'))
        return folder.starts_with(root) || folder + '/' == root;
    // The added separator keeps root "/mnt" from taking "/mntx".
    return folder == root || folder.starts_with(root + '/');
}

} // namespace

void SortVolumeRoots(std::vector<std::string>& roots)
{
    std::sort(roots.begin(), roots.end(), [](const std::string& a, const std::string& b) {
        if ((a == "/") != (b == "/"))
            return a == "/";
        return CompareFileNames(a, b) < 0;
    });
}

std::string VolumeOf(const std::string& folder, const std::vector<std::string>& roots)
{
    // "/" is the answer when no listed root holds the folder; a listed "/" never replaces it,
    // being no longer.
    std::string best = "/";
    for (const std::string& root : roots) {
        // The longest matching root wins: for "/media/u/disk/x", "/media/u/disk" beats "/media".
        if (root.size() > best.size() && FolderIsUnder(folder, root))
            best = root;
    }
    return best;
}

std::string VolumeText(std::string_view name, std::string_view label)
{
    std::string text(name);
    if (!label.empty())
        text.append("  [").append(label).append("]");
    return text;
}

} // namespace sveltra
