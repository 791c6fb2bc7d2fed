#include "OutputPlace.h"

#include "ShownPath.h"

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

namespace sveltra::cli {
namespace {

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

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
    struct stat info {};
    for (int step = 0; step < 4096 && ::stat(path.c_str(), &info) != 0; ++step) path = ParentOf(path);
    return path;
}

// True when the existing folder `path`, or one of the folders it lies in,
// is `folder`. Parents are taken as the system sees them ("/.."), not by
// the spelling of the path.
bool LiesIn(std::string path, const struct stat& folder)
{
    struct stat here {};
    if (::stat(path.c_str(), &here) != 0) return false;
    for (int depth = 0; depth < 1024; ++depth) {
        if (SameFile(here, folder)) return true;
        path += "/..";
        struct stat parent {};
        if (::stat(path.c_str(), &parent) != 0 || SameFile(parent, here)) return false; // the root
        here = parent;
    }
    return false;
}

} // namespace

std::optional<std::string> OutputPlaceProblem(const std::string& output, const std::vector<std::string>& inputs)
{
    struct stat out {};
    const bool outExists = ::stat(output.c_str(), &out) == 0;
    if (outExists && !S_ISDIR(out.st_mode)) return "output " + QuotedPath(output) + " is not a folder";
    const std::string outExisting = outExists ? output : NearestExisting(output);

    for (const std::string& input : inputs) {
        struct stat in {};
        if (input == "-" || ::stat(input.c_str(), &in) != 0) continue;
        if (S_ISDIR(in.st_mode)) {
            if (outExists && SameFile(out, in))
                return "output folder " + QuotedPath(output) + " is the input folder " + QuotedPath(input);
            if (LiesIn(outExisting, in))
                return "output folder " + QuotedPath(output) + " lies inside the input folder " + QuotedPath(input);
            if (outExists && LiesIn(input, out))
                return "input folder " + QuotedPath(input) + " lies inside the output folder " + QuotedPath(output);
            continue;
        }
        if (!outExists) continue;
        // A file: the folder named in its path, and the one its links lead to.
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(input.c_str(), nullptr), &std::free);
        if (LiesIn(ParentOf(input), out) || (real && LiesIn(ParentOf(real.get()), out)))
            return "input " + QuotedPath(input) + " lies inside the output folder " + QuotedPath(output);
    }
    return std::nullopt;
}

} // namespace sveltra::cli
