// The help window driven through its real widgets on the offscreen platform.

#include "qt/Unit2.h"

#include "qt/ApplicationTitle.h"
#include "qt/WindowShow.h"
#include "support/RecordingDesktop.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QUrlQuery>

#include <memory>

namespace {

// The title the application starts with in these tests. cleanup puts it back after any test that
// changed it.
const QString StartupTitle = QStringLiteral("Sveltra  ver 1.1");
// Both address strings come from macros. initTestCase requires capitals in each one.
const QString SiteAddress = QStringLiteral(SVELTRA_SITE_ADDRESS);
const QString MailAddress = QStringLiteral(SVELTRA_MAIL_ADDRESS);

// The usage text; a row covers the lines first..last.
struct HelpLines {
    // first and last are 1-based line numbers. A row with first below last stands for a run of
    // identical lines, all empty here.
    int first;
    int last;
    // UTF-16 text that each covered line must equal exactly, trailing spaces included.
    const char16_t* text;
};
const HelpLines HelpText[] = {
    {1, 5, u""},
    {6, 6, u"     Программа предназначена для массового или "},
    {7, 7, u" одиночного оптимизирования HTML-фалов."},
    {8, 8, u""},
    {9, 9, u"     Для оптимизации всех HTML-файлов"},
    {10, 10, u" заданной папки :"},
    {11, 11, u"     - Укажите папку с HTML-файлами."},
    {12, 12, u"     - Введите тип файлов для указанной папки"},
    {13, 13, u"       (не обязательно)."},
    {14, 14, u"     - Выберите действия по оптимизации для всех "},
    {15, 15, u"       HTML-файлов."},
    {16, 16, u"     - Нажмите кнопку \"Оптимизировать все файлы\"."},
    {17, 17, u""},
    {18, 18, u"     Для оптимизации заданного HTML-файла :"},
    {19, 19, u"     - Укажите папку с HTML-файлом."},
    {20, 20, u"     - Введите тип файлов для указанной папки"},
    {21, 21, u"       (не обязательно)."},
    {22, 22, u"     - Выберите нужный файл в указанной папке."},
    {23, 23, u"     - Выберите действия по оптимизации для выбранного "},
    {24, 24, u"       HTML-файла."},
    {25, 25, u"     - Нажмите кнопку \"Оптимизировать выбранный "},
    {26, 26, u"       файл\"."},
    {27, 27, u""},
    {28, 28, u"     Описание действий по оптимизации :"},
    {29, 29, u"     - Убрать ведущие и ведомые пробелы строк."},
    {30, 30, u" Будут удалены знаки пробелов и табуляции в начале"},
    {31, 31, u" и в конце каждой строки."},
    {32, 32, u"     - Убрать лишние пробелы и табуляции."},
    {33, 33, u" Будут заменены табуляции пробелами и удалены "},
    {34, 34, u" лишние подряд идущие пробелы."},
    {35, 35, u"     - Убрать комментарии."},
    {36, 36, u" Будут удалены комментарии \"<!-- ... -->\". Некоторые "},
    {37, 37, u" комментарии содержат рабочий фрагмент HTML-кода, "},
    {38, 38, u" который удалять не следует."},
    {39, 39, u"     - Убрать пустые строки."},
    {40, 40, u" Будут удалены строки не содержащие элементов "},
    {41, 41, u" HTML-кода, даже если в них содержатся только "},
    {42, 42, u" символы пробелов и табуляции."},
    {43, 43, u"     - Убрать символы перевода строки."},
    {44, 44, u" Будут удалены символы перевода строки. Таким "},
    {45, 45, u" образом, весь HTML-код страницы будет \"вытянут\" в "},
    {46, 46, u" одну строку."},
    {47, 47, u""},
    {48, 48, u"     Для просмотра заданного HTML-файла"},
    {49, 49, u" в обозревателе :"},
    {50, 50, u"     - Укажите папку с HTML-файлом."},
    {51, 51, u"     - Введите тип файлов для указанной папки"},
    {52, 52, u"       (не обязательно)."},
    {53, 53, u"     - Выберите нужный файл в указанной папке."},
    {54, 54, u"     - Нажмите кнопку \"Просмотр в обозревателе\"."},
    {55, 55, u""},
    {56, 56, u"     Для просмотра текста заданного HTML-файла :"},
    {57, 57, u"     - Укажите папку с HTML-файлом."},
    {58, 58, u"     - Введите тип файлов для указанной папки"},
    {59, 59, u"       (не обязательно)."},
    {60, 60, u"     - Выберите нужный файл в указанной папке."},
    {61, 61, u"     - Нажмите кнопку \"Просмотр текста\"."},
    {62, 62, u"     В окне просмотра в правой части панели "},
    {63, 63, u" инструментов приведен размер просматриваемого "},
    {64, 64, u" HTML-файла и количество его строк."},
    {65, 65, u"     Нажатием кнопок \"Предыдущий файл (Ctrl+Влево)\" и "},
    {66, 66, u" \"Следующий файл (Ctrl+Вправо)\" можно просмотреть "},
    {67, 67, u" текст всех файлов указанной папки."},
    {68, 68, u"     Для включения / отключения режима переноса строк "},
    {69, 69, u" нажмите кнопку \"Перенос строк (Ctrl+W)\"."},
    {70, 70, u"     Для выхода из окна просмотра нажмите кнопку "},
    {71, 71, u" \"Закрыть просмотр (Escape)\"."},
    {72, 73, u""},
    {74, 74, u"     - - - "},
    {75, 75, u"     Автор не несет ответственности за моральный и "},
    {76, 76, u" материальный ущерб, связанный с использованием "},
    {77, 77, u" данной программы."},
    {78, 79, u""},
};
// The help box's block count, equal to the last row's last line.
constexpr int HelpLineCount = 79;

} // namespace

class HelpWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void helpText_data();
    void helpText();
    void frame();
    void headerStrip();
    void hints();
    void links_data();
    void links();
    void firstShowFocusesTextStart();
    void escapeHidesAndShowKeepsState_data();
    void escapeHidesAndShowKeepsState();
    void headerClickLeavesFocusInText();
    void typingChangesNothing_data();
    void typingChangesNothing();

private:
    // Shows the form through the project's ShowWindow and makes it the active window, then waits
    // for activation so the focus checks that follow see where focus lands.
    void showActive();
    // Finds a widget under the form by object name and type. A miss ends the whole run with
    // qFatal, so no test goes on with a null pointer.
    template <typename T> T* child(const char* name)
    {
        auto* widget = form->findChild<T*>(QLatin1StringView(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }

    // Rebuilt in init for every test function and data row.
    std::unique_ptr<TForm2> form;
    // These point into the form's children and are valid only until cleanup resets form.
    QPlainTextEdit* memo1 = nullptr;
    QPlainTextEdit* memo2 = nullptr;
    QLabel* site = nullptr;
    QLabel* post = nullptr;
};

void HelpWindowTest::initTestCase()
{
    // Sets the title explicitly, so the first test sees the same title as every later one.
    sveltra::setApplicationTitle(StartupTitle);
    // Both addresses must carry capitals, or the lower-casing checks prove nothing.
    QVERIFY(SiteAddress != SiteAddress.toLower());
    // With lowercase-only addresses, the toLower comparisons in links would pass even without
    // lowering.
    QVERIFY(MailAddress != MailAddress.toLower());
}

void HelpWindowTest::init()
{
    form = std::make_unique<TForm2>();
    // Building a TForm2 must point the global Form2 at it. cleanup checks that destroying it
    // clears Form2 again.
    QCOMPARE(Form2, form.get());
    memo1 = child<QPlainTextEdit>("Memo1");
    memo2 = child<QPlainTextEdit>("Memo2");
    site = child<QLabel>("SText_Site");
    post = child<QLabel>("SText_Post");
}

void HelpWindowTest::cleanup()
{
    // The title is restored before the form is destroyed, so a title changed by links does not
    // carry over.
    sveltra::setApplicationTitle(StartupTitle);
    form.reset();
    QCOMPARE(Form2, nullptr);
}

void HelpWindowTest::showActive()
{
    sveltra::ShowWindow(form.get());
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
}

void HelpWindowTest::helpText_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("text");
    // Expands each row into one data row per covered line, named "line N". Rows 1–5 and 72–73 each
    // give several.
    for (const HelpLines& row : HelpText) {
        for (int line = row.first; line <= row.last; ++line)
            QTest::addRow("line %d", line) << line << QString::fromUtf16(row.text);
    }
}

void HelpWindowTest::helpText()
{
    QFETCH(int, line);
    QFETCH(QString, text);
    // The block count is checked on every row, so a missing or extra line fails every data row.
    QCOMPARE(memo1->blockCount(), HelpLineCount);
    // Blocks are numbered from 0 while the table's lines start at 1.
    const QTextBlock block = memo1->document()->findBlockByNumber(line - 1);
    QCOMPARE(block.text(), text);

    // Laid out by the help box itself at the window's fixed size, in whatever
    // face stands in for the design face, the line takes one display line.
    showActive();
    // A QPlainTextEdit document uses QPlainTextDocumentLayout. ensureBlockLayout forces this one
    // block to be laid out, so lineCount reports its real number of wrapped lines.
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo1->document()->documentLayout());
    QVERIFY(layout);
    layout->ensureBlockLayout(block);
    QCOMPARE(block.layout()->lineCount(), 1);
}

void HelpWindowTest::frame()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Помощь"));
    // Minimum and maximum both equal the fixed 392×423 size, and no maximize button is offered.
    QCOMPARE(form->size(), QSize(392, 423));
    QCOMPARE(form->minimumSize(), form->size());
    QCOMPARE(form->maximumSize(), form->size());
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Hiding the help window must never end the program.
    QVERIFY(!form->testAttribute(Qt::WA_QuitOnClose));

    // The text box fills the form's whole client area.
    QCOMPARE(memo1->geometry(), form->rect());
    QVERIFY(memo1->isReadOnly());
    QCOMPARE(memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo1->wordWrapMode(), QTextOption::WordWrap);
    // The background is 0,128,128 and the text 255,255,0, so both colours are pinned exactly.
    QCOMPARE(memo1->palette().color(QPalette::Base), QColor(0, 128, 128));
    QCOMPARE(memo1->palette().color(QPalette::Text), QColor(255, 255, 0));

    QVERIFY(memo2->isReadOnly());
    // The strip shows an arrow rather than a text cursor, while both links show a pointing hand.
    QCOMPARE(memo2->viewport()->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(site->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(post->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(post->text(), QStringLiteral("Команда Sveltra"));
    QCOMPARE(child<QLabel>("SText_PName")->text(), StartupTitle);
}

void HelpWindowTest::headerStrip()
{
    showActive();
    // The strip holds 3 empty blocks and then a fourth that carries all its text.
    QCOMPARE(memo2->blockCount(), 4);
    for (int line = 0; line < 3; ++line)
        QCOMPARE(memo2->document()->findBlockByNumber(line).text(), QString());
    const QString fourth = memo2->document()->findBlockByNumber(3).text();
    // The 98 characters are 5 spaces, a word up to townEnd, a run of 80 spaces, and then text from
    // dateStart to the end of the line.
    QCOMPARE(fourth.size(), 98);
    QVERIFY(fourth.startsWith(QString(5, QLatin1Char(' '))) && fourth.at(5) != QLatin1Char(' '));
    const qsizetype townEnd = fourth.indexOf(QLatin1Char(' '), 5);
    const QString run(80, QLatin1Char(' '));
    QCOMPARE(fourth.mid(townEnd, 80), run);
    const qsizetype dateStart = townEnd + 80;
    QVERIFY(fourth.at(dateStart) != QLatin1Char(' '));

    // Where the strip's fourth line lands on the window, against the mail link.
    const auto at = [&](qsizetype position) {
        // Turns a character position in the fourth line into its caret rectangle in form
        // coordinates, so it can be compared with the mail label's geometry.
        QTextCursor cursor(memo2->document()->findBlockByNumber(3));
        cursor.setPosition(cursor.block().position() + int(position));
        return QRect(memo2->viewport()->mapTo(form.get(), memo2->cursorRect(cursor).topLeft()),
                     memo2->cursorRect(cursor).size());
    };
    const QRect link = post->geometry();
    // The word before the spaces must end left of the link, and the text after them must start
    // right of it, so the link sits over the gap.
    QVERIFY2(at(townEnd).left() < link.left(), "the town reaches under the mail link");
    QVERIFY2(at(dateStart).left() > link.right(), "the date starts under the mail link");
    QVERIFY2(at(fourth.size()).left() <= memo2->geometry().right(), "the date runs out of the strip");
    // The link lies at the same height as the fourth line.
    QVERIFY(link.contains(link.center().x(), at(dateStart).center().y()));

    // The help text's first paragraph starts just below the strip.
    const auto blockTop = [&](int block) {
        // Returns the top of a block's caret in form coordinates.
        const QRect caret = memo1->cursorRect(QTextCursor(memo1->document()->findBlockByNumber(block)));
        return memo1->viewport()->mapTo(form.get(), caret.topLeft()).y();
    };
    QVERIFY(blockTop(4) < memo2->geometry().bottom());
    QVERIFY(blockTop(5) >= memo2->geometry().bottom());
}

void HelpWindowTest::hints()
{
    // The site label shows the address with its capitals.
    QCOMPARE(site->text(), SiteAddress);
    QCOMPARE(site->toolTip(), QStringLiteral("Посетить сайт:  ") + SiteAddress);
    QCOMPARE(post->toolTip(), QStringLiteral("Написать мне:  ") + MailAddress);
    QCOMPARE(memo1->toolTip(), QString());
    QCOMPARE(memo2->toolTip(), QString());
}

void HelpWindowTest::links_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("encodedSubject");
    // The space, &, = and # in the title are all percent-encoded, so the subject cannot split the
    // query or start a fragment.
    QTest::newRow("start-up title") << StartupTitle << QByteArray("?subject=Sveltra%20%20ver%201.1");
    QTest::newRow("query delimiters") << QStringLiteral("Q&A=1 #2") << QByteArray("?subject=Q%26A%3D1%20%232");
}

void HelpWindowTest::links()
{
    QFETCH(QString, title);
    QFETCH(QByteArray, encodedSubject);
    sveltra::test::RecordingDesktop desktop;
    sveltra::setApplicationTitle(title);
    showActive();

    QTest::mouseClick(site, Qt::LeftButton, {}, site->rect().center());
    QCOMPARE(desktop.urls.size(), size_t(1));
    QCOMPARE(desktop.urls[0].toString(), QStringLiteral("http://") + SiteAddress.toLower());
    QCOMPARE(site->text(), SiteAddress);

    QTest::mouseClick(post, Qt::LeftButton, {}, post->rect().center());
    QCOMPARE(desktop.urls.size(), size_t(2));
    const QUrl mail = desktop.urls[1];
    // The mailto URL uses the lower-cased address plus a subject taken from the current title,
    // compared as encoded bytes.
    QCOMPARE(mail.toEncoded(), "mailto:" + MailAddress.toLower().toUtf8() + encodedSubject);
    // Decoding the subject gives back the exact title.
    QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), title);

    // The strip and the text are no links.
    QTest::mouseClick(memo2->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    // Clicks on the strip and on the text open nothing, so the URL count stays at 2.
    QTest::mouseClick(memo1->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    QCOMPARE(desktop.urls.size(), size_t(2));
    QVERIFY(desktop.errors.isEmpty());
}

void HelpWindowTest::firstShowFocusesTextStart()
{
    showActive();
    // The first show puts focus in the text with the caret at position 0 and the view scrolled to
    // the top.
    QCOMPARE(QApplication::focusWidget(), memo1);
    QCOMPARE(memo1->textCursor().position(), 0);
    QCOMPARE(memo1->verticalScrollBar()->value(), 0);
}

void HelpWindowTest::escapeHidesAndShowKeepsState_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // Escape hides the window whatever modifiers are held with it.
    QTest::newRow("alone") << Qt::KeyboardModifiers();
    QTest::newRow("shift") << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("ctrl") << Qt::KeyboardModifiers(Qt::ControlModifier);
    QTest::newRow("ctrl+alt+shift") << (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
}

void HelpWindowTest::escapeHidesAndShowKeepsState()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    showActive();
    // The window is moved after showing, so the check below proves its place survives hiding.
    form->move(form->pos() + QPoint(40, 30)); // where the user dragged it
    QScrollBar* scroll = memo1->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QTextCursor caret(memo1->document()->findBlockByNumber(40));
    caret.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 5);
    memo1->setTextCursor(caret);
    // Scrolls to half the maximum, which is non-zero because the text is taller than the view.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();
    const QPoint place = form->pos();

    // Escape only hides the form; the object lives on, so the next show finds the same widgets.
    QTest::keyClick(memo1, Qt::Key_Escape, modifiers);
    QVERIFY(!form->isVisible());

    showActive();
    // Showing again keeps the position, scroll, selection and focus that were left behind.
    QCOMPARE(form->pos(), place);
    QCOMPARE(scroll->value(), scrolled);
    QCOMPARE(memo1->textCursor().anchor(), caret.anchor());
    QCOMPARE(memo1->textCursor().position(), caret.position());
    QCOMPARE(QApplication::focusWidget(), memo1);
}

void HelpWindowTest::headerClickLeavesFocusInText()
{
    showActive();
    QTextCursor caret(memo1->document()->findBlockByNumber(30));
    memo1->setTextCursor(caret);

    // Focus arriving at the strip by any road goes on to the text.
    memo2->setFocus(Qt::OtherFocusReason);
    // Focus given to the strip moves on to the text at once.
    QCOMPARE(QApplication::focusWidget(), memo1);

    // Clearing focus first leaves the click below as the only way focus can arrive.
    memo1->clearFocus();
    QCOMPARE(QApplication::focusWidget(), nullptr);
    QTest::mouseClick(memo2->viewport(), Qt::LeftButton, {}, QPoint(60, 40));
    QCOMPARE(QApplication::focusWidget(), memo1);
    // The click does not move the caret set before it.
    QCOMPARE(memo1->textCursor().position(), caret.position());
}

void HelpWindowTest::typingChangesNothing_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("letters") << QKeySequence(QStringLiteral("A, B, C"));
    QTest::newRow("return") << QKeySequence(Qt::Key_Return);
    QTest::newRow("select all, delete") << QKeySequence(QStringLiteral("Ctrl+A, Del"));
    QTest::newRow("select all, backspace") << QKeySequence(QStringLiteral("Ctrl+A, Backspace"));
    QTest::newRow("select all, cut") << QKeySequence(QStringLiteral("Ctrl+A, Ctrl+X"));
    // Tries both paste shortcuts, with the clipboard primed in the test.
    QTest::newRow("paste") << QKeySequence(QStringLiteral("Ctrl+V, Shift+Ins"));
    QTest::newRow("undo") << QKeySequence(QStringLiteral("Ctrl+Z"));
    QTest::newRow("tab") << QKeySequence(Qt::Key_Tab);
    // Back tab is sent as Shift with Key_Backtab.
    QTest::newRow("back tab") << QKeySequence(Qt::SHIFT | Qt::Key_Backtab);
}

void HelpWindowTest::typingChangesNothing()
{
    QFETCH(QKeySequence, keys);
    sveltra::test::RecordingDesktop desktop;
    // The clipboard is non-empty, so a paste accepted by either box would change its text.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    showActive();
    const QString text = memo1->toPlainText();
    const QString header = memo2->toPlainText();

    // Each key goes to whichever widget has focus right then, so if Tab moved focus, later keys
    // would land elsewhere and the focus check would catch it.
    for (int i = 0; i < keys.count(); ++i)
        QTest::keyClick(QApplication::focusWidget(), keys[i].key(), keys[i].keyboardModifiers());

    QCOMPARE(memo1->toPlainText(), text);
    QCOMPARE(memo2->toPlainText(), header);
    // Tab and back tab leave focus in the text.
    QCOMPARE(QApplication::focusWidget(), memo1);
    QVERIFY(form->isVisible());
    // No key opened a link.
    QVERIFY(desktop.urls.empty());
}

// Creates the application and runs each private slot as a test, with init and cleanup around every
// one.
QTEST_MAIN(HelpWindowTest)
#include "test_help_window.moc"
