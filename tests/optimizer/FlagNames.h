#pragma once
// The optimizer's action flags by name, for tables of cases.

#include "optimizer/ActionFlags.h"

#include <string>
#include <string_view>

namespace sveltra::test {

// Flags from names such as "Probels,Comments"; "" is no flag at all.
ActionFlags FlagsFromNames(std::string_view names);
std::string FlagNames(ActionFlags flags);
// The 32 combinations, bit 0 Probels ... bit 4 Return.
ActionFlags FlagsFromMask(unsigned mask);

} // namespace sveltra::test
