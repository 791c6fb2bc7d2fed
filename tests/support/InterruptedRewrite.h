#pragma once
// A rewrite in place cut short, as a killed run leaves it, for the tests of
// what later runs make of it (the command line's and the window's).

#include <string>
#include <string_view>

namespace sveltra::test {

// Leaves the file at `path` as a rewrite in place killed part-way leaves it:
// its journal complete and named, the file marked, its first bytes
// overwritten by `partial`. Returns the journal's path; raises what the
// journal raises.
std::string InterruptRewrite(const std::string& path, std::string_view partial);

} // namespace sveltra::test
