// Which encoding the viewer reads a page in: marks, the page's own
// declaration, UTF-8 as it stands, then the detector's Cyrillic answer.

#include "FakeCharsets.h"
#include "viewer/EncodingDecision.h"
#include "viewer/EncodingLabels.h"
#include "viewer/MetaCharset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sveltra {
namespace {

using namespace std::string_literals;

// Each case fixes what the detector would answer, so the expected encoding shows which rule
// decided. A mark beats a declaration, and a known declaration in the first 1024 bytes beats
// UTF-8. UTF-8 that is mostly good beats the detector. A Western guess, or no guess, gives way to
// WINDOWS-1251.
TEST(EncodingDecisionTest, MarksDeclarationsUtf8AndTheDetector)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string guess; // what the detector answers, if asked
        std::string encoding;
        // Bytes of the mark that the decision skips, 0 when no mark was found.
        std::size_t markSize;
    };
    const std::string utf8Hello = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // "Привет"
    // Used where the input must not pass as UTF-8, so the decision goes on to the detector.
    const std::string cp1251Hello = "\xCF\xF0\xE8\xE2\xE5\xF2";
    const std::vector<Case> cases = {
        {"UTF-8 mark", "\xEF\xBB\xBF" + utf8Hello, "", "UTF-8", 3},
        {"UTF-8 mark before a declaration", "\xEF\xBB\xBF<meta charset=koi8-r>", "", "UTF-8", 3},
        {"UTF-16 LE mark", "\xFF\xFE\x1F\x04!\0"s, "", "UTF-16LE", 2},
        {"UTF-16 BE mark", "\xFE\xFF\x04\x1F\0a"s, "", "UTF-16BE", 2},
        {"UTF-32 LE mark", "\xFF\xFE\0\0\x01\x04\0\0"s, "", "UTF-32LE", 4},
        {"meta charset", "<html><meta charset=\"KOI8-R\">" + cp1251Hello, "IBM866", "KOI8-R", 0},
        {"http-equiv content", "<meta http-equiv=Content-Type content='text/html; charset=cp1251'>" + utf8Hello,
         "", "WINDOWS-1251", 0},
        {"content without http-equiv declares nothing", "<meta content='text/html; charset=koi8-r'>" + cp1251Hello,
         "windows-1251", "WINDOWS-1251", 0},
        {"a declaration in a comment counts for nothing", "<!-- <meta charset=koi8-r> -->" + utf8Hello, "",
         "UTF-8", 0},
        {"a declaration nobody knows is passed over", "<meta charset=klingon>" + utf8Hello, "", "UTF-8", 0},
        {"a declaration past the first 1024 bytes", std::string(1024, ' ') + "<meta charset=koi8-r>", "", "UTF-8",
         0},
        {"plain ASCII", "<p>hello</p>", "", "UTF-8", 0},
        {"UTF-8 with a stray byte among many good", utf8Hello + utf8Hello + "\xFF", "", "UTF-8", 0},
        {"code page, the detector's Cyrillic answer", cp1251Hello, "koi8-r", "KOI8-R", 0},
        {"the detector's Mac alias", cp1251Hello, "x-mac-cyrillic", "MAC-CYRILLIC", 0},
        {"a Western guess falls back to Windows-1251", cp1251Hello, "WINDOWS-1252", "WINDOWS-1251", 0},
        {"no guess falls back to Windows-1251", cp1251Hello, "", "WINDOWS-1251", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake per case, so a guess or recorded slices never carry over into the next
        // case.
        test::FakeCharsets charsets;
        // Where a guess is set but another rule is expected to win, as in the meta charset case,
        // the case shows that the detector is outranked.
        charsets.guess = c.guess;
        const TextEncoding decided = DecideEncoding(c.bytes, charsets);
        EXPECT_EQ(decided.name, c.encoding);
        EXPECT_EQ(decided.markSize, c.markSize);
    }
}

TEST(EncodingDecisionTest, TheDetectorReadsSlicesSpreadOverALargeFile)
{
    // Plain ASCII at the head, the code page's text only further on.
    std::string bytes(1 << 20, 'a');
    // Every seventh byte of the second half is non-ASCII; a detector fed only the head would see
    // plain ASCII.
    for (std::size_t i = bytes.size() / 2; i < bytes.size(); i += 7)
        bytes[i] = '\xE0';
    test::FakeCharsets charsets;
    charsets.guess = "IBM866";
    EXPECT_EQ(DecideEncoding(bytes, charsets).name, "IBM866");
    // Sixteen slices of 16 KiB start every size/16 = 65536 bytes, so slices 8 to 15 land in the
    // non-ASCII half.
    ASSERT_EQ(charsets.slicesSeen.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(charsets.slicesSeen[i].size(), 16u * 1024);
        // Pointer equality shows the slices are views into the caller's buffer, not copies.
        EXPECT_EQ(charsets.slicesSeen[i].data(), bytes.data() + i * (bytes.size() / 16));
    }

    // A small file is read whole.
    const std::string small = "\xCF\xF0\xE8";
    // Guess reassigns slicesSeen, so the earlier 16 entries are replaced, not appended to.
    DecideEncoding(small, charsets);
    ASSERT_EQ(charsets.slicesSeen.size(), 1u);
    // Three bytes are less than one slice, so the whole input is passed as the only slice.
    EXPECT_EQ(charsets.slicesSeen[0], small);
}

// multiByte counts well-formed sequences of two to four bytes, and errors counts runs of bad
// bytes. In "a\xFF\xFE\xFDz\xC0" the run of three is one error and the lone last byte is another.
// A sequence cut off at the end is an error even after a good one.
TEST(EncodingDecisionTest, TallyOfUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t multiByte;
        std::size_t errors;
    };
    const std::vector<Case> cases = {
        {"ASCII", "plain text, longer than eight bytes", 0, 0},
        {"two, three and four bytes", "\xD0\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", 3, 0},
        {"a run of bad bytes is one error", "a\xFF\xFE\xFDz\xC0", 0, 2},
        {"overlong and surrogate forms are bad", "\xE0\x80\x80 \xED\xA0\x80", 0, 2},
        {"past U+10FFFF is bad", "\xF4\x90\x80\x80", 0, 1},
        {"cut off at the end", "\xD0\x9F\xE2\x82", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Tally tally = TallyUtf8(c.bytes);
        EXPECT_EQ(tally.multiByte, c.multiByte);
        EXPECT_EQ(tally.errors, c.errors);
    }
}

// Surrounding spaces and case are ignored, and UTF-16 labels map to UTF-8. An empty result means
// no encoding: for unknown labels, x-user-defined, a //TRANSLIT suffix and an empty label.
TEST(EncodingLabelsTest, LabelsAsBrowsersReadThem)
{
    const test::FakeCharsets charsets;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" CP1251 ", "WINDOWS-1251"},  {"koi8", "KOI8-R"},       {"koi8-ru", "KOI8-U"},
        {"866", "IBM866"},             {"utf-16", "UTF-8"},      {"UTF-16LE", "UTF-8"},
        {"latin1", "WINDOWS-1252"},    {"us-ascii", "WINDOWS-1252"}, {"ibm855", "IBM855"},
        {"Windows-1251", "WINDOWS-1251"}, {"x-user-defined", ""}, {"koi8-r//TRANSLIT", ""},
        {"klingon", ""},               {"", ""},
    };
    for (const auto& [label, encoding] : cases)
        EXPECT_EQ(EncodingForLabel(label, charsets), encoding) << "label \"" << label << '"';
}

// The declaration comes from a meta tag's charset attribute, or from content paired with
// http-equiv in either order. A tag that is cut off, sits inside an unclosed comment or is not
// exactly meta gives an empty string.
TEST(MetaCharsetTest, WhatAPageDeclares)
{
    const test::FakeCharsets charsets;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<META CHARSET=koi8-r>", "KOI8-R"},
        {"<meta/charset='ibm866'>", "IBM866"},
        {"<meta http-equiv=\"content-type\" content=\"text/html;charset=windows-1251\">", "WINDOWS-1251"},
        {"<meta content=\"text/html; charset = koi8-u\" http-equiv=\"Content-Type\">", "KOI8-U"},
        // The first of an attribute counts; a later one of the same name does not.
        {"<meta charset=koi8-r charset=ibm866>", "KOI8-R"},
        // Other tags' attribute values hide what looks like a declaration.
        {"<div title='<meta charset=koi8-r>'><meta charset=ibm866>", "IBM866"},
        {"<metadata charset=koi8-r>", ""},
        {"<meta charset=koi8-r", ""}, // cut off
        {"<!-- unclosed <meta charset=koi8-r>", ""},
    };
    for (const auto& [page, encoding] : cases)
        EXPECT_EQ(DeclaredEncoding(page, charsets), encoding) << page;
}

} // namespace
} // namespace sveltra
