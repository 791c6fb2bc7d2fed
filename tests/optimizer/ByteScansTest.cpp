// The block scans of the optimizer and the tokenizer's tag ends, with each
// byte that matters at every place in and across the sixteen-byte blocks, as
// the byte-at-a-time rules find them.

#include "optimizer/ByteBlocks.h"
#include "optimizer/HtmlTokenizer.h"
#include "optimizer/KeepingRules.h"
#include "optimizer/KeptRegions.h"
#include "optimizer/LineEnds.h"
#include "FlagNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace sveltra::test {
namespace {

TEST(ByteScans, FindFirstOfFindsTheFirstHitAtEveryPlace)
{
    // Hits of each wanted byte, and near misses (the byte with its top bit
    // set), at every place of texts up to three blocks long.
    for (std::size_t size = 0; size <= 48; ++size) {
        for (std::size_t hit = 0; hit <= size; ++hit) {
            for (const char wanted : {'>', '"', '\'', '\r', '\n'}) {
                std::string text(size, 'x');
                for (std::size_t i = 0; i < size; ++i)
                    if (i % 5 == 2) text[i] = static_cast<char>(wanted | 0x80);
                if (hit < size) text[hit] = wanted;
                if (hit + 1 < size) text[hit + 1] = '>';  // a later hit never wins
                const char* begin = text.data();
                const char* end = begin + size;
                const bool tagByte = wanted == '>' || wanted == '"' || wanted == '\'';
                const bool lineEnd = wanted == '\r' || wanted == '\n';
                const auto at = [&](const char* p) { return static_cast<std::size_t>(p - begin); };
                if (tagByte) {
                    EXPECT_EQ(at(FindFirstOf(begin, end, '>', '"', '\'')), hit) << size << " " << wanted;
                }
                EXPECT_EQ(at(FindLineEnd(begin, end)), lineEnd ? hit : size) << size << " " << int(wanted);
                // A search that starts past the hit or stops before it does not see it.
                if (hit < size) {
                    EXPECT_EQ(at(FindFirstOf(begin, begin + hit, wanted, wanted, wanted)), hit);
                    const std::size_t after = at(FindFirstOf(begin + hit + 1, end, wanted, wanted, wanted));
                    EXPECT_TRUE(after == size || (after > hit && text[after] == wanted));
                }
            }
        }
    }
}

struct TagEndCase {
    const char* name;
    const char* tag;  // a tag, then text that holds no '<'
    std::size_t end;  // one past the tag's '>', or the text's size
};

const TagEndCase kTagEnds[] = {
    {"Plain", "<a>x", 3},
    {"QuotedGreaterThan", "<a href=\"x>y\">z", 14},
    {"SingleQuotes", "<a title='a\">b'>z", 16},
    {"SpacesAroundEquals", "<a b = \"x>y\" c>z", 15},
    {"QuoteInUnquotedValue", "<a b=c\"d>e\">z", 9},
    {"QuoteInName", "<a b\"c>d\">z", 7},
    {"EqualsStartsAName", "<a =\"x>y\">z", 7},
    {"SlashThenEquals", "<a b/=\"x>\">z", 9},
    {"ValuesBackToBack", "<a b=\"x\"c='>'>z", 14},
    {"FormFeedSeparates", "<a\fb=\"x>\">z", 10},
    {"VerticalTabIsNoSpace", "<a b\v=\"x>\">z", 11},
    {"UnclosedValue", "<a b=\"x>y", 9},
    {"NoGreaterThan", "<a b=c", 6},
    {"EndTag", "</a b=\"x>\">z", 11},
    {"LongAttributes", "<div class=\"one two three four five six\" data-x='>' id=main>z", 60},
};

class TagEnds : public ::testing::TestWithParam<TagEndCase> {};

TEST_P(TagEnds, EndWhereTheAttributeStatesSay)
{
    // Text before the tag moves it through every place of a block; text
    // after it, none or more than a block, leaves it short or long reads.
    const std::string_view tag = GetParam().tag;
    const bool unclosed = GetParam().end == tag.size();
    for (std::size_t pad = 0; pad <= 33; ++pad) {
        for (const std::size_t tail : {0, 20}) {
            const std::string text = std::string(pad, 'x') + std::string(tag) + std::string(tail, 'y');
            HtmlTokenizer tokens(text);
            const HtmlToken token = tokens.Next();
            ASSERT_NE(token.kind, HtmlToken::Kind::End) << pad;
            EXPECT_EQ(token.begin, pad);
            EXPECT_EQ(token.end, unclosed ? text.size() : pad + GetParam().end) << "after " << pad << " bytes";
            EXPECT_EQ(tokens.Next().kind, HtmlToken::Kind::End);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tags, TagEnds, ::testing::ValuesIn(kTagEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ByteScans, TagNamesEndAtASpaceSlashOrGreaterThanOnly)
{
    // Names of every length up to three blocks, control bytes that are no
    // spaces ('\v', '\x01') inside them, ended by each byte that ends one.
    for (std::size_t length = 1; length <= 40; ++length) {
        std::string name(length, 'n');
        for (std::size_t i = 3; i < length; i += 7) name[i] = i % 2 == 0 ? '\v' : '\x01';
        for (const char stop : {' ', '\t', '\n', '\r', '\f', '/', '>'}) {
            for (const std::size_t tail : {0, 16}) {
                const std::string text = "<" + name + stop + ">" + std::string(tail, 'y');
                HtmlTokenizer tokens(text);
                EXPECT_EQ(tokens.Next().nameText, name) << length << " " << int(stop);
            }
        }
    }
}

TEST(ByteScans, StyleAttributeSeenAtEveryPlaceOfATag)
{
    // The word found in any letter case wherever it stands in a tag; near
    // misses (a letter off by more than its case) are no style attribute.
    for (std::size_t pad = 0; pad <= 40; ++pad) {
        for (const char* word : {"style", "STYLE", "sTyLe"}) {
            const std::string tag = "<b" + std::string(pad, 'x').insert(0, pad > 0 ? " " : "") + " " + word +
                                    "=\"white-space:pre\">";
            const std::string page = tag + "a</b>";
            EXPECT_EQ(FindKeptRegions(page, KeepSet().With(KeptKind::Pre)).size(), 1u) << page;
        }
        for (const char* word : {"stylf", "s\x14yle", "styl", "xstyle"}) {
            const std::string page =
                "<b" + std::string(pad, 'x').insert(0, pad > 0 ? " " : "") + " " + word + "=\"white-space:pre\">a</b>";
            EXPECT_TRUE(FindKeptRegions(page, KeepSet().With(KeptKind::Pre)).empty()) << page;
        }
    }
}

TEST(ByteScans, RawTextElementsOfEveryNameLength)
{
    // Each raw-text name in another letter case, and names one byte off.
    for (const char* name : {"xmp", "Style", "TITLE", "iframe", "Script", "noembed", "noFrames", "noscript",
                             "textarea"}) {
        const std::string text = std::string("<") + name + "><b></" + name + ">";
        HtmlTokenizer tokens(text);
        const HtmlToken token = tokens.Next();
        EXPECT_EQ(token.kind, HtmlToken::Kind::RawElement) << name;
        EXPECT_EQ(token.end, text.size()) << name;
    }
    for (const char* name : {"xm", "styles", "titl", "iframes", "scrip", "noembeds", "noframe", "noscripts",
                             "textare"}) {
        const std::string text = std::string("<") + name + "><b>";  // the walk only views its text
        HtmlTokenizer tokens(text);
        EXPECT_EQ(tokens.Next().kind, HtmlToken::Kind::StartTag) << name;
    }
    HtmlTokenizer plaintext("<PlainText><b></plaintext><i>");
    EXPECT_EQ(plaintext.Next().kind, HtmlToken::Kind::RawElement);
}

TEST(ByteScans, RegionLineEndsWrittenAsLfGiveWhatFittingTheLineEndsGives)
{
    // Regions with every kind of line end, at page ends and left open, among
    // blank lines and comments: written with the file's LF line ends at once,
    // the result is what the CR LF result becomes once its line ends are fitted.
    const char* const parts[] = {"<pre>a\r\nb\n\rc\r</pre>", "<script>\nx()\n</script>", "<pre>\n", "\r\n", "\n",
                                 "\r", " ", "\t", "x y", "<b>", "</b>", "<div>", "<!--c-->", "<!--\n-->", "<!--",
                                 "-->", "<!--[if IE]>\n<![endif]-->", "<textarea>\r\r</textarea>"};
    std::mt19937 random(20);
    for (int round = 0; round < 400; ++round) {
        std::string page;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) page += parts[random() % std::size(parts)];
        if (round % 3 != 0) {  // one kind of line end all through: CR LF or a lone CR
            std::string one;
            for (std::size_t i = 0; i < page.size(); ++i) {
                if (page[i] != '\r' && page[i] != '\n') {
                    one += page[i];
                    continue;
                }
                if (page[i] == '\r' && i + 1 < page.size() && page[i + 1] == '\n') ++i;
                one += round % 3 == 1 ? "\r\n" : "\r";
            }
            page = one;
        }
        for (unsigned mask = 0; mask < 32; ++mask) {
            const ActionFlags flags = FlagsFromMask(mask);
            for (const KeepSet keep : {KeepSet::All(), KeepSet().With(KeptKind::Pre)}) {
                for (const LineEnds ends : {LineEnds::Auto, LineEnds::Lf}) {
                    std::string expected = OptimizeBytesKeeping(page, flags, keep);
                    FitLineEnds(expected, LineEndFactsOf(page, ends), flags.Return);
                    ASSERT_EQ(Notation(OptimizeTextKeeping(page, flags, keep, ends)), Notation(expected))
                        << FlagNames(flags) << "\n  page: " << Notation(page);
                }
            }
        }
    }
}

} // namespace
} // namespace sveltra::test
