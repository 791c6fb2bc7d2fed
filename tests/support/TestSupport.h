#pragma once
// Helpers shared by the tests of the optimizer, the files and the command
// line: a fresh folder per test, whole-file bytes, the bracket notation for
// bytes, and exact error texts.

#include "InterruptedRewrite.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace sveltra::test {

// Expects `statement` to throw `type` whose what() is exactly `text`.
#define EXPECT_THROW_MSG(statement, type, text)                                    \
    do {                                                                           \
        try {                                                                      \
            statement;                                                             \
            ADD_FAILURE() << "no " #type " from " #statement;                      \
        } catch (const type& error) {                                              \
            EXPECT_EQ(std::string(error.what()), std::string(text));              \
        } catch (const std::exception& other) {                                    \
            ADD_FAILURE() << "unexpected exception from " #statement ": " << other.what(); \
        }                                                                          \
    } while (false)

// Bytes written with [SP], [TAB], [CR], [LF] and [0xNN]; every other
// character stands for its own byte.
std::string Bytes(std::string_view notation);
// The reverse, for readable failure messages.
std::string Notation(std::string_view bytes);

// A TempTree for each test of the fixture.
class TempDirTest : public ::testing::Test {
protected:
    std::string PathOf(std::string_view name) const { return folder_.path(name); }
    const std::string& Dir() const { return folder_.root(); }

private:
    TempTree folder_;
};

void WriteFileBytes(const std::string& path, std::string_view bytes);
std::string ReadFileBytes(const std::string& path);
// Replaces the content of the existing file at `path` (links followed, the
// link stays) with `bytes` through the program's own save (SaveFile); raises
// what the save raises.
void ReplaceFileContent(const std::string& path, std::string_view bytes);
// Names in a folder (dot files included), sorted.
std::vector<std::string> FolderEntries(const std::string& dir);

} // namespace sveltra::test
