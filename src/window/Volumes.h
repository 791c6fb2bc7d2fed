#pragma once
// The drive box's choices: the volumes' roots in the order the box lists
// them, and which of them holds a folder. Paths are the file layer's.

#include <string>
#include <string_view>
#include <vector>

namespace sveltra {

// The system's root ("/") first, the others in the file list's order of names.
void SortVolumeRoots(std::vector<std::string>& roots);

// The root in `roots` of the volume that holds `folder`: the deepest one
// whose path leads to it; "/" when none does.
std::string VolumeOf(const std::string& folder, const std::vector<std::string>& roots);

// What the box shows for a volume: its name, then two spaces and its label
// (or the network share it stands for) in brackets, where it has one.
std::string VolumeText(std::string_view name, std::string_view label);

} // namespace sveltra
