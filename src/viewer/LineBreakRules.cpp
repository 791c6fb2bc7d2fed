#include "viewer/LineBreakRules.h"

#include <array>

namespace sveltra {

namespace {

// Line-break classes of the known characters, in the order of the pair
// table. AI (ambiguous) characters are read as AL, as Qt reads them.
enum Class : std::uint8_t { OP, CL, CP, QU, GL, NS, EX, SY, IS, PR, PO, NU, AL, IN, HY, BA, BB, B2, SP, Unknown };
constexpr int kPairClasses = SP;

// What may happen between a character of one class and the next: never a
// break, always one, or one only when spaces stand between them.
enum Pair : std::uint8_t { Never, Always, AfterSpaces };
constexpr Pair X = Never, D = Always, I = AfterSpaces;

// Rows: the class before (the last one that is not a space); columns: the
// class after. A hyphen's "no break after Hebrew" and an opening bracket's
// "break if wide" cases have no character among the known ones.
constexpr Pair kPairs[kPairClasses][kPairClasses] = {
    //      OP CL CP QU GL NS EX SY IS PR PO NU AL IN HY BA BB B2
    /*OP*/ {X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X},
    /*CL*/ {D, X, X, I, I, X, X, X, X, D, D, D, D, I, I, I, D, D},
    /*CP*/ {D, X, X, I, I, X, X, X, X, D, D, I, I, I, I, I, D, D},
    /*QU*/ {X, X, X, I, I, I, X, X, X, I, I, I, I, I, I, I, I, I},
    /*GL*/ {I, X, X, I, I, I, X, X, X, I, I, I, I, I, I, I, I, I},
    /*NS*/ {D, X, X, I, I, I, X, X, X, D, D, D, D, I, I, I, D, D},
    /*EX*/ {D, X, X, I, I, I, X, X, X, D, D, D, D, I, I, I, D, D},
    /*SY*/ {D, X, X, I, I, I, X, X, X, D, D, D, D, I, I, I, D, D},
    /*IS*/ {D, X, X, I, I, I, X, X, X, D, D, D, I, I, I, I, D, D},
    /*PR*/ {D, X, X, I, I, I, X, X, X, D, D, I, I, I, I, I, D, D},
    /*PO*/ {D, X, X, I, I, I, X, X, X, D, D, I, I, I, I, I, D, D},
    /*NU*/ {I, X, X, I, I, I, X, X, X, I, I, I, I, I, I, I, D, D},
    /*AL*/ {I, X, X, I, I, I, X, X, X, I, I, I, I, I, I, I, D, D},
    /*IN*/ {D, X, X, I, I, I, X, X, X, D, D, D, D, I, I, I, D, D},
    /*HY*/ {D, X, X, I, D, I, X, X, X, D, D, I, D, I, I, I, D, D},
    /*BA*/ {D, X, X, I, D, I, X, X, X, D, D, D, D, I, I, I, D, D},
    /*BB*/ {I, X, X, I, I, I, X, X, X, I, I, I, I, I, I, I, I, I},
    /*B2*/ {D, X, X, I, I, I, X, X, X, D, D, D, D, I, I, I, D, X},
};

// Numbers are not broken inside: an optional prefix, an opening bracket or
// hyphen, digits with separators, a closing bracket and a postfix stay
// together. A walk over the classes of this shorter alphabet tells where a
// number starts and where it ends.
enum NumberClass : std::uint8_t { Other, PrefixPostfix, OpenHyphen, Digit, Separator, Close };
enum NumberStep : std::uint8_t { Reset, Start, Continue, End };
constexpr NumberStep kNumberSteps[6][6] = {
    //            Other  PrPo   OpHy      Digit     Sep       Close
    /*Other*/ {Reset, Start, Start, Start, Reset, Reset},
    /*PrPo*/ {Reset, Start, Continue, Continue, Reset, Reset},
    /*OpHy*/ {Reset, Start, Start, Continue, Reset, Reset},
    /*Digit*/ {End, End, End, Continue, Continue, Continue},
    /*Sep*/ {End, End, End, Continue, Continue, Continue},
    /*Close*/ {End, Continue, End, End, End, End},
};

struct Info {
    Class lineClass = Unknown;
    bool math = false;          // a mathematical symbol: inside a number it separates like a comma
    std::uint8_t script = 0;    // as LetterScript()
    NumberClass number = Other; // its part in a number, from the two above
};

constexpr NumberClass NumberClassOf(const Info& info)
{
    switch (info.lineClass) {
    case AL:
        return info.math ? Separator : Other;
    case PR:
    case PO:
        return PrefixPostfix;
    case OP:
    case HY:
        return OpenHyphen;
    case NU:
        return Digit;
    case SY:
    case IS:
        return Separator;
    case CL:
    case CP:
        return Close;
    default:
        return Other;
    }
}

constexpr int ScriptOf(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == 0xAA || c == 0xBA ||
        (c >= 0xC0 && c <= 0x017F && c != 0xD7 && c != 0xF7))
        return 1;
    if (c >= 0x0370 && c <= 0x03FF) {
        if (c == 0x0374 || c == 0x037E || c == 0x0385 || c == 0x0387)
            return 0;
        return c >= 0x03E2 && c <= 0x03EF ? 4 : 2; // Coptic letters among the Greek ones
    }
    if (c >= 0x0400 && c <= 0x052F)
        return 3;
    return 0;
}

constexpr std::array<Info, 0x10000> BuildTable()
{
    std::array<Info, 0x10000> table{};
    const auto set = [&table](char32_t from, char32_t to, Class lineClass) {
        for (char32_t c = from; c <= to; ++c)
            table[c] = {lineClass, false};
    };
    set(u'\t', u'\t', BA);
    set(0x20, 0x7E, AL);
    set(u' ', u' ', SP);
    set(u'!', u'!', EX);
    set(u'"', u'"', QU);
    set(u'$', u'$', PR);
    set(u'%', u'%', PO);
    set(u'\'', u'\'', QU);
    set(u'(', u'(', OP);
    set(u')', u')', CP);
    set(u'+', u'+', PR);
    set(u',', u',', IS);
    set(u'-', u'-', HY);
    set(u'.', u'.', IS);
    set(u'/', u'/', SY);
    set(u'0', u'9', NU);
    set(u':', u';', IS);
    set(u'?', u'?', EX);
    set(u'[', u'[', OP);
    set(u'\\', u'\\', PR);
    set(u']', u']', CP);
    set(u'{', u'{', OP);
    set(u'|', u'|', BA);
    set(u'}', u'}', CL);
    // Latin-1 (no-break space and soft hyphen are left to the toolkit's layout).
    set(0xA1, 0xFF, AL);
    set(0xA0, 0xA0, Unknown);
    set(0xAD, 0xAD, Unknown);
    set(0xA1, 0xA1, OP);
    set(0xA2, 0xA2, PO);
    set(0xA3, 0xA5, PR);
    set(0xAB, 0xAB, QU);
    set(0xB0, 0xB0, PO);
    set(0xB1, 0xB1, PR);
    set(0xB4, 0xB4, BB);
    set(0xBB, 0xBB, QU);
    set(0xBF, 0xBF, OP);
    // Latin Extended-A, Greek and Cyrillic letters (no combining marks).
    set(0x0100, 0x017F, AL);
    set(0x0386, 0x03FF, AL);
    set(0x038B, 0x038B, Unknown);
    set(0x038D, 0x038D, Unknown);
    set(0x03A2, 0x03A2, Unknown);
    set(0x0400, 0x0482, AL);
    set(0x048A, 0x052F, AL);
    // Spaces of other widths (not the figure space, which does not break).
    set(0x2000, 0x2006, BA);
    set(0x2008, 0x200A, BA);
    // General punctuation.
    set(0x2010, 0x2010, BA);
    set(0x2011, 0x2011, GL);
    set(0x2012, 0x2013, BA);
    set(0x2014, 0x2014, B2);
    set(0x2015, 0x2017, AL);
    set(0x2018, 0x2019, QU);
    set(0x201A, 0x201A, OP);
    set(0x201B, 0x201D, QU);
    set(0x201E, 0x201E, OP);
    set(0x201F, 0x201F, QU);
    set(0x2020, 0x2023, AL);
    set(0x2024, 0x2026, IN);
    set(0x2027, 0x2027, BA);
    set(0x2030, 0x2037, PO);
    set(0x2038, 0x2038, AL);
    set(0x2039, 0x203A, QU);
    set(0x203B, 0x203B, AL);
    set(0x203C, 0x203D, NS);
    set(0x203E, 0x203E, AL);
    set(0x20AC, 0x20AC, PR);
    set(0x2116, 0x2116, PR);
    set(0x2122, 0x2122, AL);
    set(0x2400, 0x2400, AL);
    set(0xFFFD, 0xFFFD, AL);
    for (const char16_t c : {u'+', u'<', u'=', u'>', u'|', u'~', u'\u00AC', u'\u00B1', u'\u00D7', u'\u00F7'})
        table[c].math = true;
    for (char32_t c = 0; c < 0x10000; ++c) {
        table[c].script = std::uint8_t(ScriptOf(char16_t(c)));
        table[c].number = NumberClassOf(table[c]);
    }
    return table;
}

constexpr std::array<Info, 0x10000> kTable = BuildTable();


} // namespace

bool KnownToLineBreaker(char16_t c) { return kTable[c].lineClass != Unknown; }

int LetterScript(char16_t c) { return kTable[c].script; }

bool FindBreakOpportunities(const char16_t* text, std::size_t size, std::vector<std::uint32_t>& breaks,
                            std::vector<std::uint32_t>& runStarts)
{
    breaks.clear();
    runStarts.clear();
    if (size == 0)
        return true;
    const Info& first = kTable[text[0]];
    if (first.lineClass == Unknown)
        return false;
    runStarts.push_back(0);
    int script = first.script;
    Class last = first.lineClass; // the last class that is not a space
    bool afterSpace = last == SP;
    if (last == SP)
        last = AL; // a space at the start of a line counts as a letter before what follows
    NumberClass numberLast = Other;
    std::size_t numberStart = 0;

    // Takes back the breaks found inside a number, after its first position.
    const auto keepNumberWhole = [&breaks](std::size_t from) {
        while (!breaks.empty() && breaks.back() > from)
            breaks.pop_back();
    };

    for (std::size_t i = 1; i < size; ++i) {
        const char16_t c = text[i];
        const Info& info = kTable[c];
        // Letters after letters of one script: no break, nothing to note.
        if (last == AL && numberLast == Other && !afterSpace) {
            const Info* next = &info;
            while (next->lineClass == AL && !next->math && (next->script == script || next->script == 0)) {
                if (++i == size)
                    return true;
                next = &kTable[text[i]];
            }
            if (next != &info) {
                --i; // the loop's step takes it to the character that ended the letters
                continue;
            }
        }
        if (info.lineClass == Unknown)
            return false;
        if (c == u'\t' || text[i - 1] == u'\t' || (info.script && script && info.script != script))
            runStarts.push_back(std::uint32_t(i));
        if (info.script)
            script = info.script;
        if (info.lineClass == SP) {
            afterSpace = true;
            continue;
        }
        const NumberClass number = info.number;
        switch (kNumberSteps[numberLast][number]) {
        case End:
            keepNumberWhole(numberStart);
            numberLast = Other;
            break;
        case Reset:
            numberLast = Other;
            break;
        case Start:
            numberStart = i;
            numberLast = number;
            break;
        case Continue:
            numberLast = number;
            break;
        }
        const Pair pair = kPairs[last][info.lineClass];
        if (pair == Always || (pair == AfterSpaces && afterSpace))
            breaks.push_back(std::uint32_t(i));
        last = info.lineClass;
        afterSpace = false;
    }
    if (kNumberSteps[numberLast][Other] == End)
        keepNumberWhole(numberStart);
    return true;
}

} // namespace sveltra
