// Our own line breaker against Qt's text layout: the same break
// opportunities, and the same display lines at every width.

#include "qt/GlyphTable.h"
#include "viewer/LineBreakRules.h"
#include "viewer/WrapBreaker.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTextOption>

#include <random>
#include <vector>

using sveltra::FindBreakOpportunities;
using sveltra::GlyphTable;
using sveltra::KnownToLineBreaker;
using sveltra::WrapBreaker;

namespace {

// The view's font: unkerned and unshaped.
QFont LayoutFont(int pointSize, bool italic)
{
    // Kerning and shaping are turned off so that each character's advance does not depend on its
    // neighbours; GlyphTable and QTextLayout then receive this same font, so their row ends can be
    // compared exactly.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(pointSize);
    font.setItalic(italic);
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// Lays the whole line out with Qt at the given pixel width, breaking at word boundaries and
// anywhere when a word alone is too wide, and returns the UTF-16 index at which each display row
// starts; the loop ends when createLine returns an invalid line because the text is used up.
std::vector<std::size_t> QtRowStarts(const QString& line, const QFont& font, qreal width)
{
    QTextLayout layout(line, font);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(wrapping);
    layout.beginLayout();
    std::vector<std::size_t> starts;
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        // setLineWidth lays the row out and so decides where the next createLine begins, which is
        // why textStart is read only after it.
        row.setLineWidth(width);
        starts.push_back(std::size_t(row.textStart()));
    }
    layout.endLayout();
    return starts;
}

// Spells a failing sample as hexadecimal UTF-16 code units so that invisible or look-alike
// characters can be told apart: "a1" prints as "61 31".
QString Hex(const QString& text)
{
    QStringList codes;
    for (const QChar c : text)
        codes << QString::number(c.unicode(), 16);
    return codes.join(QLatin1Char(' '));
}

} // namespace

class LineBreakerTest : public QObject {
    Q_OBJECT

private slots:
    void breakOpportunitiesMatchQt();
    void rowsMatchQtLayout_data();
    void rowsMatchQtLayout();
};

void LineBreakerTest::breakOpportunitiesMatchQt()
{
    // Random strings over every known character, half of them drawn from
    // the characters whose rules interact: numbers, brackets, quotes, dashes.
    QString known;
    // Walks every 16-bit code unit and keeps those KnownToLineBreaker accepts, so samples hold
    // only characters our breaker claims to handle.
    for (char32_t c = 0; c < 0x10000; ++c) {
        if (KnownToLineBreaker(char16_t(c)))
            known += QChar(char16_t(c));
    }
    const QString tricky = QStringLiteral(" \t a1(){}[]-/.,:;$%\"'!?+<=>|~\u00a1\u00ab\u00bb\u00b4\u00d7\u2002"
                                          "\u2010\u2011\u2014\u2018\u201e\u2026\u2030\u203c\u20ac\u2116");
    // A fixed seed makes std::mt19937 yield the same 40,000 samples on every run, so a failure
    // reported in hexadecimal can be reproduced.
    std::mt19937 random(11);
    std::vector<std::uint32_t> ours;
    std::vector<std::uint32_t> runs;
    for (int sample = 0; sample < 40000; ++sample) {
        QString text;
        const int length = 1 + int(random() % 10);
        for (int i = 0; i < length; ++i) {
            const QString& from = random() % 2 ? tricky : known;
            text += from[qsizetype(random() % std::uint32_t(from.size()))];
        }
        // ours and runs are declared outside the loop and handed to every call; only ours is
        // compared with Qt.
        QVERIFY(FindBreakOpportunities(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()),
                                       ours, runs));
        std::vector<std::uint32_t> theirs;
        QTextBoundaryFinder qt(QTextBoundaryFinder::Line, text);
        // Qt is asked about interior positions 1 to size-1 only, so the start and end of the text
        // are never counted: for "a b" the single opportunity is at 2, before the b.
        for (qsizetype i = 1; i < text.size(); ++i) {
            qt.setPosition(i);
            if (qt.boundaryReasons().testFlag(QTextBoundaryFinder::BreakOpportunity))
                theirs.push_back(std::uint32_t(i));
        }
        if (ours != theirs)
            QFAIL(qPrintable(QStringLiteral("[%1]: %2 breaks, Qt %3").arg(Hex(text)).arg(ours.size()).arg(theirs.size())));
    }
}

// Each of the nine lines becomes two rows, at 8 points upright and at 15 points italic, 18 rows in
// all.
void LineBreakerTest::rowsMatchQtLayout_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("italic");

    const struct {
        const char* name;
        QString line;
    } lines[] = {
        {"markup", QStringLiteral("    <a href=\"/catalog/page-2.html?id=17&amp;x=3\" class=\"item\">Привет, мир!</a>")},
        {"prose", QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. The quick brown fox.")},
        {"numbers", QStringLiteral("Цена: $1,234.56 (-7%) 12/31/2024 10:30 +1 (555) 123-4567 №5 100€ 3×4=12")},
        {"long words", QStringLiteral("x") + QString(70, QLatin1Char('W')) + QStringLiteral(" ") + QString(50, QLatin1Char('i'))},
        {"tabs", QStringLiteral("\t\tindented\ttext\t\twith\ttabs and  spaces\t")},
        {"spaces", QStringLiteral("   leading and trailing   ") + QString(40, QLatin1Char(' ')) + QStringLiteral("end")},
        {"punctuation", QStringLiteral("«quoted» “this”—that… ‘a’ [b] {c} (d) e/f g|h i-j k_l ¿m? ¡n! o;p:q")},
        {"overhangs", QStringLiteral("fff fjord ffffffffffffffffff Tf/ γf jjj Vy, Ty. ÿf")},
        {"runs of scripts", QStringLiteral("  12 αβγ/abc\tЁлкаfjy\t«f»γf—уfф:ff.Ωf 3,5 f\tx ϢϣfЖ")},
    };
    for (const auto& [name, line] : lines) {
        QTest::addRow("%s", name) << line << 8 << false;
        QTest::addRow("%s, 15 points italic", name) << line << 15 << true;
    }
}

void LineBreakerTest::rowsMatchQtLayout()
{
    QFETCH(QString, line);
    QFETCH(int, pointSize);
    QFETCH(bool, italic);

    const QFont font = LayoutFont(pointSize, italic);
    const GlyphTable glyphs(font);
    WrapBreaker breaker(glyphs.measures());
    const auto* chars = reinterpret_cast<const char16_t*>(line.utf16());
    // Every whole pixel width from 1 to 700 is tried, so row ends falling just inside and just
    // outside a width are both met.
    for (int width = 1; width <= 700; ++width) {
        std::vector<std::size_t> ours;
        // Widths go to WrapBreaker in 1/64-pixel units, 10 px as 640, while Qt takes whole pixels;
        // a result of 0 or less fails the test.
        QVERIFY(breaker.Rows(chars, std::size_t(line.size()), std::int64_t(width) * 64, &ours) > 0);
        const std::vector<std::size_t> theirs = QtRowStarts(line, font, width);
        if (ours != theirs) {
            // Finds the first row at which the lists differ; when one list is a prefix of the
            // other it stops at the shorter length.
            std::size_t row = 0;
            while (row < ours.size() && row < theirs.size() && ours[row] == theirs[row])
                ++row;
            // A side without that row reports -1, and the excerpt is up to 12 characters from the
            // start of our previous row, or from 0 when row 0 differs.
            QFAIL(qPrintable(QStringLiteral("%1 px: %2 rows, Qt %3; row %4 starts at %5, Qt's at %6")
                                 .arg(width)
                                 .arg(ours.size())
                                 .arg(theirs.size())
                                 .arg(row)
                                 .arg(row < ours.size() ? qsizetype(ours[row]) : -1)
                                 .arg(row < theirs.size() ? qsizetype(theirs[row]) : -1)
                                 + QStringLiteral(" [%1]").arg(line.mid(qsizetype(row ? ours[row - 1] : 0), 12))));
        }
    }
}

// QTEST_MAIN supplies main and runs the private slots; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(LineBreakerTest)
#include "test_line_breaker.moc"
