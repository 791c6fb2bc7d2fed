/*
 * Converts action flags to and from comma-separated names and from a five-bit mask, so that case
 * tables can name their flags, failure messages can print them, and loops can run through all 32
 * combinations.
 */
#include "FlagNames.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sveltra::test {

// Reads the names one comma-separated piece at a time. An empty string gives no pieces and so no
// flags. An unknown name is reported as a test failure, and the rest of the names are still read.
ActionFlags FlagsFromNames(std::string_view names)
{
    ActionFlags flags = ActionFlags::none();
    std::stringstream list{std::string(names)};
    for (std::string name; std::getline(list, name, ',');) {
        if (name == "Probels") flags.Probels = true;
        else if (name == "Probels2") flags.Probels2 = true;
        else if (name == "Comments") flags.Comments = true;
        else if (name == "Empty") flags.Empty = true;
        else if (name == "Return") flags.Return = true;
        else ADD_FAILURE() << "unknown flag " << name;
    }
    return flags;
}

// Names come in a fixed order, whatever order set them. For example, mask 5 prints as
// "Probels,Comments", and no flags prints as "none".
std::string FlagNames(ActionFlags flags)
{
    std::string names;
    auto add = [&](bool set, const char* name) {
        if (!set) return;
        if (!names.empty()) names += ',';
        names += name;
    };
    add(flags.Probels, "Probels");
    add(flags.Probels2, "Probels2");
    add(flags.Comments, "Comments");
    add(flags.Empty, "Empty");
    add(flags.Return, "Return");
    return names.empty() ? "none" : names;
}

ActionFlags FlagsFromMask(unsigned mask)
{
    // The brace list fills the fields in their declaration order, one bit each. For example, mask
    // 20 (bits 2 and 4) sets only Comments and Return.
    return {(mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0, (mask & 16) != 0};
}

} // namespace sveltra::test
