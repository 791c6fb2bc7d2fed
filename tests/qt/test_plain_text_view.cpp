// The read-only text view on its own: lines, display lines against Qt's own
// text layout, caret and selection by keyboard and mouse, and what it shows.

#include "qt/PlainTextView.h"
#include "support/IndependentLayout.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextLayout>
#include <QTextOption>

#include <memory>

using sveltra::PlainTextView;
using sveltra::test::RowStarts;

namespace {

// Lines made of the first 1, 2, 3 ... `count` characters of `phrase`
// repeated, so that some line ends just inside and just outside any width.
QString GrowingLines(const QString& phrase, int count)
{
    QString text;
    QString line;
    for (int n = 0; n < count; ++n) {
        line += phrase[n % phrase.size()];
        text += line + QLatin1Char('\n');
    }
    return text;
}

QString Repeated(const QString& piece, int times, const QString& separator)
{
    QStringList pieces;
    for (int n = 1; n <= times; ++n)
        pieces << piece.repeated(n);
    return pieces.join(separator);
}

int PixelsOf(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// Display lines of `text` at `width` by Qt's layout, a line of more than
// 4096 characters laid out 4096 at a time, as the view lays out its pieces
// when each piece ends in a space. Lines come from a few kinds, each laid
// out once.
qsizetype PiecewiseRows(const QString& text, const QFont& font, qreal width)
{
    QHash<QString, qsizetype> known;
    const auto rows = [&](const QString& piece) {
        const auto it = known.constFind(piece);
        return it != known.cend() ? *it : *known.insert(piece, RowStarts(piece, font, width).size());
    };
    qsizetype total = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.size() <= 4096) {
            total += rows(line);
            continue;
        }
        for (qsizetype at = 0; at < line.size(); at += 4096)
            total += rows(line.mid(at, 4096));
    }
    return total;
}

// `repeats` times: Latin, Cyrillic, CJK and Hangul lines, some wider than
// the view, and a line of three 4096-character pieces whose middle one is
// CJK; about 14,700 characters a time.
QString MixedLines(int repeats)
{
    const QString latin = QStringLiteral("wxy ").repeated(1024);
    const QString cjk = QStringLiteral("中文字 ").repeated(1024);
    const QString lines = QStringLiteral(
                              "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt\n"
                              "Съешь же ещё этих мягких французских булок, да выпей чаю. AVAWAY fiffle 0123456789\n"
                              "中文字符测试，中文字符测试。日本語のテキストです。한국어 텍스트 中文字符测试，中文字符测试。\n"
                              "\tTabbed\tline «quotes» — dashes\n\nshort\n") +
                          QStringLiteral("word ").repeated(400) + QLatin1Char('\n') + latin + cjk + latin +
                          QLatin1Char('\n');
    return lines.repeated(repeats);
}

} // namespace

class PlainTextViewTest : public QObject {
    Q_OBJECT

private slots:
    void linesAndBreaks_data();
    void linesAndBreaks();
    void displayLinesFollowLayout_data();
    void displayLinesFollowLayout();
    void displayLineCountAtEveryWidth_data();
    void displayLineCountAtEveryWidth();
    void longLinesAreLaidOutInPieces();
    void countsStayExactWhateverComesMidCount_data();
    void countsStayExactWhateverComesMidCount();
    void keyboardSelection_data();
    void keyboardSelection();
    void mouseSelection();
    void selectionShowsOnlyWithFocus();
    void scrollBarsOnlyAsNeeded_data();
    void scrollBarsOnlyAsNeeded();

private:
    // A shown view of `text`, active and focused, its viewport `width` wide.
    std::unique_ptr<PlainTextView> Show(const QString& text, bool wrap, int width = 400, int height = 300);
};

std::unique_ptr<PlainTextView> PlainTextViewTest::Show(const QString& text, bool wrap, int width, int height)
{
    auto view = std::make_unique<PlainTextView>();
    view->setWordWrap(wrap);
    view->setPlainText(text);
    view->resize(width, height);
    view->show();
    view->activateWindow();
    if (!QTest::qWaitForWindowActive(view.get()))
        qFatal("the view never became active");
    view->setFocus();
    QCoreApplication::processEvents();
    return view;
}

void PlainTextViewTest::linesAndBreaks_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("held");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("no break") << QStringLiteral("abc") << QStringLiteral("abc");
    QTest::newRow("CR LF") << QStringLiteral("a\r\nb\r\n") << QStringLiteral("a\nb\n");
    QTest::newRow("lone CR and LF") << QStringLiteral("a\rb\nc") << QStringLiteral("a\nb\nc");
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringLiteral("a\n\nb");
    QTest::newRow("CR CR LF") << QStringLiteral("\r\r\n") << QStringLiteral("\n\n");
    QTest::newRow("Unicode separators") << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\nb\nc");
    QTest::newRow("only breaks") << QStringLiteral("\n\r\n\r") << QStringLiteral("\n\n\n");
}

void PlainTextViewTest::linesAndBreaks()
{
    QFETCH(QString, given);
    QFETCH(QString, held);

    for (const bool wrap : {false, true}) {
        PlainTextView view;
        view.setWordWrap(wrap);
        view.setPlainText(given);
        QCOMPARE(view.toPlainText(), held);
        const QStringList lines = held.split(QLatin1Char('\n'));
        QCOMPARE(view.lineCount(), lines.size());
        QCOMPARE(view.displayLineCount(), lines.size()); // every line short
        for (qsizetype line = 0; line < lines.size(); ++line)
            QCOMPARE(view.lineText(line).toString(), lines[line]);
    }
}

void PlainTextViewTest::displayLinesFollowLayout_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("pointSize");

    const QString phrase =
        QStringLiteral("Lorem ipsum, dolor sit — «Привет, мир!» AVAWAY Ta. To: 0123456789 fiffle ‘q’ “Ωμέγα” № ");
    const struct {
        const char* name;
        QString text;
    } texts[] = {
        {"Latin and Cyrillic at every length", GrowingLines(phrase, 170)},
        {"tabs", Repeated(QStringLiteral("ab\t"), 40, QStringLiteral("\n")) + QStringLiteral("\n\tx\t\ty")},
        {"no spaces", Repeated(QStringLiteral("x"), 60, QStringLiteral("\n")) + QLatin1Char('\n') +
                          QString(900, QLatin1Char('W'))},
        {"right to left, CJK and emoji",
         Repeated(QStringLiteral("שלום עולם "), 8, QStringLiteral("\n")) + QLatin1Char('\n') +
             Repeated(QStringLiteral("中文字符测试"), 8, QStringLiteral("\n")) + QLatin1Char('\n') +
             Repeated(QStringLiteral("😀 a "), 20, QStringLiteral("\n"))},
        {"controls and spaces", QStringLiteral("\n\n   \n \t \n\x01\x02 x\u00ad\u200b y\u2400\ufffd\nend\n")},
    };
    for (const auto& [name, text] : texts) {
        for (const int width : {150, 333, 600})
            QTest::addRow("%s, %d wide", name, width) << text << width << 8;
    }
    QTest::addRow("larger font") << GrowingLines(phrase, 120) << 333 << 14;
}

void PlainTextViewTest::displayLinesFollowLayout()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(int, pointSize);

    auto view = Show(QString(), true, width);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // a width that stays put
    QFont font = view->font();
    font.setPointSize(pointSize);
    view->setFont(font);
    view->setPlainText(text);
    QCoreApplication::processEvents();

    const QList<qsizetype> starts =
        RowStarts(view->toPlainText(), font, view->viewport()->width() - 2 * PlainTextView::kMargin);
    QCOMPARE(view->displayLineCount(), starts.size());

    // Down and Home from each display line reach the start of the next.
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    for (qsizetype row = 0; row < starts.size(); ++row) {
        QTest::keyClick(view.get(), Qt::Key_Home);
        QCOMPARE(view->cursorPosition(), starts[row]);
        QTest::keyClick(view.get(), Qt::Key_Down);
    }
    QCOMPARE(view->cursorPosition(), view->toPlainText().size());
}

void PlainTextViewTest::displayLineCountAtEveryWidth_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<bool>("italic");

    QTest::newRow("8 points") << 8 << false;
    QTest::newRow("20 points, italic") << 20 << true; // glyphs that overhang their advance
}

void PlainTextViewTest::displayLineCountAtEveryWidth()
{
    QFETCH(int, pointSize);
    QFETCH(bool, italic);

    // Line ends that fall a pixel either side of the width, at every width.
    const QString text = GrowingLines(QStringLiteral("Wolf fiffle AVA Ta, «ёлка» f/ "), 60);
    auto view = Show(text, true);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font = view->font();
    font.setPointSize(pointSize);
    font.setItalic(italic);
    view->setFont(font);
    for (int width = 60; width < 60 + 20 * pointSize; ++width) {
        view->resize(width + view->width() - view->viewport()->width(), 300);
        const qsizetype expected =
            RowStarts(text, font, view->viewport()->width() - 2 * PlainTextView::kMargin).size();
        QVERIFY2(view->displayLineCount() == expected, qPrintable(QString::number(width)));
    }
}

void PlainTextViewTest::longLinesAreLaidOutInPieces()
{
    // 11 800 and 9 000 characters, each laid out in three pieces.
    const QString words = Repeated(QStringLiteral("word"), 7, QStringLiteral(" ")).repeated(100);
    const QString unbroken(9000, QLatin1Char('m'));
    const QString text = QStringLiteral("start\n") + words + QLatin1Char('\n') + unbroken + QStringLiteral("\nend");
    const qsizetype wordsStart = 6;
    const qsizetype wordsEnd = wordsStart + words.size();

    // Without wrapping: one display line each, scrolled sideways to the caret.
    // Every display line is walked below, each step laying out a whole
    // piece: a wide view keeps the walk short, and still gives each piece
    // several display lines.
    auto view = Show(text, false, 1600);
    QCOMPARE(view->displayLineCount(), 4);
    view->setCursorPosition(wordsStart);
    QTest::keyClick(view.get(), Qt::Key_End);
    QCOMPARE(view->cursorPosition(), wordsEnd);
    QVERIFY(view->horizontalScrollBar()->value() > 0);
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ShiftModifier);
    QCOMPARE(view->selectedText(), words);
    QCOMPARE(view->horizontalScrollBar()->value(), 0);

    // Down keeps the caret where it stands on screen, in the third piece of
    // one line and the first of the next.
    const QFontMetricsF metrics(view->font());
    const qsizetype column = 9000;
    view->setCursorPosition(wordsStart + column);
    const int scrolled = view->horizontalScrollBar()->value();
    QTest::keyClick(view.get(), Qt::Key_Down);
    const qreal expected = metrics.horizontalAdvance(words.left(column)) / metrics.horizontalAdvance(QLatin1Char('m'));
    QVERIFY2(qAbs(view->cursorPosition() - (wordsEnd + 1) - expected) < 3, qPrintable(QString::number(expected)));
    QVERIFY(qAbs(view->horizontalScrollBar()->value() - scrolled) < 20);

    // Wrapped: every display line is reached once, in order, to the end.
    view->setWordWrap(true);
    const qsizetype rows = view->displayLineCount();
    const qsizetype laidOut = RowStarts(text, view->font(), view->viewport()->width() - 2 * PlainTextView::kMargin).size();
    // A piece starts a display line of its own; the lines are cut in 3 each.
    QVERIFY2(rows >= laidOut && rows <= laidOut + 4, qPrintable(QStringLiteral("%1 / %2").arg(rows).arg(laidOut)));
    QTest::keyClick(view.get(), Qt::Key_Home, Qt::ControlModifier);
    qsizetype previous = -1;
    for (qsizetype row = 0; row < rows; ++row) {
        QTest::keyClick(view.get(), Qt::Key_Home);
        QVERIFY2(view->cursorPosition() > previous, qPrintable(QString::number(row)));
        previous = view->cursorPosition();
        QTest::keyClick(view.get(), Qt::Key_Down);
    }
    QCOMPARE(view->cursorPosition(), text.size());
    QCOMPARE(view->toPlainText(), text);
}

void PlainTextViewTest::countsStayExactWhateverComesMidCount_data()
{
    QTest::addColumn<int>("repeats");

    QTest::newRow("counted between events") << 2;
    QTest::newRow("counted on worker threads") << 600; // 8.8 million characters
}

void PlainTextViewTest::countsStayExactWhateverComesMidCount()
{
    QFETCH(int, repeats);

    const QString text = MixedLines(repeats);
    auto view = Show(QString(), false);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const auto expected = [&view](const QString& shown) {
        return PiecewiseRows(shown, view->font(), view->viewport()->width() - 2 * PlainTextView::kMargin);
    };

    // Counted ahead with wrapping off, then wrapping on.
    view->setPlainText(text);
    QTRY_VERIFY_WITH_TIMEOUT(!view->counting(), 60000);
    view->setWordWrap(true);
    QVERIFY(view->displayLinesKnown());
    QCOMPARE(view->displayLineCount(), expected(text));

    // Resized, and resized again before the count for the first width is
    // done: the count is for the width the view ends up at.
    view->resize(250, 300);
    const bool interrupted = view->counting();
    view->resize(333, 300);
    QCOMPARE(view->displayLineCount(), expected(text));
    if (repeats > 2)
        QVERIFY(interrupted); // or the text is too small to test this here

    // A new text in the middle of a count.
    view->resize(420, 300);
    const QString other = MixedLines(repeats / 2 + 1);
    view->setPlainText(other);
    QCOMPARE(view->displayLineCount(), expected(other));
}

void PlainTextViewTest::keyboardSelection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("position");

    const QString lines = QStringLiteral("abcd\nabcd\nabcd");
    const auto shift = [](Qt::Key key) { return QKeyCombination(Qt::ShiftModifier, key); };
    using Keys = QList<QKeyCombination>;
    QTest::newRow("down keeps the column") << lines << 2 << Keys{shift(Qt::Key_Down)} << QStringLiteral("cd\nab") << 7;
    QTest::newRow("down twice from the start")
        << lines << 0 << Keys{shift(Qt::Key_Down), shift(Qt::Key_Down)} << QStringLiteral("abcd\nabcd\n") << 10;
    QTest::newRow("up past the top") << lines << 7 << Keys{shift(Qt::Key_Up), shift(Qt::Key_Up)}
                                     << QStringLiteral("abcd\nab") << 0;
    QTest::newRow("left over a line break") << lines << 5 << Keys{shift(Qt::Key_Left)} << QStringLiteral("\n") << 4;
    QTest::newRow("end and home") << lines << 7 << Keys{shift(Qt::Key_End)} << QStringLiteral("cd") << 9;
    QTest::newRow("to the end of the text")
        << lines << 3 << Keys{QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_End)}
        << QStringLiteral("d\nabcd\nabcd") << 14;
    QTest::newRow("word by word") << QStringLiteral("one two three") << 0
                                  << Keys{QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Right),
                                          QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Right)}
                                  << QStringLiteral("one two ") << 8;
    QTest::newRow("select all") << lines << 6 << Keys{QKeyCombination(Qt::ControlModifier, Qt::Key_A)} << lines << 14;
    QTest::newRow("left ends a selection at its start")
        << lines << 2 << Keys{shift(Qt::Key_Down), QKeyCombination(Qt::Key_Left)} << QString() << 2;
    QTest::newRow("right ends a selection at its end")
        << lines << 7 << Keys{shift(Qt::Key_Up), QKeyCombination(Qt::Key_Right)} << QString() << 7;
    QTest::newRow("a surrogate pair is one step") << QStringLiteral("a😀b") << 1 << Keys{shift(Qt::Key_Right)}
                                                  << QStringLiteral("😀") << 3;
    QTest::newRow("page down goes to the last line")
        << lines << 1 << Keys{shift(Qt::Key_PageDown)} << QStringLiteral("bcd\nabcd\na") << 11;
}

void PlainTextViewTest::keyboardSelection()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, selected);
    QFETCH(int, position);

    auto view = Show(text, false);
    view->setCursorPosition(start);
    for (const QKeyCombination key : keys)
        QTest::keyClick(view.get(), key.key(), key.keyboardModifiers());
    QCOMPARE(view->selectedText(), selected);
    QCOMPARE(view->cursorPosition(), position);
}

void PlainTextViewTest::mouseSelection()
{
    auto view = Show(QStringLiteral("one two three\nfour\nfive six"), false);
    QWidget* area = view->viewport();
    const QFontMetrics metrics(view->font());
    const auto lineY = [&](int line) { return PlainTextView::kMargin + line * metrics.height() + metrics.height() / 2; };
    const int farRight = area->width() - 2;

    // From the left edge of the first line to beyond the end of the last.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(1, lineY(0)));
    QTest::mouseMove(area, QPoint(farRight, lineY(2)));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(farRight, lineY(2)));
    QCOMPARE(view->selectedText(), view->toPlainText());

    // From beyond the end of a line to the start of the next: its break.
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(farRight, lineY(1)));
    QTest::mouseMove(area, QPoint(1, lineY(2)));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(1, lineY(2)));
    QCOMPARE(view->selectedText(), QStringLiteral("\n"));

    // Shift and a click stretch the selection from where it began.
    QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, QPoint(farRight, lineY(0)));
    QCOMPARE(view->selectedText(), QStringLiteral("\nfour"));

    // A double click takes the word under the mouse.
    const int insideTwo = PlainTextView::kMargin + metrics.horizontalAdvance(QStringLiteral("one tw"));
    QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(insideTwo, lineY(0)));
    QCOMPARE(view->selectedText(), QStringLiteral("two"));
}

void PlainTextViewTest::selectionShowsOnlyWithFocus()
{
    auto view = Show(QStringLiteral("selected text\nand more of it"), false);
    const QColor highlight = view->palette().color(QPalette::Highlight);
    QCOMPARE(PixelsOf(view->viewport()->grab().toImage(), highlight), 0);

    view->selectAll();
    QVERIFY(PixelsOf(view->viewport()->grab().toImage(), highlight) > 100);

    view->clearFocus();
    QVERIFY(!view->hasFocus());
    QCOMPARE(PixelsOf(view->viewport()->grab().toImage(), highlight), 0);
    QCOMPARE(view->selectedText(), view->toPlainText());

    view->setFocus();
    QVERIFY(PixelsOf(view->viewport()->grab().toImage(), highlight) > 100);
}

void PlainTextViewTest::scrollBarsOnlyAsNeeded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("horizontal");

    const QString wide = QStringLiteral("wide ").repeated(1000);
    const QString tall = QStringLiteral("line\n").repeated(100);
    QTest::newRow("short") << QStringLiteral("a\nb") << false << false << false;
    QTest::newRow("wide") << wide << false << false << true;
    QTest::newRow("tall") << tall << false << true << false;
    QTest::newRow("wide and tall") << tall + wide << false << true << true;
    QTest::newRow("wide, wrapped") << wide << true << true << false;
    QTest::newRow("short, wrapped") << QStringLiteral("a\nb") << true << false << false;
}

void PlainTextViewTest::scrollBarsOnlyAsNeeded()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(bool, vertical);
    QFETCH(bool, horizontal);

    auto view = Show(text, wrap);
    QCoreApplication::processEvents();
    QCOMPARE(view->verticalScrollBar()->isVisible(), vertical);
    QCOMPARE(view->horizontalScrollBar()->isVisible(), horizontal);
}

QTEST_MAIN(PlainTextViewTest)
#include "test_plain_text_view.moc"
