/*
 * Tests Windows decoding. CodePageOf maps an upper-case encoding name to a code page number,
 * giving 0 for any name it does not know. DecodeCodePage writes characters into the caller's
 * buffer and returns their count, or npos on failure. WindowsCharsets hands these converters to
 * DecodeViewerText for the whole byte-order-mark, charset and fallback decision. The Cyrillic
 * detector is checked separately and is skipped when the system's detector answers nothing.
 */
#include "viewer/ViewerText.h"
#include "win32/CyrillicDetector.h"
#include "win32/WindowsCharsets.h"
#include "win32/WindowsCodePages.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using sveltra::win32::CodePageOf;
using sveltra::win32::DecodeCodePage;
using sveltra::win32::DetectCyrillicCodePage;

// The buffer gets eight characters more than there are bytes, which is enough for these cases. A
// failure becomes "<failed>", so it shows in the comparison instead of as an empty string.
std::u16string Decoded(std::string_view encoding, std::string_view bytes)
{
    std::u16string out(bytes.size() + 8, u'\0');
    // The result is trimmed to the count actually written.
    const std::size_t written = DecodeCodePage(CodePageOf(encoding), bytes, out.data(), out.size());
    if (written == std::string_view::npos)
        return u"<failed>";
    out.resize(written);
    return out;
}

struct DecodeCase {
    const char* encoding;
    std::string_view bytes;
    std::u16string_view text;
};

// Each encoding name is resolved to a code page, and its bytes must decode to exactly the text
// given.
TEST(WindowsCodePages, DecodeEachCyrillicPageThroughTheSystem)
{
    const DecodeCase cases[] = {
        {"WINDOWS-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
        {"KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", u"Привет"},
        {"KOI8-U", "\xA6\xA4", u"іє"},
        {"IBM866", "\x8F\xE0\xA8\xA2\xA5\xE2", u"Привет"},
        {"ISO-8859-5", "\xBF\xE0\xD8\xD2\xD5\xE2", u"Привет"},
        {"MAC-CYRILLIC", "\x8F\xF0\xE8\xE2\xE5\xF2", u"Привет"},
        {"UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8", u"При"},
        // An ill-formed sequence shows as a replacement and the rest still comes.
        {"UTF-8", "a\xC3(b", u"a\uFFFD(b"},
        {"WINDOWS-1252", "caf\xE9", u"café"},
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(Decoded(c.encoding, c.bytes), c.text) << c.encoding;
}

TEST(WindowsCodePages, UnknownEncodingOrTooLittleRoomIsRefused)
{
    EXPECT_EQ(CodePageOf("X-NO-SUCH"), 0u);
    EXPECT_EQ(CodePageOf("windows-1251"), 0u) << "names come in the decision's upper case";
    char16_t out[2];
    // Three bytes of a single-byte page need three characters. With room for only two, the call
    // returns npos rather than a cut-off text.
    EXPECT_EQ(DecodeCodePage(1251, "\xCF\xF0\xE8", out, 2), std::string_view::npos);
}

// The whole decision as a browser reads a page, through the system's own
// converters: a mark first, then the page's charset, then UTF-8, then the
// Cyrillic code pages (Windows-1251 when the detector names none).
TEST(WindowsCharsets, PagesReadAsABrowserReadsThem)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string_view text;
    };
    // The s suffix makes std::string literals that keep their embedded zero bytes. Built from a
    // plain char pointer, they would end at the first zero.
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF\xD0\x9F\xD1\x80", u"Пр"},
        {"UTF-16 BE mark", "\xFE\xFF\x04\x1F\x04\x40"s, u"Пр"},
        {"UTF-16 LE mark, a lone surrogate", "\xFF\xFE\x1F\x04\x00\xD8\x40\x04"s, u"П\uFFFDр"},
        {"UTF-32 LE mark", "\xFF\xFE\0\0\x1F\x04\0\0\x40\x04\0\0"s, u"Пр"},
        {"UTF-32 BE mark, astral", "\0\0\xFE\xFF\0\x01\xF6\x00"s, u"\U0001F600"},
        {"the page's charset", "<meta charset=koi8-r>\xF0\xD2", u"<meta charset=koi8-r>Пр"},
        {"UTF-8 without a mark", "<p>\xD0\x9F\xD1\x80</p>", u"<p>Пр</p>"},
        {"a single-byte page", "<p>\xCF\xF0\xE8\xE2\xE5\xF2</p>", u"<p>Привет</p>"},
    };
    // DecodeViewerText makes the decision, and the charsets object supplies the converters. Only
    // the decoded characters are compared.
    const sveltra::win32::WindowsCharsets charsets;
    for (const Case& c : cases)
        EXPECT_EQ(sveltra::DecodeViewerText(c.bytes, charsets).characters, c.text) << c.name;
    // An unknown name is both unknown to Knows and refused by Decode, which returns an empty
    // optional.
    EXPECT_FALSE(charsets.Knows("X-NO-SUCH"));
    EXPECT_FALSE(charsets.Decode("X-NO-SUCH", "a").has_value());
}

// Two hundred repetitions of the same sentence give the detector plenty of text to judge.
TEST(CyrillicDetector, NamesACyrillicPageOrNothing)
{
    std::string koi8;
    for (int i = 0; i < 200; ++i)
        koi8 += "\xF0\xD2\xC9\xD7\xC5\xD4, \xCB\xC1\xCB \xC4\xC5\xCC\xC1? \xFE\xD4\xCF \xCE\xCF\xD7\xCF\xC7\xCF. ";
    const std::string found = DetectCyrillicCodePage(koi8);
    if (found.empty())
        GTEST_SKIP() << "the system's detector gave no answer (wine's MLang detects nothing)";
    EXPECT_EQ(found, "KOI8-R");
    // Empty input names no code page.
    EXPECT_EQ(DetectCyrillicCodePage(""), "");
}

} // namespace
