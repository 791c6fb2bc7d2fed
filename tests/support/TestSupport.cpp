/*
 * Converts between raw bytes and a bracket notation for tests, and wraps whole-file writing,
 * reading, replacing through the program's own save, and folder listing. Bytes and Notation are
 * inverse string transforms. Writing and reading report a bad stream as a test failure instead of
 * throwing.
 */
#include "TestSupport.h"

#include "files/PinnedFile.h"
#include "files/Replacement.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sveltra::test {

std::string Bytes(std::string_view notation)
{
    static const std::pair<std::string_view, char> kNamed[] = {
        {"[SP]", ' '}, {"[TAB]", '\t'}, {"[CR]", '\r'}, {"[LF]", '\n'}};
    std::string bytes;
    for (std::size_t i = 0; i < notation.size();) {
        bool named = false;
        for (const auto& [name, byte] : kNamed) {
            if (notation.substr(i, name.size()) == name) {
                bytes += byte;
                i += name.size();
                named = true;
                break;
            }
        }
        if (named) continue;
        // Only "[0x" with ']' three characters later is an escape; any other '[' falls through and
        // is copied as itself.
        if (notation.substr(i, 3) == "[0x" && i + 6 <= notation.size() && notation[i + 5] == ']') {
            bytes += static_cast<char>(std::stoi(std::string(notation.substr(i + 3, 2)), nullptr, 16));
            i += 6;
            continue;
        }
        bytes += notation[i++];
    }
    return bytes;
}

std::string Notation(std::string_view bytes)
{
    std::string out;
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (c == ' ') out += "[SP]";
        else if (c == '\t') out += "[TAB]";
        else if (c == '\r') out += "[CR]";
        else if (c == '\n') out += "[LF]";
        else if (u < 0x20 || u >= 0x7f || c == '[') {
            char hex[8];
            // Eight bytes hold "[0xNN]" and its terminator; the unsigned value keeps %02X at two
            // digits.
            std::snprintf(hex, sizeof hex, "[0x%02X]", u);
            out += hex;
        } else out += c;
    }
    return out;
}

void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(FsPath(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // An ASSERT in a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

void ReplaceFileContent(const std::string& path, std::string_view bytes)
{
    PinnedFile file = PinnedFile::OpenNamed(path);
    SaveFile(file, bytes);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(FsPath(path), std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FsPath(dir)))
        names.push_back(Utf8Of(entry.path().filename()));
    // directory_iterator has no set order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace sveltra::test
