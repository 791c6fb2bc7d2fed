// The css saving: what it takes out of style sheets and style attributes,
// every place where it must leave the bytes alone, the tokenizer where its
// cuts decide what is safe, and random sheets whose tokens must come out
// the same.

#include "optimizer/CssTightening.h"
#include "optimizer/CssTokenizer.h"
#include "optimizer/KeepSet.h"
#include "optimizer/KeptRegions.h"
#include "optimizer/Tightening.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sveltra {
namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(CssTightening, StyleSheetsLoseWhatCssDoesNotRead)
{
    const std::vector<Case> cases = {
        // What goes.
        {"a { color : red ; }", "a{color:red}"},
        {"\n/* head */\n.a , .b {\n  margin : 0 auto ;\n  /* c */\n}\n", ".a,.b{margin:0 auto}"},
        {"a{b:c}\n\n\nd{e:f}", "a{b:c}d{e:f}"},
        {"a{b:c /* x */ d}", "a{b:c d}"},               // a comment between spaces is one space
        {"a{b:c/**/;}", "a{b:c}"},
        {"@media screen{a{b:c;}}", "@media screen{a{b:c}}"},
        {"a{b:c;;}", "a{b:c;;}"},                        // the last ';' ends no declaration
        {"a{@apply x;}", "a{@apply x;}"},                // an at-rule's ';', not a declaration's
        {"a{b:f(c;d);}", "a{b:f(c;d)}"},                 // a ';' in parentheses ends nothing
        {"a{b:f(};c:d;}", "a{b:f(};c:d;}"},             // nor does a '}' in them end the block
        // Comments where the tokens would run together keep their place.
        {"a/**/b{}", "a/**/b{}"},
        {"a/* x */b{}", "a/**/b{}"},
        {"a{b:1/**/px}", "a{b:1/**/px}"},
        {"a{b:1/**/%}", "a{b:1/**/%}"},
        {"a{b:c/**/(d)}", "a{b:c/**/(d)}"},
        {"a{b:c/**/-d}", "a{b:c/**/-d}"},
        {"a{b:#/**/c}", "a{b:#/**/c}"},
        {"a{b:+/**/1}", "a{b:+/**/1}"},
        {"a{b:./**/5}", "a{b:./**/5}"},
        {"a{b:-/**/-}", "a{b:-/**/-}"},
        {"a{b:</**/!--}", "a{b:</**/!--}"},
        {"[a|/**/=b]{}", "[a|/**/=b]{}"},
        {"a{b:c/**/\"d\"}", "a{b:c\"d\"}"},             // an ident and a string do not join
        {"a{b:c/**/,d}", "a{b:c,d}"},
        // Whitespace that a selector or a value reads.
        {"a b{}", "a b{}"},
        {"a :hover{}", "a :hover{}"},
        {"a: hover{}", "a: hover{}"},                  // an invalid selector stays invalid
        {"a :hover ; b{}", "a :hover;b{}"},            // at the top level a ';' is part of a prelude
        {"a > b{}", "a > b{}"},
        {"@media screen and (min-width : 1px){}", "@media screen and (min-width : 1px){}"},
        {"@media (width > = 1px){}", "@media (width > = 1px){}"},
        {"a{b:calc(1px + 2px - 3px)}", "a{b:calc(1px + 2px - 3px)}"},
        {"a{b{c:d}}", "a{b{c:d}}"},
        {"a{b :hover{c:d}}", "a{b :hover{c:d}}"},      // a nested rule, not a declaration
        {"a{b:c !important}", "a{b:c !important}"},
        // Left as written.
        {"a{--x : a  b ;--y:{ c }}", "a{--x : a  b ;--y:{ c }}"},
        {"a{b:\"x /* y */ ; z\" }", "a{b:\"x /* y */ ; z\"}"},
        {"a{b:url( x.png ) }", "a{b:url( x.png )}"},
        {"a{b:url( \"x y\" ) }", "a{b:url( \"x y\" )}"},
        {".\\31 0px { b : c }", ".\\31 0px{b:c}"},      // the escape's space is its own
        {"\\@x\\ y { }", "\\@x\\ y{}"},
        {"/*! (c) us */\na{}", "/*! (c) us */\na{}"},
        {"<!--\na { b : c }\n-->", "<!--\na{b:c}\n-->"},
        {"a{b:\"x\nc:d}", "a{b:\"x\nc:d}"},            // a bad string: the whole sheet as it is
        {"a{b:url(x y) }", "a{b:url(x y) }"},          // a bad url
        {"a{b:c\\\n} /* x */", "a{b:c\\\n} /* x */"},  // a lone '\'
        {"a{b:c} /* open", "a{b:c} /* open"},
        {"a<//**/style{}", "a<//**/style{}"},          // would end the element
        {"\\e/* x */ b{}", "\\e/**/ b{}"},             // the escape would take the space
        {"\\e/* x */b{}", "\\e/**/b{}"},
        {"x{}", "x{}"},
        // The white-space rules read ".c .d" here, and would read ".c.d".
        {".c/**/.d{white-space:pre}", ".c/**/.d{white-space:pre}"},
        {".c/**/.d{color:red}", ".c.d{color:red}"},
    };
    for (const Case& c : cases) EXPECT_EQ(TightenStyleSheet(c.in), c.out) << c.in;
}

TEST(CssTightening, StyleAttributesAreDeclarationLists)
{
    const std::vector<Case> cases = {
        {" color : red ; ", "color:red"},
        {"color: red; margin: 0 auto;", "color:red;margin:0 auto"},
        {"color:red;}", "color:red;}"},  // a stray '}' would join the value
        {"--x: a ;", "--x: a "},
        {"a :b", "a:b"},
        {"white-space:/* x */pre", "white-space:/* x */pre"},  // the rule reader would newly see it
        {"white-space : pre ;", "white-space:pre"},
    };
    for (const Case& c : cases) EXPECT_EQ(TightenStyleDeclarations(c.in), c.out) << c.in;
}

TEST(CssTightening, OnlyStyleSheetsAndStyleAttributesOfHtmlElements)
{
    SavingKinds css;
    css.css = true;
    const std::vector<Case> cases = {
        {"<style> a { b : c } </style><p style=\" b : c ; \">x</p>", "<style>a{b:c}</style><p style=\"b:c\">x</p>"},
        {"<style type=\"text/css\">a { }</style>", "<style type=\"text/css\">a{}</style>"},
        {"<style type=TEXT/CSS>a { }</style>", "<style type=TEXT/CSS>a{}</style>"},
        {"<style type=\"text/less\">a { }</style>", "<style type=\"text/less\">a { }</style>"},
        {"<style>a { }", "<style>a { }"},  // no end tag
        {"<p style=\"font-family : &quot;A B&quot; \">", "<p style=\"font-family : &quot;A B&quot; \">"},
        {"<svg><style>a { }</style><g style=\"a : b\"/></svg><style>a { }</style>",
         "<svg><style>a { }</style><g style=\"a : b\"/></svg><style>a{}</style>"},
        {"<title>a { }</title><script>a { }</script>", "<title>a { }</title><script>a { }</script>"},
        {"<style>a<//**/style{}</style>", "<style>a<//**/style{}</style>"},
    };
    for (const KeepSet keep : {KeepSet(), KeepSet::All()})
        for (const Case& c : cases) EXPECT_EQ(Tighten(c.in, css, keep), c.out) << c.in;
    // With every saving the attribute may lose its quotes once it is tight.
    EXPECT_EQ(Tighten("<p style=\"color : red ;\">x</p>", SavingKinds::All(), KeepSet::All()),
              "<p style=color:red>x</p>");
}

// The regions kept for their whitespace are found by the rules the page's
// style sheets and style attributes set: the rewritten page keeps the same.
TEST(CssTightening, KeptRegionsAreTheSameAfterTheRewrite)
{
    const std::string page =
        "<style>\n/* code */ .x , pre.y {\n white-space : pre ;\n}\n.a .b { white-space:pre-wrap }\n"
        "@media screen { #e { white-space : break-spaces } }\n"
        "@import url(more.css) ;\n</style>\n"
        "<div class=\"x\">a  b</div><p class=\"y\">c  d</p><i class=\"b\">e  f</i><i class=\"d\">g  h</i>"
        "<i class=\"c d\">i  j</i><b id=\"e\">k  l</b><span style=\"white-space : pre ;\">m  n</span>"
        "<span style=\"white-space:/**/pre\">o  p</span><u>q  r</u>";
    SavingKinds css;
    css.css = true;
    const std::string tightened = Tighten(page, css, KeepSet::All());
    ASSERT_NE(tightened.find("<style>.x,pre.y{white-space:pre}.a .b{white-space:pre-wrap}"), std::string::npos);
    // Each region as its text from its start tag's end on: the start tags
    // and the style sheet are what the rewrite changes.
    const auto contents = [](const std::string& text) {
        std::vector<std::string> found;
        for (const KeptRegion& region : FindKeptRegions(text, KeepSet::All())) {
            const std::string_view kept = std::string_view(text).substr(region.begin, region.end - region.begin);
            if (kept.starts_with("<style")) continue;
            found.emplace_back(kept.substr(kept.find('>') + 1));
        }
        return found;
    };
    EXPECT_EQ(contents(tightened), contents(page));
    EXPECT_EQ(contents(page).size(), 4u);
}

TEST(CssTokenizer, CutsWhereTheStandardCuts)
{
    using K = CssTokenKind;
    struct TokenCase {
        const char* css;
        std::vector<K> kinds;
    };
    const std::vector<TokenCase> cases = {
        {"1 1.5 .5 +1 -1 1e3 1e+3 1e 1%", {K::Number, K::Whitespace, K::Number, K::Whitespace, K::Number,
                                            K::Whitespace, K::Number, K::Whitespace, K::Number, K::Whitespace,
                                            K::Number, K::Whitespace, K::Number, K::Whitespace, K::Dimension,
                                            K::Whitespace, K::Percentage}},
        {"1px -x --x -1x - -- -->", {K::Dimension, K::Whitespace, K::Ident, K::Whitespace, K::Ident, K::Whitespace,
                                     K::Dimension, K::Whitespace, K::Delim, K::Whitespace, K::Ident, K::Whitespace,
                                     K::Cdc}},
        {"1-x 1.e3 1e-x", {K::Dimension, K::Whitespace, K::Number, K::Delim, K::Ident, K::Whitespace, K::Dimension}},
        {"url(a b) url( a ) url( \"a\") URL(a) f( x(", {K::BadUrl, K::Whitespace, K::Url, K::Whitespace, K::Function,
                                                          K::Whitespace, K::String, K::CloseParen, K::Whitespace,
                                                          K::Url, K::Whitespace, K::Function, K::Whitespace,
                                                          K::Function}},
        {"\\31 0px \\\n \\a\r\nb \"a\\\nb\" 'a\n", {K::Ident, K::Whitespace, K::Delim, K::Whitespace, K::Ident,
                                                  K::Whitespace, K::String, K::Whitespace, K::BadString,
                                                  K::Whitespace}},
        {"#a #1 # @a @1 @-x <!-- <! /* x */ /* y", {K::Hash, K::Whitespace, K::Hash, K::Whitespace, K::Delim,
                                                     K::Whitespace, K::AtKeyword, K::Whitespace, K::Delim, K::Number,
                                                     K::Whitespace, K::AtKeyword, K::Whitespace, K::Cdo, K::Whitespace,
                                                     K::Delim, K::Delim, K::Whitespace, K::Comment, K::Whitespace,
                                                     K::UnclosedComment}},
        {"\xc3\xa9t\xc3\xa9 a\xe2\x80\x94" "b", {K::Ident, K::Whitespace, K::Ident}},
    };
    for (const TokenCase& c : cases) {
        const std::string_view css = c.css;
        const std::vector<CssToken> tokens = TokenizeCss(css);
        std::vector<K> kinds;
        std::size_t at = 0;
        for (const CssToken& token : tokens) {
            EXPECT_EQ(token.begin, at) << css;  // the tokens cover the text without gaps
            at = token.end;
            kinds.push_back(token.kind);
        }
        EXPECT_EQ(at, css.size()) << css;
        EXPECT_EQ(kinds, c.kinds) << css;
    }
    // The escape takes one whitespace after its hex digits: CR LF as one.
    EXPECT_EQ(TokenizeCss("\\31\r\nx").size(), 1u);
    EXPECT_EQ(TokenizeCss("\\31  x").size(), 3u);
}

// The tokens a parser reads: comments but "/*!" ones taken out, each with
// whether whitespace stood before it.
struct ReadToken {
    CssTokenKind kind;
    std::string text;
    bool spaceBefore;
};

std::vector<ReadToken> ReadTokens(std::string_view css)
{
    std::vector<ReadToken> read;
    bool space = false;
    for (const CssToken& token : TokenizeCss(css)) {
        const std::string_view text = css.substr(token.begin, token.end - token.begin);
        if (token.kind == CssTokenKind::Whitespace) {
            space = true;
        } else if (token.kind != CssTokenKind::Comment || text.starts_with("/*!")) {
            read.push_back(ReadToken{token.kind, std::string(text), space});
            space = false;
        }
    }
    read.push_back(ReadToken{CssTokenKind::Whitespace, "", space});  // the end, with what stood before it
    return read;
}

bool MayLoseSpaceBeside(const ReadToken& token)
{
    switch (token.kind) {
    case CssTokenKind::OpenCurly:
    case CssTokenKind::CloseCurly:
    case CssTokenKind::Semicolon:
    case CssTokenKind::Comma:
    case CssTokenKind::Colon:
        return true;
    default:
        return false;
    }
}

// The result holds the original's tokens, byte for byte, but a ';' before a
// '}' or the end; whitespace only where it stood, and gone only beside a
// separator or at the ends (or around a ':', which the tables hold to
// declarations). A text with a token the rewrite cannot see past is left.
void ExpectSameTokens(std::string_view original, std::string_view result)
{
    for (const CssToken& token : TokenizeCss(original)) {
        const bool bad = token.kind == CssTokenKind::BadString || token.kind == CssTokenKind::BadUrl ||
                         token.kind == CssTokenKind::UnclosedComment ||
                         (token.kind == CssTokenKind::Delim && original[token.begin] == '\\');
        if (bad) {
            ASSERT_EQ(result, original);
            return;
        }
    }
    const std::vector<ReadToken> before = ReadTokens(original), after = ReadTokens(result);
    std::size_t k = 0;
    bool carriedSpace = false;  // whitespace around a ';' that went
    for (std::size_t j = 0; j < before.size(); ++j) {
        const ReadToken& token = before[j];
        const bool spaceBefore = token.spaceBefore || carriedSpace;
        ASSERT_LT(k, after.size());
        if (token.kind == CssTokenKind::Semicolon && after[k].kind != CssTokenKind::Semicolon) {
            ASSERT_TRUE(before[j + 1].kind == CssTokenKind::CloseCurly || j + 2 == before.size());
            carriedSpace = spaceBefore;
            continue;
        }
        carriedSpace = false;
        ASSERT_EQ(after[k].kind, token.kind);
        ASSERT_EQ(after[k].text, token.text);
        if (after[k].spaceBefore) {
            ASSERT_TRUE(spaceBefore);  // never a new space
        }
        const bool edge = j == 0 || j + 1 == before.size();
        const bool cdoOrCdc = token.kind == CssTokenKind::Cdo || token.kind == CssTokenKind::Cdc ||
                              (k > 0 && (after[k - 1].kind == CssTokenKind::Cdo || after[k - 1].kind == CssTokenKind::Cdc));
        if (cdoOrCdc) {
            ASSERT_EQ(after[k].spaceBefore, spaceBefore);
        } else if (spaceBefore && !edge && k > 0 && !MayLoseSpaceBeside(token) && !MayLoseSpaceBeside(after[k - 1])) {
            ASSERT_TRUE(after[k].spaceBefore);
        }
        ++k;
    }
    ASSERT_EQ(k, after.size());
}

// Random sheets from pieces that meet the tokenizer's edges: pieces that
// join into other tokens when nothing parts them, comments, separators and
// the tokens the rewrite must leave.
std::string RandomSheet(std::mt19937& rng)
{
    static const std::vector<std::string> pieces = {
        "a", "b", "-", "--", "--x", "1", "1.5", ".", "e3", "e", "%", "px", "+", "#", "#a", "@", "@media", "!",
        "<", "=", "|", "~", "*", "/", ">", "(", ")", "[", "]", "{", "}", "{", "}", ":", ":", ";", ";", ",",
        "f(", "url", "url(x)", "url( y )", "\"s /* ; }\"", "'t'", "/* c */", "/**/", "/*! l */", " ", " ",
        "\n  ", "\t", "<!--", "-->", "\\31 ", "\\", "\\\n", "\"bad\n", "\xc3\xa9", "calc(1px + 2px)", "and (",
        "white-space:pre", "/*", "*/",
    };
    std::uniform_int_distribution<std::size_t> count(0, 30), pick(0, pieces.size() - 1);
    std::string sheet;
    for (std::size_t n = count(rng); n > 0; --n) sheet += pieces[pick(rng)];
    return sheet;
}

TEST(CssTightening, RandomSheetsKeepTheirTokensNeverGrowAndSettleInOnePass)
{
    std::mt19937 rng(26);
    for (int i = 0; i < 40000; ++i) {
        const std::string sheet = RandomSheet(rng);
        for (const bool attribute : {false, true}) {
            const std::string once = attribute ? TightenStyleDeclarations(sheet) : TightenStyleSheet(sheet);
            ASSERT_LE(once.size(), sheet.size()) << sheet;
            ASSERT_NO_FATAL_FAILURE(ExpectSameTokens(sheet, once)) << sheet << "\n->\n" << once;
            const std::string twice = attribute ? TightenStyleDeclarations(once) : TightenStyleSheet(once);
            ASSERT_EQ(twice, once) << sheet;
        }
    }
}

} // namespace
} // namespace sveltra
