// The viewer's line index on its own, without a window: how line ends are
// read, which line a position is on, and where a long line is cut into
// pieces.

#include "platform/TextLines.h"

#include <QList>
#include <QStringList>
#include <QTest>

#include <utility>
#include <vector>

using sveltra::TextLines;

// Data-driven pairs: each _data slot fills rows that its namesake runs one at a time.
class TextLinesTest : public QObject {
    Q_OBJECT

private slots:
    void lineEnds_data();
    void lineEnds();
    void positionsAtLineBoundaries_data();
    void positionsAtLineBoundaries();
    void longLinesInPieces_data();
    void longLinesInPieces();
};

void TextLinesTest::lineEnds_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("longest");

    using L = QStringList;
    // Even an empty text has one empty line. "longest" is the index of the longest line, and 0
    // when the text has no break.
    QTest::newRow("empty") << QString() << L{QString()} << 0;
    QTest::newRow("no break") << QStringLiteral("abc") << L{QStringLiteral("abc")} << 0;
    QTest::newRow("LF, last line empty") << QStringLiteral("a\nbc\n") << L{"a", "bc", ""} << 1;
    QTest::newRow("CR LF") << QStringLiteral("ab\r\nc\r\n") << L{"ab", "c", ""} << 0;
    QTest::newRow("lone CR") << QStringLiteral("a\rbcd") << L{"a", "bcd"} << 1;
    // Only "\r\n" counts as one break. "\n\r" is two breaks, so an empty line lies between them.
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << L{"a", "", "b"} << 0;
    // CR then CR LF: the first CR ends "x", and the CR LF that follows ends an empty line.
    QTest::newRow("CR CR LF is two breaks") << QStringLiteral("x\r\r\ny") << L{"x", "", "y"} << 0;
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028bb\u2029c") << L{"a", "bb", "c"} << 1;
    QTest::newRow("only breaks") << QStringLiteral("\n\r\n\r\u2029") << L{"", "", "", "", ""} << 0;
    // "abc" and "xyz" both have three characters; the first of them, index 1, is reported.
    QTest::newRow("first of the longest") << QStringLiteral("ab\r\nabc\rxyz\n") << L{"ab", "abc", "xyz", ""} << 1;
    QTest::newRow("longest last") << QStringLiteral("a\r\nbb") << L{"a", "bb"} << 1;
    // Of these code points only U+2028 and U+2029 break lines; their neighbours stay inside the
    // line.
    QTest::newRow("U+2027 and U+202A end no line") << QStringLiteral("a\u2027b\u202Ac") << L{"a\u2027b\u202Ac"} << 0;
}

void TextLinesTest::lineEnds()
{
    QFETCH(QString, given);
    QFETCH(QStringList, lines);
    QFETCH(int, longest);

    // A text handed over alone is reworked where it lies: held once, never copied.
    QString handed(given.constData(), given.size());
    const QChar* buffer = handed.constData();
    TextLines text;
    text.setText(std::move(handed));
    if (!given.isEmpty())
        QCOMPARE(text.text().constData(), buffer);

    QCOMPARE(text.text(), lines.join(QLatin1Char('\n')));
    QCOMPARE(text.lineCount(), lines.size());
    QCOMPARE(text.longestLine(), longest);
    qsizetype start = 0;
    for (qsizetype line = 0; line < lines.size(); ++line) {
        QCOMPARE(text.lineText(line).toString(), lines[line]);
        QCOMPARE(text.lineStart(line), start);
        QCOMPARE(text.lineEnd(line), start + lines[line].size());
        // Every position from the line's start to its break is on it.
        for (qsizetype position = start; position <= text.lineEnd(line); ++position)
            QCOMPARE(text.lineOf(position), line);
        start += lines[line].size() + 1;
    }
}

void TextLinesTest::positionsAtLineBoundaries_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("lineOf");   // the line the position is on
    QTest::addColumn<int>("lineFrom"); // the first line starting there or later

    const QString text = QStringLiteral("ab\n\ncd"); // lines start at 0, 3 and 4
    QTest::newRow("empty text") << QString() << 0 << 0 << 0;
    QTest::newRow("start of the text") << text << 0 << 0 << 0;
    QTest::newRow("inside a line") << text << 1 << 0 << 1;
    QTest::newRow("on a line's break") << text << 2 << 0 << 1;
    QTest::newRow("an empty line") << text << 3 << 1 << 1;
    QTest::newRow("after an empty line") << text << 4 << 2 << 2;
    // Position 6 is on the last line, but no line starts there or later, so lineFrom returns the
    // line count, 3.
    QTest::newRow("end of the text") << text << 6 << 2 << 3;
    // Stored as "a\n", so position 2 is the start of the empty last line.
    QTest::newRow("after a last break") << QStringLiteral("a\r\n") << 2 << 1 << 1;
}

void TextLinesTest::positionsAtLineBoundaries()
{
    QFETCH(QString, given);
    QFETCH(int, position);
    QFETCH(int, lineOf);
    QFETCH(int, lineFrom);

    TextLines text;
    text.setText(given);
    QCOMPARE(text.lineOf(position), lineOf);
    QCOMPARE(text.lineFrom(position), lineFrom);
}

void TextLinesTest::longLinesInPieces_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<qsizetype>>("starts"); // from the line's start

    const auto xs = [](qsizetype n) { return QString(n, QLatin1Char('x')); };
    // A piece holds at most 4096 characters; one more starts a second piece at 4096.
    QTest::newRow("one full piece") << xs(4096) << QList<qsizetype>{0};
    QTest::newRow("one character over") << xs(4097) << QList<qsizetype>{0, 4096};
    QTest::newRow("no space at all") << xs(9000) << QList<qsizetype>{0, 4096, 8192};
    // The cut goes just after the space at 4000, at 4001. The next piece then runs its full 4096
    // characters, to 4001 + 4096 = 8097.
    QTest::newRow("after a space near the limit")
        << xs(4000) + QLatin1Char(' ') + xs(5000) << QList<qsizetype>{0, 4001, 8097};
    // A space at 3800 lies too far back to be used, so the cut falls at the plain limit.
    QTest::newRow("a space too far back") << xs(3800) + QLatin1Char(' ') + xs(1000) << QList<qsizetype>{0, 4096};
    // The emoji takes positions 4095 and 4096, so the cut moves back to 4095 to keep the pair
    // whole.
    QTest::newRow("not inside a surrogate pair")
        << xs(4095) + QStringLiteral("😀") + xs(100) << QList<qsizetype>{0, 4095};
    // U+0301 at 4096 would begin a piece. The cut moves to 4095 so that the mark stays with its
    // letter.
    QTest::newRow("not before a mark") << xs(4096) + QChar(0x0301) + xs(100) << QList<qsizetype>{0, 4095};
}

void TextLinesTest::longLinesInPieces()
{
    QFETCH(QString, line);
    QFETCH(QList<qsizetype>, starts);

    // The long line between two short ones, so that its pieces are found in
    // text positions, not line positions.
    TextLines text;
    text.setText(QStringLiteral("short\n") + line + QStringLiteral("\nend"));
    // The length of "short\n".
    const qsizetype offset = 6;
    const qsizetype end = offset + line.size();
    QCOMPARE(text.pieceCount(0), 1);
    QCOMPARE(text.pieceCount(2), 1);
    QCOMPARE(text.pieceCount(1), starts.size());

    std::vector<qsizetype> cut;
    // cutIntoPieces works on text positions and fills the vector with piece starts. pieceAt and
    // pieceOf work on a line number instead.
    text.cutIntoPieces(offset, end, cut);
    QCOMPARE(qsizetype(cut.size()), starts.size());
    for (qsizetype index = 0; index < starts.size(); ++index) {
        const qsizetype start = offset + starts[index];
        const qsizetype pieceEnd = index + 1 < starts.size() ? offset + starts[index + 1] : end;
        QCOMPARE(cut[std::size_t(index)], start);
        const TextLines::Piece piece = text.pieceAt(1, index);
        QCOMPARE(piece.start, start);
        QCOMPARE(piece.end, pieceEnd);
        QCOMPARE(piece.index, index);
        QCOMPARE(text.pieceOf(1, start).index, index);
        // A piece's first and last characters both belong to it.
        QCOMPARE(text.pieceOf(1, pieceEnd - 1).index, index);
    }
    // The line's end position, its break, belongs to the last piece.
    QCOMPARE(text.pieceOf(1, end).index, starts.size() - 1);
}

// QTEST_APPLESS_MAIN builds no QApplication; the index needs no window.
QTEST_APPLESS_MAIN(TextLinesTest)
#include "test_text_lines.moc"
