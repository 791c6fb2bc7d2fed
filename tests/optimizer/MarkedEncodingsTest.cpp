// Files with a UTF-16 or UTF-32 byte-order mark: the rules act on their
// characters and the file keeps its encoding, byte order and mark. The oracle
// is the literal optimizer on a byte text where each non-ASCII character is
// one byte of its own, which is what "the rules apply to characters" means.

#include "optimizer/LineList.h"
#include "LiteralOptimizer.h"
#include "optimizer/MarkedEncodings.h"
#include "optimizer/OptimizeFile.h"
#include "FlagNames.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace sveltra::test {
namespace {

using Units = std::u32string;  // code units; a UTF-16 file holds them up to 0xFFFF

struct Encoding {
    const char* name;
    std::size_t unitSize;
    bool bigEndian;
};

const Encoding kEncodings[] = {
    {"UTF-16LE", 2, false}, {"UTF-16BE", 2, true}, {"UTF-32LE", 4, false}, {"UTF-32BE", 4, true}};

std::string UnitBytes(const Encoding& e, char32_t unit)
{
    std::string bytes(e.unitSize, '\0');
    for (std::size_t i = 0; i < e.unitSize; ++i)
        bytes[e.bigEndian ? e.unitSize - 1 - i : i] = static_cast<char>((std::uint32_t{unit} >> (8 * i)) & 0xFF);
    return bytes;
}

// The mark, the units, then `tail` (a partial unit).
std::string FileOf(const Encoding& e, const Units& units, std::string_view tail = {})
{
    std::string file = UnitBytes(e, 0xFEFF);
    for (char32_t unit : units) file += UnitBytes(e, unit);
    return file += tail;
}

// Code points as the encoding's units: surrogate pairs in UTF-16.
Units UnitsOf(const Encoding& e, const Units& codePoints)
{
    if (e.unitSize == 4) return codePoints;
    Units units;
    for (char32_t c : codePoints) {
        if (c < 0x10000) {
            units += c;
        } else {
            units += static_cast<char32_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char32_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return units;
}

// A file's bytes in units, for failure messages: ASCII as itself, others as <XXXX>.
std::string Readable(const Encoding& e, std::string_view file)
{
    std::string out;
    std::size_t i = 0;
    for (; i + e.unitSize <= file.size(); i += e.unitSize) {
        std::uint32_t unit = 0;
        for (std::size_t b = 0; b < e.unitSize; ++b)
            unit = (unit << 8) | static_cast<unsigned char>(file[i + (e.bigEndian ? b : e.unitSize - 1 - b)]);
        if (unit >= 0x21 && unit < 0x7F && unit != '<' && unit != '>') {
            out += static_cast<char>(unit);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "<%X>", unit);
            out += hex;
        }
    }
    if (i < file.size()) out += " tail " + Notation(file.substr(i));
    return out;
}

// Non-ASCII units whose bytes include blanks, line ends and marker bytes in
// either order, the mark's own unit, both surrogate halves, and for UTF-32
// values beyond Unicode whose four bytes spell markers.
const Units kWide16 = {0x80,   0xA0,   0x0A20, 0x200A, 0x2D3C, 0x3C21, 0x2D2D, 0x3E2D, 0x2D3E, 0x3E20,
                       0x0D0A, 0x0A0D, 0x0D00, 0x2020, 0x0920, 0xFEFF, 0xFFFE, 0xFFFF, 0xD83D, 0xDE00,
                       0x3000, 0x0100};
const Units kWide32Only = {0x1F600,    0x10FFFF,   0x0A200D3C, 0x3C212D2D, 0x2D2D3E20,
                           0x20202020, 0x00200000, 0x001FFFFF, 0x80000000, 0xFFFFFFFF};

// FF FE 00 00 starts a UTF-32 LE file only when the whole file reads as
// UTF-32, so files that go through that mark keep to whole units that are
// code points; MarksAndPartialUnits shows what happens to the others.
bool WholeUtf32Only(const Encoding& e) { return e.unitSize == 4 && !e.bigEndian; }

bool IsCodePoint(char32_t unit) { return unit <= 0x10FFFF && (unit < 0xD800 || unit > 0xDFFF); }

Units WideAlphabet(const Encoding& e)
{
    if (e.unitSize == 2) return kWide16;
    Units alphabet = kWide16 + kWide32Only;
    if (WholeUtf32Only(e)) std::erase_if(alphabet, [](char32_t unit) { return !IsCodePoint(unit); });
    return alphabet;
}

// The size of a partial last unit a test may add.
std::size_t TailSize(const Encoding& e, std::size_t wanted) { return WholeUtf32Only(e) ? 0 : wanted; }

// Units to the oracle's bytes: ASCII as itself, the alphabet's i-th unit as 0x80 + i.
std::string OracleBytes(const Units& units, const Units& alphabet)
{
    std::string bytes;
    for (char32_t unit : units)
        bytes += static_cast<char>(unit < 0x80 ? unit : 0x80 + alphabet.find(unit));
    return bytes;
}

Units OracleUnits(const std::string& bytes, const Units& alphabet)
{
    Units units;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        units += b < 0x80 ? char32_t{b} : alphabet[b - 0x80];
    }
    return units;
}

const char* const kAsciiPieces[] = {" ", " ", "  ", "\t", "\r", "\n", "\r\n", "\r\n", "\n\r", "\x0B", "<!--",
                                    "-->", "<!-->", "<!", "--", "-", ">", "<", "> <", "a", "bc", "<p>"};

Units RandomUnits(std::mt19937& rng, const Units& alphabet, std::size_t maxPieces)
{
    Units units;
    for (std::size_t i = rng() % (maxPieces + 1); i > 0; --i) {
        const unsigned pick = rng() % 8;
        if (pick < 4) {
            for (const char* c = kAsciiPieces[rng() % std::size(kAsciiPieces)]; *c; ++c) units += char32_t(*c);
        } else if (pick < 7) {
            units += alphabet[rng() % alphabet.size()];
        } else {
            units += units.empty() ? U'a' : U'\0';  // a UTF-16 LE mark and U+0000 read as a UTF-32 LE mark
        }
    }
    return units;
}

TEST(MarkedEncodings, AllActionSetsMatchTheRulesOnCharacters)
{
    std::mt19937 rng(9);
    for (const Encoding& e : kEncodings) {
        const Units alphabet = WideAlphabet(e);
        for (int i = 0; i < 400; ++i) {
            const Units units = RandomUnits(rng, alphabet, i % 4 == 0 ? 60 : 14);
            const std::string tail(TailSize(e, rng() % e.unitSize), '\x20');
            const std::string file = FileOf(e, units, tail);
            for (unsigned mask = 0; mask < 32; ++mask) {
                const ActionFlags flags = FlagsFromMask(mask);
                const Units expectedUnits =
                    OracleUnits(literal::Join(literal::Optimize(OracleBytes(units, alphabet), flags)), alphabet);
                const std::string expected = FileOf(e, expectedUnits, tail);
                const std::string actual = OptimizeText(file, flags);
                ASSERT_EQ(actual, expected) << e.name << " " << FlagNames(flags) << "\n  input:    "
                                            << Readable(e, file) << "\n  expected: " << Readable(e, expected)
                                            << "\n  actual:   " << Readable(e, actual);
            }
        }
    }
}

// A few readable cases, in code points, for every encoding.
TEST(MarkedEncodings, RulesSeeCharactersNotBytes)
{
    struct Case {
        const char* flags;
        Units before;
        Units after;
    };
    const Case cases[] = {
        {"", U"\u0A0D\u0D0A\u200A", U"\u0A0D\u0D0A\u200A\r\n"},
        {"Probels", U"\u0A20 x\t\r\n \u0D0A\u3000 ", U"\u0A20 x\r\n\u0D0A\u3000\r\n"},
        {"Probels,Probels2", U"\u2020  \t\u0920\u00A0 \u00A0", U"\u2020 \u0920\u00A0 \u00A0\r\n"},
        {"Comments", U"a<!--\u2D3C\r\n\U0001F600-->\u3C21\u2D2Db", U"a\u3C21\u2D2Db\r\n"},
        {"Empty", U"\u3000\r\n \t\r\n\u0D0A", U"\u3000\r\n\u0D0A\r\n"},
        {"Return", U"<p>\r\n\U0001F600</p>\r\n<b>", U"<p> \U0001F600</p><b> \r\n"},
    };
    for (const Encoding& e : kEncodings) {
        for (const Case& c : cases) {
            const std::string expected = FileOf(e, UnitsOf(e, c.after));
            const std::string actual = OptimizeText(FileOf(e, UnitsOf(e, c.before)), FlagsFromNames(c.flags));
            EXPECT_EQ(actual, expected) << e.name << " [" << c.flags << "] "
                                        << Readable(e, FileOf(e, UnitsOf(e, c.before)))
                                        << "\n  expected: " << Readable(e, expected)
                                        << "\n  actual:   " << Readable(e, actual);
        }
    }
}

// Which files count as marked, and what happens to an empty body and to the
// bytes of a partial last unit.
TEST(MarkedEncodings, MarksAndPartialUnits)
{
    struct Case {
        const char* flags;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        // FF FE 00 00 is read as UTF-32 LE when the whole file reads as UTF-32,
        {"Probels", "[0xFF][0xFE][0x00][0x00][SP][0x00][0x00][0x00]a[0x00][0x00][0x00]",
         "[0xFF][0xFE][0x00][0x00]a[0x00][0x00][0x00][CR][0x00][0x00][0x00][LF][0x00][0x00][0x00]"},
        {"", "[0xFF][0xFE][0x00][0x00][0xFF][0xFF][0x10][0x00]", // U+10FFFF
         "[0xFF][0xFE][0x00][0x00][0xFF][0xFF][0x10][0x00][CR][0x00][0x00][0x00][LF][0x00][0x00][0x00]"},
        // else as UTF-16 LE starting with U+0000: a partial UTF-32 unit, a
        // value past U+10FFFF, a surrogate.
        {"", "[0xFF][0xFE][0x00][0x00]a[0x00]b[0x00][LF][0x00]",
         "[0xFF][0xFE][0x00][0x00]a[0x00]b[0x00][CR][0x00][LF][0x00]"},
        {"", "[0xFF][0xFE][0x00][0x00]a[0x00]b[0x00]", "[0xFF][0xFE][0x00][0x00]a[0x00]b[0x00][CR][0x00][LF][0x00]"},
        {"", "[0xFF][0xFE][0x00][0x00][0x00][0xD8][0x00][0x00]",
         "[0xFF][0xFE][0x00][0x00][0x00][0xD8][0x00][0x00][CR][0x00][LF][0x00]"},
        {"", "[0x00][0x00][0xFE][0xFF][0x00][0x00][0x00]a",
         "[0x00][0x00][0xFE][0xFF][0x00][0x00][0x00]a[0x00][0x00][0x00][CR][0x00][0x00][0x00][LF]"},
        {"Return", "[0xFE][0xFF][0x00]a", "[0xFE][0xFF][0x00]a[0x00][SP][0x00][CR][0x00][LF]"},
        {"", "[0xFF][0xFE]", "[0xFF][0xFE]"},
        {"Probels,Empty", "[0xFF][0xFE][SP][0x00]", "[0xFF][0xFE]"},
        // A partial last unit is no character: it stays, after the last unit.
        {"Probels", "[0xFF][0xFE][SP][0x00]a[0x00][SP]", "[0xFF][0xFE]a[0x00][CR][0x00][LF][0x00][SP]"},
        {"", "[0xFE][0xFF][LF]", "[0xFE][0xFF][LF]"},
        {"Probels", "[0x00][0x00][0xFE][0xFF][0x00][0x00][0x00]a[0x00][0x00][SP]",
         "[0x00][0x00][0xFE][0xFF][0x00][0x00][0x00]a[0x00][0x00][0x00][CR][0x00][0x00][0x00][LF][0x00][0x00][SP]"},
        // No UTF-16 or UTF-32 mark: bytes.
        {"Probels", "[0xEF][0xBB][0xBF][SP]a[SP]", "[0xEF][0xBB][0xBF][SP]a[CR][LF]"},
        {"Probels", "a[0x00][SP][0x00]", "a[CR][LF]"},
        {"", "[0x00][0x00][0xFE]a", "[0x00][0x00][0xFE]a[CR][LF]"},
        {"", "[0xFE]", "[0xFE][CR][LF]"},
        {"", "[0xFE][0xFE][LF]", "[0xFE][0xFE][CR][LF]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Notation(OptimizeText(Bytes(c.before), FlagsFromNames(c.flags))), Notation(Bytes(c.after)))
            << "[" << c.flags << "] " << c.before;
}

// Every unit value survives the way through unit text unchanged, and unit text
// holds a byte below 0x80 only for a unit below 0x80, the property that keeps
// the byte rules from cutting characters.
TEST(MarkedEncodings, UnitTextCarriesEveryUnitValue)
{
    std::mt19937 rng(3);
    for (const Encoding& e : kEncodings) {
        Units units;
        if (e.unitSize == 2) {
            for (char32_t unit = 0xFFFF; unit > 0; --unit) units += unit;
            units += U'\0';
        } else {
            for (std::uint32_t bit = 0; bit < 32; ++bit) units += {char32_t{1} << bit, (char32_t{1} << bit) - 1};
            for (int i = 0; i < 20000; ++i) units += static_cast<char32_t>(rng() >> (rng() % 32));
            if (WholeUtf32Only(e)) std::erase_if(units, [](char32_t unit) { return !IsCodePoint(unit); });
        }
        for (std::size_t tailSize = 0; tailSize < TailSize(e, e.unitSize - 1) + 1; ++tailSize) {
            const std::string file = FileOf(e, units, std::string(tailSize, '\xFE'));
            const auto asciiUnits = std::count_if(units.begin(), units.end(), [](char32_t u) { return u < 0x80; });
            std::ptrdiff_t asciiBytes = -1;
            const std::string back = TranscodeAround(file, [&](std::string_view text) {
                asciiBytes = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
                return std::string(text);
            });
            EXPECT_EQ(asciiBytes, asciiUnits) << e.name;
            EXPECT_TRUE(back == file) << e.name << " tail " << tailSize;
        }
    }
    const std::string plain = "\xEF\xBB\xBF a\r";
    EXPECT_EQ(TranscodeAround(plain, [](std::string_view text) { return "[" + std::string(text) + "]"; }),
              "[" + plain + "]");
}

// Unit text that no rule makes (cut or stray sequences) still gives whole
// units, without reading past its end.
TEST(MarkedEncodings, AnyUnitTextGivesWholeUnits)
{
    std::mt19937 rng(17);
    for (const Encoding& e : kEncodings) {
        const std::string file = FileOf(e, U"ab");
        auto layout = FindMarkedLayout(file);
        ASSERT_TRUE(layout.has_value()) << e.name;
        layout->tail = "\x01";
        for (int i = 0; i < 2000; ++i) {
            std::vector<char> text(rng() % 12);
            for (char& c : text) c = static_cast<char>(0x7C + rng() % 0x84);
            const std::string out = TextToFile(std::string_view(text.data(), text.size()), *layout);
            ASSERT_EQ((out.size() - 1) % e.unitSize, 0u) << e.name;
            ASSERT_EQ(out.substr(0, e.unitSize), UnitBytes(e, 0xFEFF));
            ASSERT_EQ(out.back(), '\x01');
        }
    }
}

class MarkedFiles : public TempDirTest {};

TEST_F(MarkedFiles, OptimizeFileKeepsEncodingAndMark)
{
    const Units page = U"<html>\r\n  <body>\t<!-- \u041C\u0435\u043D\u044E -->\r\n\r\n"
                       U"    <p>\u0A20\u2D3C  \U0001F600</p>\r\n  </body>\r\n</html>";
    const Units optimized = U"<html>\r\n<body> \r\n<p>\u0A20\u2D3C \U0001F600</p>\r\n</body>\r\n</html>\r\n";
    for (const Encoding& e : kEncodings) {
        const std::string tail(TailSize(e, e.unitSize - 1), '\n');
        const std::string path = PathOf("page.htm");
        WriteFileBytes(path, FileOf(e, UnitsOf(e, page), tail));
        LineList workList;

        const std::size_t saved = OptimizeFile(workList, path, ActionFlags{});

        const std::string expected = FileOf(e, UnitsOf(e, optimized), tail);
        const std::string actual = ReadFileBytes(path);
        EXPECT_EQ(actual, expected) << e.name << "\n  expected: " << Readable(e, expected)
                                    << "\n  actual:   " << Readable(e, actual);
        EXPECT_EQ(saved, expected.size()) << e.name;
        EXPECT_EQ(workList.Count(), 5u) << e.name;
        EXPECT_EQ(FolderEntries(Dir()), std::vector<std::string>{"page.htm"});
    }
}

} // namespace
} // namespace sveltra::test
