// The full stop that the error box adds to a message (the command line adds none).

#include "files/PlatformErrors.h"

#include <gtest/gtest.h>

#include <string>

namespace sveltra {
namespace {

TEST(WithFullStop, AddedOnlyAfterBytesAboveTheFullStop)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Stream write error", "Stream write error."},
        {"Cannot open file /tmp/a.htm", "Cannot open file /tmp/a.htm."},
        {"ends in a full stop.", "ends in a full stop."},
        {"ends in a dash -", "ends in a dash -"},            // '-' is below '.'
        {"ends in a bang!", "ends in a bang!"},
        {"ends in a slash /", "ends in a slash /."},          // '/' is above '.'
        {"Cannot open file /tmp/\xD0\xBF", "Cannot open file /tmp/\xD0\xBF."},  // bytes compared unsigned
        {"\xFF", "\xFF."},
    };
    for (const auto& [message, shown] : cases) EXPECT_EQ(WithFullStop(message), shown) << message;
}

} // namespace
} // namespace sveltra
