#include "cli/OutputPlace.h"

#include "cli/ShownPath.h"
#include "files/SystemFiles.h"

namespace sveltra::cli {
namespace {

os::Result<os::FileInfo> Stat(const std::string& path) { return os::StatPath(path, os::Follow::Yes); }

// `path` without its last name: "a/b" gives "a", "b" gives ".", "/b" gives "/".
std::string ParentOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The nearest folder on `path` (itself or a parent by name) that exists.
std::string NearestExisting(std::string path)
{
    for (int step = 0; step < 4096 && !Stat(path); ++step) path = ParentOf(path);
    return path;
}

// True when the existing folder `path`, or one of the folders it lies in,
// is `folder`. Parents are taken as the system sees them ("/.."), not by
// the spelling of the path.
bool LiesIn(std::string path, const os::FileInfo& folder)
{
    os::Result<os::FileInfo> here = Stat(path);
    if (!here) return false;
    for (int depth = 0; depth < 1024; ++depth) {
        if (here->id == folder.id) return true;
        path += "/..";
        os::Result<os::FileInfo> parent = Stat(path);
        if (!parent || parent->id == here->id) return false; // the root
        here = std::move(parent);
    }
    return false;
}

} // namespace

std::optional<std::string> OutputPlaceProblem(const std::string& output, const std::vector<std::string>& inputs)
{
    const os::Result<os::FileInfo> out = Stat(output);
    const bool outExists = out.ok();
    if (outExists && !out->IsFolder()) return "output " + QuotedPath(output) + " is not a folder";
    const std::string outExisting = outExists ? output : NearestExisting(output);

    for (const std::string& input : inputs) {
        if (input == "-") continue;
        const os::Result<os::FileInfo> in = Stat(input);
        if (!in) continue;
        if (in->IsFolder()) {
            if (outExists && out->id == in->id)
                return "output folder " + QuotedPath(output) + " is the input folder " + QuotedPath(input);
            if (LiesIn(outExisting, *in))
                return "output folder " + QuotedPath(output) + " lies inside the input folder " + QuotedPath(input);
            if (outExists && LiesIn(input, *out))
                return "input folder " + QuotedPath(input) + " lies inside the output folder " + QuotedPath(output);
            continue;
        }
        if (!outExists) continue;
        // A file: the folder named in its path, and the one its links lead to.
        const os::Result<std::string> real = os::RealPath(input);
        if (LiesIn(ParentOf(input), *out) || (real && LiesIn(ParentOf(*real), *out)))
            return "input " + QuotedPath(input) + " lies inside the output folder " + QuotedPath(output);
    }
    return std::nullopt;
}

} // namespace sveltra::cli
