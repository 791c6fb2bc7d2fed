// The savings past the actions: each kind on small cases, including the
// places where it must leave the bytes alone, and random pages that never
// grow and that a second run leaves as they are.

#include "optimizer/CharacterReferences.h"
#include "optimizer/KeepSet.h"
#include "optimizer/SettledOptimizer.h"
#include "optimizer/TagTightening.h"
#include "optimizer/Tightening.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace sveltra {
namespace {

// One table row: the page handed to Tighten and the exact bytes it must come back as, compared as
// strings.
struct Case {
    const char* in;
    const char* out;
};

// Sets the single flag named by the pointer to member to true on a default-built SavingKinds, so a
// test can run one saving kind on its own, e.g. Only(&SavingKinds::quotes).
SavingKinds Only(bool SavingKinds::*kind)
{
    SavingKinds kinds;
    kinds.*kind = true;
    return kinds;
}

// Every case runs with the same kinds and keep set, which defaults to KeepSet(). EXPECT_EQ goes on
// after a mismatch, so one run reports every failing row, and each failure prints its input.
void ExpectCases(SavingKinds kinds, const std::vector<Case>& cases, KeepSet keep = KeepSet())
{
    for (const Case& c : cases) EXPECT_EQ(Tighten(c.in, kinds, keep), c.out) << c.in;
}

// Going by the rows, quotes are dropped only from a non-empty value with no whitespace, newline or
// any of = ' ` < >. A value that runs straight into the next attribute, or into a trailing '/',
// gets a space so the two stay apart.
TEST(Tighten, QuotesGoWhereTheUnquotedSyntaxTakesTheValue)
{
    // The "<br />" row shows that this kind also drops the space before a self-closing slash. End
    // tags are passed over.
    ExpectCases(Only(&SavingKinds::quotes), {
        {R"(<a href="x.htm">)", "<a href=x.htm>"},
        {R"(<a href='x' title="y z">)", R"(<a href=x title="y z">)"},
        {R"(<a  href = "x"   >)", "<a href=x>"},
        {R"(<a href="x"title="y">)", "<a href=x title=y>"},     // a space now parts them
        {R"(<img src="a.png"/>)", "<img src=a.png />"},           // else the '/' joins the value
        {R"(<a b="c"/d="e">)", "<a b=c /d=e>"},
        {R"(<a x="a=b" y="a'b" z="a`b" w="a<b" v="a>b" u="">)", R"(<a x="a=b" y="a'b" z="a`b" w="a<b" v="a>b" u="">)"},
        {R"(<a x="1
2">)", "<a x=\"1\n2\">"},
        {R"(<a href="x)", R"(<a href="x)"},                      // no end: as it is
        {R"(<br />)", "<br/>"},
        {R"(</a  >)", "</a  >"},                                  // end tags are not start tags
    });
}

// Classes and booleans never share a kind here, so each table shows what one saving does on its
// own.
TEST(Tighten, ClassWhitespaceAndBooleansAndTypes)
{
    // Class whitespace is collapsed and trimmed only on HTML elements, with the attribute name
    // matched in any case. Other attributes and SVG content keep their spaces.
    ExpectCases(Only(&SavingKinds::classes), {
        {"<p class=\"  a \t b\n c  \">", "<p class=\"a b c\">"},
        {"<p CLASS=\" a \">", "<p CLASS=\"a\">"},
        {"<p title=\" a  b \">", "<p title=\" a  b \">"},
        {"<svg class=\" a  b \">", "<svg class=\" a  b \">"},  // not HTML: left to its own rules
        {"<svg><g class=\" a \"></g></svg>", "<svg><g class=\" a \"></g></svg>"},
    });
    // An empty value, or one equal to the attribute name in any case, becomes the bare name.
    // value="value" and hidden="until-found" stay. The last row shows a space added when an
    // emptied value runs into the next name.
    ExpectCases(Only(&SavingKinds::booleans), {
        {R"(<input checked="checked" disabled="" value="">)", "<input checked disabled value>"},
        {R"(<option SELECTED='Selected'>)", "<option SELECTED>"},
        {R"(<input value="value" hidden="until-found">)", R"(<input value="value" hidden="until-found">)"},
        {R"(<a x=""y="1">)", R"(<a x y="1">)"},
    });
    // The script type is dropped for these JavaScript names in any case and with surrounding
    // spaces. The style type is dropped only for an exact text/css in any case. Module, template,
    // a script with a language attribute, and link types stay.
    ExpectCases(Only(&SavingKinds::types), {
        {R"(<script type="text/javascript" src=a.js></script>)", "<script src=a.js></script>"},
        {R"(<script TYPE=" Application/X-JavaScript "></script>)", "<script></script>"},
        {R"(<style type="Text/CSS">p{}</style>)", "<style>p{}</style>"},
        {R"(<style type=" text/css ">p{}</style>)", R"(<style type=" text/css ">p{}</style>)"},
        {R"(<script type="module"></script>)", R"(<script type="module"></script>)"},
        {R"(<script type="text/template"></script>)", R"(<script type="text/template"></script>)"},
        {R"(<script language="vbscript" type="text/javascript"></script>)",
         R"(<script language="vbscript" type="text/javascript"></script>)"},
        {R"(<link type="text/css">)", R"(<link type="text/css">)"},
    });
}

// A reference is decoded only where the bytes read back as the same text in the same place: in
// text, in attribute values and in URLs.
TEST(Tighten, ReferencesReadBackTheSameInTheirPlace)
{
    const char* utf8 = "<meta charset=utf-8>";
    // None of these pages declares UTF-8, so a character that is not ASCII stays a reference,
    // written in the shortest form.
    std::vector<Case> cases = {
        {"a &amp; b", "a & b"},
        {"&amp;copy;", "&amp;copy;"},         // would become a reference
        {"&amp;#1;", "&amp;#1;"},
        {"&amp;&amp;x", "&&x"},
        {"&amp;&#97;mp;", "&&#97;mp;"},
        {"&amp;", "&"},                       // a tag or the end follows
        {"&amp;self &amp;mut &amp;x=1", "&self &mut &x=1"},  // no name of the table starts there
        {"&amp;copyright &amp;notin; &amp;not &amp;amp", "&amp;copyright &amp;notin; &amp;not &amp;amp"},
        {"a &lt; b", "a < b"},
        {"&lt;a", "&lt;a"},                   // would start a tag
        {"&lt;!x", "&lt;!x"},
        {"&lt;/x", "&lt;/x"},
        {"&lt;&#97;", "&lt;a"},
        {"&lt;", "<"},
        {"&#60;&#33;-- x", "&lt;!-- x"},
        {"&#60;a &#x3E;", "&lt;a >"},
        {"&gt; &quot; &#39; &#x41;", "> \" ' A"},
        {"&#32;&#10;&#9;&nbsp;", "&#32;&#10;&#9;&nbsp;"},  // whitespace stays visible; no UTF-8 declared
        {"&#8217; &#x2019; &#x41F;", "&#8217; &#8217; &#x41F;"},  // numeric and shortest without UTF-8
        {"&#0008217;", "&#8217;"},
        {"&#150;", "&#150;"},                              // mapped to another character
        {"&unknown; &amp", "&unknown; &amp"},
        {"&&#97;mp;", "&&#97;mp;"},
        {"<!x &amp; y>", "<!x &amp; y>"},                  // a bogus comment is no text
        {"<!-- &amp; -->", "<!-- &amp; -->"},
        {"<title>&amp; x</title>", "<title>&amp; x</title>"},
        {"<a title=\"&quot;&amp; &#39;&lt;a\">", "<a title=\"&#34;& &#39;<a\">"},
        {"<a title=\"&amp;copy=1&amp;copy2 &amp;copy;&amp;copy \">", "<a title=\"&copy=1&copy2 &amp;copy;&amp;copy \">"},
        {"<a href=\"?a=1&amp;b=2&amp;copy=3\">", "<a href=\"?a=1&b=2&copy=3\">"},  // '=' keeps them bare
        {"<a href=\"?a&amp;b&amp;copy;&amp;=\">", "<a href=\"?a&b&amp;copy;&=\">"},
        {"a&amp;not=2", "a&amp;not=2"},  // in text "&not" is read before '=' too
        {"<svg><text>&amp; </text></svg>", "<svg><text>&amp; </text></svg>"},
    };
    ExpectCases(Only(&SavingKinds::references), cases);
    // Even with UTF-8 declared, the surrogate, the noncharacter U+FFFF and the space reference
    // stay as written. The others become their raw UTF-8 bytes.
    const std::string declared = std::string(utf8) + "&nbsp;&copy;&#8217;&#x1F600;&#xD800;&#xFFFF;&#32;";
    EXPECT_EQ(Tighten(declared, Only(&SavingKinds::references), KeepSet()),
              std::string(utf8) + "\u00A0\u00A9\u2019\U0001F600&#xD800;&#xFFFF;&#32;");
    // A leading UTF-8 byte order mark counts as a declaration.
    EXPECT_TRUE(DeclaresUtf8("\xEF\xBB\xBFx"));
    // The http-equiv form counts too, with its name and value matched in any case.
    EXPECT_TRUE(DeclaresUtf8("<META http-equiv=Content-Type content=\"text/html; charset=UTF-8\">"));
    EXPECT_FALSE(DeclaresUtf8("<meta charset=windows-1251>"));
    // The charset text must sit in a meta tag; in body text it does not count.
    EXPECT_FALSE(DeclaresUtf8("<p>charset=utf-8</p>"));
    // A meta tag that starts after 1100 bytes is not found, so only the start of the page is
    // searched, within fewer than 1100 bytes.
    EXPECT_FALSE(DeclaresUtf8(std::string(1100, ' ') + "<meta charset=utf-8>"));
}

// An end tag goes only where the next token ends the element anyway and it is the current element.
// Text, whitespace or an element that does not close it keeps the tag.
TEST(Tighten, EndTagsGoOnlyWhereWhatFollowsClosesTheElement)
{
    // In the dl row the last </dt> stays before </dl>. In the html row, </head> goes before
    // <body>, and </body></html> go at the end.
    ExpectCases(Only(&SavingKinds::endTags), {
        {"<ul><li>a</li><li>b</li></ul>", "<ul><li>a<li>b</ul>"},
        {"<ul><li>a</li> <li>b</li>\n</ul>", "<ul><li>a</li> <li>b</li>\n</ul>"},  // text between
        {"<div><p>a</p><p>b</p></div>", "<div><p>a<p>b</div>"},
        {"<p>a</p><table>", "<p>a</p><table>"},             // quirks mode puts a table inside p
        {"<p>a</p><form>", "<p>a</p><form>"},
        {"<p>a</p><span>", "<p>a</p><span>"},
        {"<a><p>a</p></a>", "<a><p>a</p></a>"},              // a does not close p
        {"<span><p>a</p></span>", "<span><p>a</p></span>"},
        {"<div><p>a<b>b</p></div>", "<div><p>a<b>b</p></div>"},  // p is not the current element
        {"<div>a</p></div>", "<div>a</p></div>"},            // no p open: its end tag makes one
        {"<table><tr><td>a</td><td>b</td></tr><tr><th>c</th></tr></table>",
         "<table><tr><td>a<td>b<tr><th>c</table>"},
        {"<dl><dt>a</dt><dd>b</dd><dt>c</dt></dl>", "<dl><dt>a<dd>b<dt>c</dt></dl>"},
        {"<select><option>a</option><option>b</option></select>", "<select><option>a<option>b</select>"},
        {"<html><head><title>t</title></head><body><p>x</p></body></html>\n",
         "<html><head><title>t</title><body><p>x</p>\n"},
        {"<body></body></html><!-- c -->", "<body></html><!-- c -->"},
        {"<svg><p>a</p><p>b</p></svg>", "<svg><p>a</p><p>b</p></svg>"},
        {"<template><li>a</li><li>b</li></template>", "<template><li>a</li><li>b</li></template>"},
    });
}

// The head and body start tags go only when nothing written between them would change where
// content lands.
TEST(Tighten, HeadAndBodyStartTagsAndVoidSlashes)
{
    // Start tags with attributes, whitespace or comments next to them stay, and so does body
    // before script or frameset.
    ExpectCases(Only(&SavingKinds::startTags), {
        {"<html><head><meta charset=utf-8><title>t</title><body><p>x", "<html><meta charset=utf-8><title>t</title><p>x"},
        {"<head></head><body>x</body>", "</head>x</body>"},
        {"<head> <meta></head><body> x", "<head> <meta></head><body> x"},       // whitespace would land elsewhere
        {"<head><!-- c --><body><!-- d -->", "<head><!-- c --><body><!-- d -->"},
        {"<head lang=en><meta><body class=x><p>", "<head lang=en><meta><body class=x><p>"},
        {"<title>t</title><body><script></script>", "<title>t</title><body><script></script>"},  // it would go in the head
        {"<title>t</title><body><frameset>", "<title>t</title><body><frameset>"},
        {"<p>x</p><head><meta>", "<p>x</p><head><meta>"},
    });
    // A trailing slash goes from any HTML element, void or not. It stays on svg and math and
    // inside foreign content, where it closes the element, and "<hr/ >" is left alone.
    ExpectCases(Only(&SavingKinds::slashes), {
        {"<br/><br /><img src=\"a\" /><hr/ >", "<br><br><img src=\"a\"><hr/ >"},
        {"<p/><div /><td/>", "<p><div><td>"},           // not void: ignored all the same
        {"<svg/><math />", "<svg/><math/>"},           // these two heed it
        {"<svg><path d=\"M0\"/></svg>", "<svg><path d=\"M0\"/></svg>"},  // foreign: it closes the element
    });
    // With quotes and slashes together, the slash goes first, so the last value can go bare with
    // no space before the '>'.
    SavingKinds both = Only(&SavingKinds::slashes);
    both.quotes = true;
    ExpectCases(both, {{"<img src=\"a\"/>", "<img src=a>"}, {"<p title=\"a\"/>", "<p title=a>"}});
}

// Attributes are sorted by name in any case: ID follows href. A repeated name keeps its written
// order (id=b before id=a), and a '/' between attributes leaves the tag untouched.
TEST(Tighten, AttributesInNameOrderKeepTheFirstOfARepeatedName)
{
    ExpectCases(Only(&SavingKinds::order), {
        {"<a title=\"t\" href=x ID=a>", "<a href=x ID=a title=\"t\">"},
        {"<a id=b class=x id=a>", "<a class=x id=b id=a>"},
        {"<a b=\"1\"/a=2>", "<a b=\"1\"/a=2>"},  // a '/' between them: left as written
    });
}

// A tag already in the written form is passed over as it is: on random
// tags, and on what the rewrite makes of them (the form a second round
// meets), the result is the rewrite's, byte for byte.
TEST(Tighten, TagsAlreadyWrittenShortAreWhatTheRewriteGives)
{
    // Upper-case names and odd attribute names such as "=x" and "a'b" reach the edges of name
    // matching.
    const std::vector<std::string> names{"a", "A", "div", "p", "script", "style", "svg", "input", "td"};
    const std::vector<std::string> attributes{"class", "CLASS", "href", "id", "hidden", "checked", "type",
                                              "title", "data-x", "b", "=x", "a'b"};
    // Values with quotes, '=', whitespace, a reference, '<' or a boolean's own name test when
    // quotes may go.
    const std::vector<std::string> values{"",     "x",      "x y", "x  y", " x", "a&amp;b", "a\"b",     "a'b",
                                          "a=b", "hidden", "checked", "text/css", "CHECKED", "1/2", "<", "\tz"};
    // An empty gap or a '/' lets attributes run together. " " appears three times so plain spaces
    // come up most often.
    const std::vector<std::string> gaps{" ", " ", " ", "  ", "\t", "/", "", " / "};
    const std::vector<std::string> closings{">", ">", " >", "/>", " />"};
    // The fixed seed makes every run build the same 20000 tags, so a failure can be repeated.
    std::mt19937 random(26);
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int n = 0; n < 20000; ++n) {
        std::string tag = "<" + pick(names);
        // Each tag gets zero to three attributes.
        const unsigned count = random() % 4;
        for (unsigned k = 0; k < count; ++k) {
            tag += pick(gaps) + pick(attributes);
            // The four branches write a bare name, or a value that is unquoted, double-quoted or
            // single-quoted.
            switch (random() % 4) {
            case 0: break;
            case 1: tag += "=" + pick(values); break;
            case 2: tag += "=\"" + pick(values) + "\""; break;
            default: tag += "='" + pick(values) + "'";
            }
        }
        tag += pick(closings);
        // Each tag is checked under three of the four TagPlace pairs.
        for (const TagPlace place : {TagPlace{false, false}, TagPlace{false, true}, TagPlace{true, false}}) {
            std::string rewritten, written;
            // RewriteStartTag and AppendTightenedStartTag must give the same bytes. ASSERT_EQ
            // stops the test at the first mismatch and prints the tag.
            RewriteStartTag(rewritten, tag, SavingKinds::All(), place);
            AppendTightenedStartTag(written, tag, SavingKinds::All(), place);
            ASSERT_EQ(written, rewritten) << tag;
            std::string again, writtenAgain;
            // The rewritten tag is fed back through both paths, which is the form a second round
            // meets, and they must agree again.
            RewriteStartTag(again, rewritten, SavingKinds::All(), place);
            AppendTightenedStartTag(writtenAgain, rewritten, SavingKinds::All(), place);
            ASSERT_EQ(writtenAgain, again) << rewritten;
        }
    }
}

// Tag and attribute names are lowered, foreign ones included, and spaces are trimmed from end
// tags. An end tag with an attribute stays, and only the doctype keyword and its html name are
// lowered.
TEST(Tighten, NamesInLowerCaseAndEndTagsWithoutSpaces)
{
    ExpectCases(Only(&SavingKinds::names), {
        {"<DIV CLASS=\"a\" onClick=\"f()\">x</DIV ></Div\n>", "<div class=\"a\" onclick=\"f()\">x</div></div>"},
        {"<svg viewBox=\"0 0 1 1\"><foreignObject></foreignObject></svg>",
         "<svg viewbox=\"0 0 1 1\"><foreignobject></foreignobject></svg>"},  // the parser gives foreign names their case
        {"</a b>", "</a b>"},
        {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", "<!doctype html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">"},
        {"<!DocType html>", "<!doctype html>"},
    });
}

// Whitespace goes only before the head starts and after the page has ended, never as text of an
// open element or of the body.
TEST(Tighten, WhitespaceBeforeTheHeadAndAfterTheEnd)
{
    ExpectCases(Only(&SavingKinds::edges), {
        {"<?xml?> <!DOCTYPE html>\n<html> <head> <title>t</title></head><body><p>x</p></body></html>\n",
         "<?xml?><!DOCTYPE html><html><head> <title>t</title></head><body><p>x</p></body></html>"},
        {"<p>x\n", "<p>x\n"},               // the p is open: its text
        {"<pre>x</pre>\n", "<pre>x</pre>\n"},     // only after the page's end
        {"x <p>", "x <p>"},                   // text starts the body
        {"x<!-- c --> <b>y</b>", "x<!-- c --> <b>y</b>"},
    });
    // With every region kept, the newline in an unclosed pre stays.
    ExpectCases(Only(&SavingKinds::edges), {{"<pre>x\n", "<pre>x\n"}}, KeepSet::All());
}

// With every kind and every kept region on, markup inside pre, script, textarea and a
// white-space:pre page is still tightened.
TEST(Tighten, KeptRegionsKeepTheirBytesButTheirMarkup)
{
    const SavingKinds all = SavingKinds::All();
    const KeepSet keep = KeepSet::All();
    // In kept regions, whitespace, end tags and textarea or script text stay, while &amp; in text
    // may still become '&'. A conditional comment is copied whole.
    ExpectCases(all, {
        // Whitespace-kept elements: markup is tightened, whitespace and end tags stay.
        {"<pre class=\" x \">&amp;  <b class=\"y\">a\n </b>&#32;</pre>", "<pre class=x>&  <b class=y>a\n </b>&#32;</pre>"},
        {"<pre><ul><li>a</li><li>b</li></ul></pre><ul><li>a</li><li>", "<pre><ul><li>a</li><li>b</li></ul></pre><ul><li>a<li>"},
        {"<script type=\"text/javascript\">a = \"&amp;\";</script>", "<script>a = \"&amp;\";</script>"},
        {"<textarea cols=\"2\">&amp;</textarea>&amp; ", "<textarea cols=2>&amp;</textarea>& "},
        {"<style>p{white-space:pre}</style><p>&amp; <i>x</i></p><ul><li>a</li><li>", 
         "<style>p{white-space:pre}</style><p>& <i>x</i></p><ul><li>a<li>"},
        {"<!--[if IE]><a href=\"x\">&amp; </a><![endif]-->", "<!--[if IE]><a href=\"x\">&amp; </a><![endif]-->"},
    }, keep);
}

// Random pages from pieces that meet the rules' edges.
std::string RandomPage(std::mt19937& rng)
{
    // The pieces include halves of tags and references, stray '&', '<', '>' and quotes, CRLF, the
    // short comment "<!-->" and conditional-comment ends, so random joins hit the rules' edges.
    static const std::vector<std::string> pieces = {
        "<p>", "</p>", "<li>", "</li>", "<ul>", "</ul>", "<div class=\" a  b \">", "</div>", "<td>", "</td>",
        "<tr>", "</tr>", "<table>", "</table>", "<a href=\"x.htm\">", "</a>", "<span title='a b'>", "</span>",
        "&amp;", "&lt;", "&gt;", "&nbsp;", "&#97;", "&#x3c;", "&copy;", "&", "<", ">", "#", ";", "a", "b ", " ",
        "\n", "\r\n", "\t", "<!-- c -->", "<!-->", "<!--[if IE]>", "<![endif]-->", "<pre>", "</pre>",
        "<script type=\"text/javascript\">", "</script>", "<style>", "</style>", "<input checked=\"checked\" value=\"\">",
        "<br />", "<img src=\"a.png\"/>", "<option>", "</option>", "<select>", "</select>", "<dt>", "<dd>", "</dd>",
        "<meta charset=utf-8>", "<svg>", "</svg>", "<title>", "</title>", "<!x &amp;>", "</body>", "</html>",
        "<head>", "</head>", "<body>", "<h1>", "</h1>", "=", "\"", "'",
    };
    // A page has 0 to 40 pieces, so the empty page is tried too.
    std::uniform_int_distribution<std::size_t> count(0, 40), pick(0, pieces.size() - 1);
    std::string page;
    for (std::size_t n = count(rng); n > 0; --n) page += pieces[pick(rng)];
    return page;
}

TEST(Tighten, RandomPagesNeverGrowAndASecondRunChangesNothing)
{
    std::mt19937 rng(26);
    const ActionFlags actions[] = {ActionFlags(), ActionFlags::all()};
    const KeepSet keeps[] = {KeepSet::All(), KeepSet(), KeepSet::All().With(KeepSet())};
    for (int i = 0; i < 3000; ++i) {
        const std::string page = RandomPage(rng);
        // Tighten alone, with every kind and kept region, must never return more bytes than it
        // got.
        const std::string tightened = Tighten(page, SavingKinds::All(), KeepSet::All());
        ASSERT_LE(tightened.size(), page.size()) << page;
        for (const ActionFlags flags : actions) {
            for (const SavingKinds savings : {SavingKinds(), SavingKinds::All()}) {
                // Pages alternate between keeping everything and keeping nothing. Line ends stay
                // on Auto.
                const Recipe recipe{flags, keeps[i % 2], LineEnds::Auto, savings};
                const std::string once = OptimizeSettled(page, recipe);
                ASSERT_LE(once.size(), page.size()) << page;
                // One settled run must be final: running it again on its own output gives the same
                // bytes.
                ASSERT_EQ(OptimizeSettled(once, recipe), once) << page;
            }
        }
    }
}

// Settling ends early when a round says another could change nothing; the
// rounds it leaves out must be ones that would have changed nothing. Held
// against running every round, on pages rich in what rounds take: comments
// beside spaces, end tags that go, head and body tags written bare,
// references that become one byte, a title's end in a comment.
TEST(OptimizeSettled, EndsEarlyOnlyWhereAnotherRoundChangesNothing)
{
    // The reference result runs OptimizeOnce up to four times. It stops at the first round that
    // changes nothing or does not shrink the page, and keeps the last smaller result.
    const auto everyRound = [](std::string_view page, const Recipe& recipe) {
        std::string result = OptimizeOnce(page, recipe);
        for (int round = 1; round < 4; ++round) {
            std::string again = OptimizeOnce(result, recipe);
            if (again == result || again.size() >= result.size()) break;
            result = std::move(again);
        }
        return result;
    };
    // Each extra feeds a saving that can open or close another: comments beside spaces, bare head
    // and body tags, end tags, references, a title end inside a comment, and CSS with spaces.
    static const std::vector<std::string> extra = {
        "<!-- x -->", " <!--y--> ", "<HEAD\n>", "<Body >", "</li> ", " </p>", "<li>", "<html>", "</body>\n",
        "  ", "<", "<!", "-", "&amp", "<p style='white-space:pre'>", "<script>", "</script>", "&lt;", "&#x3c;",
        "</a>", "<span>", "</style>", "<title>", "<!--</title>-->", "<body>", "<head>", "<b =\t<>", "\t",
        "<style> a { b : c ; }\n</style>", "<i style=' a : b ; '>", " /* c */ ", "{", " ; }",
    };
    std::mt19937 rng(1126);
    std::uniform_int_distribution<std::size_t> pickExtra(0, extra.size() - 1);
    const ActionFlags actions[] = {ActionFlags::all(), ActionFlags(), ActionFlags{true, true, true, false, true}};
    const KeepSet keeps[] = {KeepSet::All(), KeepSet::Regions(), KeepSet()};
    const SavingKinds savings[] = {SavingKinds::All(), SavingKinds(), SavingKinds{false, false, false, false, false, true}};
    const LineEnds ends[] = {LineEnds::Auto, LineEnds::Lf, LineEnds::Crlf};
    for (int i = 0; i < 20000; ++i) {
        std::string page = RandomPage(rng);
        // Page i gets i % 8 extras, 0 to 7, each at a random place from the start to the very end.
        for (int n = i % 8; n > 0; --n) page.insert(rng() % (page.size() + 1), extra[pickExtra(rng)]);
        // The four indexes advance at steps of 1, 3, 9 and 27, so each run of 81 pages meets every
        // combination. For example, i = 40 takes actions[1], keeps[1], ends[1] and savings[1].
        const Recipe recipe{actions[i % 3], keeps[(i / 3) % 3], ends[(i / 9) % 3], savings[(i / 27) % 3]};
        // On failure the message names the page's index and its bytes, so the case can be rebuilt.
        ASSERT_EQ(OptimizeSettled(page, recipe), everyRound(page, recipe)) << i << ": " << page;
    }
}

} // namespace
} // namespace sveltra
