// What the viewer shows of a file's bytes and the size it reports.

#include "FakeCharsets.h"
#include "viewer/ViewerText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sveltra {
namespace {

using namespace std::string_literals;

TEST(ViewerTextTest, HeldSizeCountsEveryLoneBreakAsCrLf)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t heldSize;
    };
    const std::vector<Case> cases = {
        {"no break", "abc", 3},
        {"CR LF stays", "a\r\nb\r\n", 6},
        {"lone LF and lone CR widen", "a\nb\rc", 7},
        {"LF CR is two breaks", "a\n\rb", 6},
        {"CR CR LF is two breaks", "a\r\r\nb", 6},
        // In UTF-16 each added CR is a code unit of two bytes; the mark counts.
        {"UTF-16 LE", "\xFF\xFE" "a\0\n\0b\0\r\0\n\0"s, 14},
    };
    test::FakeCharsets charsets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeViewerText(c.bytes, charsets).heldSize, c.heldSize);
    }
}

TEST(ViewerTextTest, CharactersThatWouldHideOrSplitLinesAreShownAsText)
{
    test::FakeCharsets charsets;
    // NUL neither ends the text nor vanishes; the separators and the
    // non-characters a text area breaks at show as U+FFFD.
    const std::string bytes = "\xFF\xFE" "a\0\0\0\x28\x20\x29\x20\xD0\xFD\xD1\xFD\x2A\x20"s;
    EXPECT_EQ(DecodeViewerText(bytes, charsets).characters, u"a\u2400\uFFFD\uFFFD\uFFFD\uFFFD\u202A");
}

TEST(ViewerTextTest, AnEncodingTheConverterCannotDecodeFallsBackToWindows1251)
{
    test::FakeCharsets charsets;
    charsets.guess = "KOI8-R";
    charsets.known.erase("KOI8-R"); // the detector knows it, the converter not
    charsets.known.insert("WINDOWS-1251");
    const ViewerText text = DecodeViewerText("\xCF\xF0", charsets);
    EXPECT_EQ(text.characters, u"\u00CF\u00F0"); // the fake decodes byte by byte
    EXPECT_EQ(text.heldSize, 2u);
}

} // namespace
} // namespace sveltra
