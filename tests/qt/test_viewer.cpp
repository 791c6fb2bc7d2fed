// The text viewer, driven through the main window's file list and the
// viewer's own buttons and keys, on real files in a temporary folder.

#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"
#include "qt/PlainTextView.h"
#include "qt/Startup.h"
#include "qt/Unit1.h"
#include "qt/Unit3.h"
#include "support/FindWidget.h"
#include "support/IndependentLayout.h"
#include "support/RecordingDesktop.h"
#include "support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextLayout>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <memory>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// Prefix of the count label while wrapping is off; tests append the expected number, and read a
// shown number back by cutting this prefix off with mid().
const QString kLinesUnwrapped = QStringLiteral("Всего строк без учета переноса -  ");
// Prefix of the count label while wrapping is on; when the viewer has not yet counted the wrapped
// lines, the label shows this prefix alone (see wrappedCountShownIsExact).
const QString kLinesWrapped = QStringLiteral("Всего строк с учетом переноса -  ");

// The size label's exact text for a given byte count, padding included, so comparisons check the
// whole label and not just the number.
QString SizeText(int bytes)
{
    return QStringLiteral("Размер файла -  ") + QString::number(bytes) + QStringLiteral(" Байт.    ");
}

// The viewer's expected window title for a file, which carries the full path as given to the
// viewer.
QString Caption(const QString& path) { return QStringLiteral("Просмотр файла - ") + path; }

// The display lines of the text area's text at its present width, laid out
// afresh, not counting an empty last line.
int DisplayLines(const sveltra::PlainTextView* text)
{
    // The width the lines are laid out in is the viewport less the view's margin on each side, so
    // this count agrees with what the view wraps to.
    const qreal width = text->viewport()->width() - 2 * sveltra::PlainTextView::kMargin;
    const QString all = text->toPlainText();
    const auto count = static_cast<int>(sveltra::test::RowStarts(all, text->font(), width).size());
    // A trailing line break leaves an empty last row, and an empty text still yields one row; the
    // viewer counts neither, so one is taken off.
    return all.endsWith(QLatin1Char('\n')) || all.isEmpty() ? count - 1 : count;
}

} // namespace

// Every test drives the same two windows, created once: Form1 with its file list and Form3, the
// viewer. Wrap state, size and position therefore carry over between tests, which is why tests
// that resize put the viewer back to 600 by 450 before they end.
class ViewerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    // Runs first because test slots run in declaration order, so it sees the viewer's first show,
    // before any test has moved it.
    void firstShowIsCentredAndActive();
    // Each _data function feeds rows to the test of the same name, read there with QFETCH; init
    // runs before every row, so each row gets a fresh folder.
    void sizeAndLineCount_data();
    void sizeAndLineCount();
    void encodingAsABrowserDecides_data();
    void encodingAsABrowserDecides();
    void labelsKeepTheirTextWidth_data();
    void labelsKeepTheirTextWidth();
    void busyPointerWhileLoading();
    void wrappedCountFollowsWidth();
    void wrappedCountShownIsExact();
    void previousAndNextStepThroughTheList();
    void previousAndNextBeepOnAnEmptyList();
    void shortcutsComeBeforeTheTextArea();
    void copyPutsTheSelectionOnTheClipboard();
    void rightClickOpensTheCopyMenu();
    void escapeHidesAndTheNextLoadShowsItInPlace();
    void loadIntoVisibleViewerKeepsMainWindowActive();
    void fileDeletedAfterListing();
    void fileThatCannotBeOpened();
    void toolButtonsHavePictures();
    void textAreaIsLightGreyInTheWindowsFont();
    void captionShowsAPathAsItStands();

private:
    // Writes the files into a fresh folder and lists it in the main window.
    void List(const std::vector<std::pair<QString, QByteArray>>& files);
    // Only valid after init has created folder_ for the current test.
    QString PathOf(const QString& name) const { return folder_->path(name); }
    // What the main window's "view text" button does.
    void ViewSelected(int index);
    void SetWrap(bool on);
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Finds a child of the viewer by object name; a missing name ends the whole run with qFatal,
    // since every caller dereferences the result.
    template <typename T>
    T* Child(const char* name) const
    {
        T* child = Form3->findChild<T*>(QString::fromLatin1(name));
        if (!child)
            qFatal("viewer has no %s", name);
        return child;
    }
    sveltra::PlainTextView* Text() const { return Child<sveltra::PlainTextView>("REdit"); }
    // The file list belongs to the main window, not the viewer, so it is looked up in Form1.
    sveltra::FileListBox* FileList() const { return sveltra::test::FindWidget<sveltra::FileListBox>(Form1, "FLBox"); }
    QString SizeLabel() const { return Child<QLabel>("Lab_Size")->text(); }
    QString CountLabel() const { return Child<QLabel>("Lab_SCount")->text(); }

    // Records what the program reports: errors, messages, beeps and clipboard text. init clears
    // it, so each test's counts start from zero.
    sveltra::test::RecordingDesktop desktop_;
    // The working directory for the whole run, set before the windows are created.
    sveltra::test::TempFolder startFolder_;
    // Replaced in init for every test and row; previousAndNextBeepOnAnEmptyList also replaces it
    // mid-test to list an empty folder.
    std::unique_ptr<sveltra::test::TempFolder> folder_;
};

void ViewerTest::initTestCase()
{
    // Set before CreateApplicationWindows, so the windows start with their working directory in an
    // empty temporary folder.
    QVERIFY(QDir::setCurrent(startFolder_.root()));
    CreateApplicationWindows();
    QVERIFY(Form1 && Form3);
    // The viewer starts hidden; it appears only when a file is viewed.
    QVERIFY(!Form3->isVisible());
    Form1->show();
    // The main window has to be exposed before the tests can switch activation between it and the
    // viewer.
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
}

void ViewerTest::init()
{
    desktop_.clear();
    folder_ = std::make_unique<sveltra::test::TempFolder>();
}

void ViewerTest::List(const std::vector<std::pair<QString, QByteArray>>& files)
{
    for (const auto& [name, bytes] : files) {
        QFile file(PathOf(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // The list reads the folder when pointed at it, so the files have to be written first; the
    // count check then shows each written file got listed.
    FileList()->SetDirectory(folder_->root());
    QCOMPARE(FileList()->Count(), int(files.size()));
}

void ViewerTest::ViewSelected(int index)
{
    FileList()->SetItemIndex(index);
    // Runs the main window's button handler under runGuarded; a load that fails shows up
    // afterwards as an entry in desktop_.errors, which tests check.
    sveltra::runGuarded(Form1, [] { Form1->TBut_TextClick(); });
}

void ViewerTest::SetWrap(bool on)
{
    // Triggering the action flips the state, so it is triggered only when the button differs from
    // what is wanted; calling twice with the same value changes nothing.
    if (Child<QToolButton>("TBut_Wrap")->isChecked() != on)
        Child<QAction>("N_Wrap")->trigger();
    QCOMPARE(Child<QToolButton>("TBut_Wrap")->isChecked(), on);
}

void ViewerTest::Press(int key, Qt::KeyboardModifiers modifiers)
{
    // The offscreen platform keeps a window that was hidden as its focus
    // window, so showing it again does not make it the active window anew.
    if (QApplication::activeWindow() != Form3) {
        // Activating the main window and then the viewer makes the viewer the active window anew,
        // so its shortcuts receive the key.
        Form1->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form1));
        Form3->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Form3));
    }
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form3));
    // Focus goes to the text area so that a key reaches it unless one of the viewer's shortcuts
    // takes it first.
    Text()->setFocus();
    QTest::keyClick(Text(), Qt::Key(key), modifiers);
}

void ViewerTest::firstShowIsCentredAndActive()
{
    List({{QStringLiteral("a.htm"), "a"}});
    ViewSelected(0);
    QVERIFY(Form3->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(Form3));
    // Centred up to the frame, which the platform adds only once shown.
    const QPoint offCentre =
        Form3->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // The frame decoration is the difference between the frame and client sizes; the allowed
    // offset is that plus one pixel for halving an odd size.
    const QSize frame = Form3->frameGeometry().size() - Form3->size();
    QVERIFY2(qAbs(offCentre.x()) <= frame.width() + 1 && qAbs(offCentre.y()) <= frame.height() + 1,
             "the first show centres the viewer on the desktop");
}

void ViewerTest::sizeAndLineCount_data()
{
    // Raw file contents, the text the viewer is expected to show, the number in the size label and
    // the unwrapped line count.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("lines");

    QTest::newRow("empty") << QByteArray() << QString() << 0 << 0;
    QTest::newRow("abc") << QByteArray("abc") << QStringLiteral("abc") << 3 << 1;
    // A final line break does not start a new line: five bytes, one line.
    QTest::newRow("abc CR LF") << QByteArray("abc\r\n") << QStringLiteral("abc\n") << 5 << 1;
    // A lone LF counts two bytes in the size, as if it were CR LF: four bytes give 4 + 2 = 6.
    QTest::newRow("a LF b LF") << QByteArray("a\nb\n") << QStringLiteral("a\nb\n") << 6 << 2;
    // A lone CR is a line break too and also counts two bytes: three bytes give 4.
    QTest::newRow("a CR b") << QByteArray("a\rb") << QStringLiteral("a\nb") << 4 << 2;
    QTest::newRow("CR LF") << QByteArray("\r\n") << QStringLiteral("\n") << 2 << 1;
    // LF then CR make two breaks, each lone, so 4 bytes become 6 and the text has three lines.
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringLiteral("a\n\nb") << 6 << 3;
    // The first CR is lone and widens by one; the CR LF after it stays two bytes, so 3 bytes give
    // 4.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << QStringLiteral("\n\n") << 4 << 2;
    // A NUL is shown as U+2400 and counts as one byte; the text still holds its CR LF break.
    QTest::newRow("NUL inside") << QByteArray("a\0b\r\nc", 6) << QStringLiteral("a\u2400b\nc") << 6 << 2;
    QTest::newRow("NUL first") << QByteArray("\0abc", 4) << QStringLiteral("\u2400abc") << 4 << 1;
    // Bytes with no mark or declaration, one character each: eleven bytes, size eleven.
    QTest::newRow("Windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 \xa8\xb8\xb9\x96")
                                  << QStringLiteral("Привет Ёё№–") << 11 << 1;
    // Eighteen bytes of Cyrillic letters plus one LF make nineteen; the lone LF adds one, so the
    // size is 20.
    QTest::newRow("UTF-8") << QByteArray("Привет\nмир") << QStringLiteral("Привет\nмир") << 20 << 2;
    // Each of these three-byte sequences shows as U+FFFD and breaks no line: 12 bytes, one line.
    QTest::newRow("Unicode line separators") << QByteArray("a\xe2\x80\xa8" "b\xe2\x80\xa9" "c\xef\xb7\x90")
                                             << QStringLiteral("a\ufffdb\ufffdc\ufffd") << 12 << 1;
    // Sizes count the file's own code units: a lone LF in UTF-16 widens by two bytes.
    QTest::newRow("UTF-16 with LF") << QByteArray("\xff\xfe" "a\0\n\0b\0", 8) << QStringLiteral("a\nb") << 10 << 2;
}

void ViewerTest::encodingAsABrowserDecides_data()
{
    // Each row is written as a single page and loaded; the shown text must match, and the size
    // must match the rule checked in encodingAsABrowserDecides.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    const QByteArray utf8Hello = QStringLiteral("Привет").toUtf8();
    const QByteArray koi8Hello("\xf0\xd2\xc9\xd7\xc5\xd4");
    const QString hello = QStringLiteral("Привет");

    // A byte order mark picks the encoding and is not shown in the text.
    QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbf") + utf8Hello << hello;
    QTest::newRow("UTF-16 LE mark") << QByteArray("\xff\xfe" "\x1f\x04\x40\x04!\0", 8) << QStringLiteral("Пр!");
    QTest::newRow("UTF-16 BE mark") << QByteArray("\xfe\xff" "\x04\x1f\0a", 6) << QStringLiteral("Пa");
    QTest::newRow("UTF-32 LE mark") << QByteArray("\xff\xfe\0\0" "\x01\x04\0\0" "\x00\xf6\x01\0", 12)
                                    << QStringLiteral("Ё😀");
    // FF FE 00 00 is UTF-32 LE only when the whole file reads as UTF-32, as the optimizer reads it.
    QTest::newRow("UTF-16 LE starting with U+0000") << QByteArray("\xff\xfe\0\0" "a\0" "b\0", 8)
                                                    << QStringLiteral("\u2400ab");
    // After the four-byte mark only two bytes remain, not a whole UTF-32 unit, so the file reads
    // as UTF-16 LE and the U+0000 unit shows as U+2400.
    QTest::newRow("UTF-16 LE starting with U+0000, odd units") << QByteArray("\xff\xfe\0\0" "a\0", 6)
                                                               << QStringLiteral("\u2400a");
    QTest::newRow("UTF-32 BE mark") << QByteArray("\0\0\xfe\xff" "\0\0\x04\x01", 8) << QStringLiteral("Ё");
    // The declaration itself stays in the text; only the bytes after it are read in the declared
    // encoding.
    QTest::newRow("meta charset") << QByteArray("<meta charset=\"koi8-r\">") + koi8Hello
                                  << QStringLiteral("<meta charset=\"koi8-r\">") + hello;
    const QByteArray pragma("<html><HEAD><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-5\">");
    QTest::newRow("meta http-equiv") << pragma + "\xbf\xe0\xd8\xd2\xd5\xe2" << QString::fromLatin1(pragma) + hello;
    // Without http-equiv the content attribute declares nothing, so the bytes after it are read as
    // UTF-8.
    QTest::newRow("content without http-equiv declares nothing")
        << QByteArray("<meta content=\"text/html; charset=koi8-r\">") + utf8Hello
        << QStringLiteral("<meta content=\"text/html; charset=koi8-r\">") + hello;
    QTest::newRow("a declaration in a comment is none")
        << QByteArray("<!-- <meta charset=koi8-r> -->") + utf8Hello << QStringLiteral("<!-- <meta charset=koi8-r> -->") + hello;
    // With 1020 spaces first, the 21-byte tag runs to byte 1041, so it is not within the first
    // 1024 bytes and the page reads as UTF-8.
    QTest::newRow("a declaration past 1024 bytes is none")
        << QByteArray(1020, ' ') + "<meta charset=koi8-r>" + utf8Hello
        << QString(1020, QLatin1Char(' ')) + QStringLiteral("<meta charset=koi8-r>") + hello;
    // The unknown name is skipped and the next declaration is used; its quoted, uppercase name
    // still matches.
    QTest::newRow("an unknown name is passed over")
        << QByteArray("<meta charset=nonesuch><meta charset='KOI8-R'>") + koi8Hello
        << QStringLiteral("<meta charset=nonesuch><meta charset='KOI8-R'>") + hello;
    QTest::newRow("declared UTF-16 reads as UTF-8")
        << QByteArray("<meta charset=utf-16>") + utf8Hello << QStringLiteral("<meta charset=utf-16>") + hello;
    // One invalid byte becomes U+FFFD and the rest is still read as UTF-8.
    QTest::newRow("UTF-8 with a bad byte") << QByteArray("Caf\xc3\xa9, r\xc3\xa9sum\xc3\xa9, d\xc3\xa9j\xc3\xa0 vu \xff, na\xc3\xafve")
                                           << QStringLiteral("Café, résumé, déjà vu \ufffd, naïve");
    const QString pangram = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю.");
    // The same text in three code pages, with no mark or declaration, must come out alike, so the
    // viewer tells these encodings apart from the bytes alone.
    QTest::newRow("KOI8-R") << QByteArray("\xf3\xdf\xc5\xdb\xd8 \xd6\xc5 \xc5\xdd\xa3 \xdc\xd4\xc9\xc8 \xcd\xd1\xc7\xcb\xc9\xc8 "
                                          "\xc6\xd2\xc1\xce\xc3\xd5\xda\xd3\xcb\xc9\xc8 \xc2\xd5\xcc\xcf\xcb, \xc4\xc1 "
                                          "\xd7\xd9\xd0\xc5\xca \xde\xc1\xc0.")
                            << pangram;
    QTest::newRow("CP866") << QByteArray("\x91\xea\xa5\xe8\xec \xa6\xa5 \xa5\xe9\xf1 \xed\xe2\xa8\xe5 \xac\xef\xa3\xaa\xa8\xe5 "
                                         "\xe4\xe0\xa0\xad\xe6\xe3\xa7\xe1\xaa\xa8\xe5 \xa1\xe3\xab\xae\xaa, \xa4\xa0 "
                                         "\xa2\xeb\xaf\xa5\xa9 \xe7\xa0\xee.")
                           << pangram;
    QTest::newRow("Windows-1251") << QByteArray("\xd1\xfa\xe5\xf8\xfc \xe6\xe5 \xe5\xf9\xb8 \xfd\xf2\xe8\xf5 \xec\xff\xe3\xea\xe8\xf5 "
                                                "\xf4\xf0\xe0\xed\xf6\xf3\xe7\xf1\xea\xe8\xf5 \xe1\xf3\xeb\xee\xea, \xe4\xe0 "
                                                "\xe2\xfb\xef\xe5\xe9 \xf7\xe0\xfe.")
                                  << pangram;
    // A Western page is no Cyrillic code page: read as Windows-1251 all the same.
    QTest::newRow("anything else is Windows-1251") << QByteArray("\xe9t\xe9 \xe0 Paris") << QStringLiteral("йtй а Paris");
}

void ViewerTest::encodingAsABrowserDecides()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    List({{QStringLiteral("page.htm"), bytes}});
    ViewSelected(0);
    QCOMPARE(desktop_.errors, QStringList());
    QCOMPARE(Text()->toPlainText(), shown);
    // None of these rows holds a CR, so the size is the byte count plus one for each LF byte.
    QCOMPARE(SizeLabel(), SizeText(int(bytes.size()) + int(bytes.count('\n'))));
}

void ViewerTest::labelsKeepTheirTextWidth_data()
{
    QTest::addColumn<int>("width");
    // Widths from narrow to wide; each row loads the same large file.
    for (const int width : {180, 300, 450, 560, 900})
        QTest::addRow("%d wide", width) << width;
}

void ViewerTest::labelsKeepTheirTextWidth()
{
    QFETCH(int, width);

    // 21952 copies of a six-byte line make a 131712-byte file of 21952 lines, long numbers in both
    // labels.
    List({{QStringLiteral("a.htm"), QByteArray("line\r\n").repeated(131712 / 6)}});
    // The width is set before the load, so the labels are laid out for it when the file arrives.
    Form3->resize(width, 450);
    ViewSelected(0);
    // Lets pending layout run before geometry is read.
    QCoreApplication::processEvents();

    const auto* size = Child<QLabel>("Lab_Size");
    const auto* count = Child<QLabel>("Lab_SCount");
    const QFontMetrics metrics(size->font());
    // The size label keeps the same left edge at every width.
    QCOMPARE(size->x(), 132);
    QVERIFY2(size->width() >= metrics.horizontalAdvance(size->text()), qPrintable(QString::number(size->width())));
    // The count label starts exactly where the size label ends.
    QCOMPARE(count->x(), size->x() + size->width());
    QVERIFY2(count->width() >= metrics.horizontalAdvance(count->text()), qPrintable(QString::number(count->width())));
    QCOMPARE(size->height(), 22);
    QVERIFY(Text()->y() >= Child<QWidget>("ToolBar1")->geometry().bottom());
    // Puts back the size the other tests start from.
    Form3->resize(600, 450);
}

void ViewerTest::busyPointerWhileLoading()
{
    // The scroll bar takes its range while the text goes in, mid-load.
    List({{QStringLiteral("a.htm"), QByteArray("line\n").repeated(500)}, {QStringLiteral("b.htm"), "b"}});
    ViewSelected(1);
    std::vector<Qt::CursorShape> seen;
    // Notes the override cursor, or an arrow when there is none, each time the scroll bar's range
    // changes during the load.
    const auto connection = connect(Text()->verticalScrollBar(), &QScrollBar::rangeChanged, this, [&seen] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        seen.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
    });
    Child<QAction>("N_Prev")->trigger();
    disconnect(connection);
    QVERIFY(!seen.empty());
    // The last range change falls inside the load, so the wait cursor must be up then; afterwards
    // no override cursor may remain.
    QCOMPARE(seen.back(), Qt::WaitCursor);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);

    // A load that fails gives the pointer back too.
    const QString fifo = PathOf(QStringLiteral("pipe.htm"));
    // Opening the FIFO fails, as in fileThatCannotBeOpened; the load reports one error and must
    // still remove the wait cursor.
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    sveltra::runGuarded(Form1, [&fifo] { Form3->ShowFile(fifo); });
    QCOMPARE(desktop_.errors.size(), 1);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void ViewerTest::sizeAndLineCount()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(int, size);
    QFETCH(int, lines);

    // Wrapping off, so the label holds the unwrapped count this row expects.
    SetWrap(false);
    List({{QStringLiteral("page.htm"), bytes}});
    ViewSelected(0);

    QCOMPARE(desktop_.errors, QStringList());
    QCOMPARE(Form3->windowTitle(), Caption(PathOf(QStringLiteral("page.htm"))));
    QCOMPARE(Text()->toPlainText(), shown);
    QCOMPARE(SizeLabel(), SizeText(size));
    QCOMPARE(CountLabel(), kLinesUnwrapped + QString::number(lines));

    // The count stands right after the size text, however long that is.
    QCoreApplication::processEvents();
    const QLabel* sizeLabel = Child<QLabel>("Lab_Size");
    QVERIFY(sizeLabel->width() >= sizeLabel->sizeHint().width());
    QCOMPARE(Child<QLabel>("Lab_SCount")->x(), sizeLabel->x() + sizeLabel->width());
}

void ViewerTest::wrappedCountFollowsWidth()
{
    // Long lines of different lengths, enough of them that once wrapped they
    // overflow the text area and bring up its vertical scroll bar.
    QByteArray bytes = "first\r\n";
    // Twelve lines of 60 to 137 words, between "first" and "last", make 14 lines in all.
    for (int line = 0; line < 12; ++line) {
        for (int word = 0; word < 60 + 7 * line; ++word)
            bytes += word % 3 ? "word " : "longer-word ";
        bytes += "\r\n";
    }
    bytes += "last\r\n";
    List({{QStringLiteral("long.htm"), bytes}});
    // Wrapping off before loading, so the first count is the unwrapped 14.
    SetWrap(false);
    Form3->resize(600, 450);
    ViewSelected(0);
    QCOMPARE(CountLabel(), kLinesUnwrapped + QStringLiteral("14"));
    const QString size = SizeLabel();

    // Without wrapping the width does not matter.
    Form3->resize(400, 450);
    QCOMPARE(CountLabel(), kLinesUnwrapped + QStringLiteral("14"));

    SetWrap(true);
    // Lets the viewer recount after wrapping is switched on, before the label is read.
    QCoreApplication::processEvents();
    // The expected number comes from an independent layout of the same text at the same width.
    QCOMPARE(CountLabel(), kLinesWrapped + QString::number(DisplayLines(Text())));
    const int wide = CountLabel().mid(kLinesWrapped.size()).toInt();
    // The long lines must break, so the wrapped count exceeds the 14 source lines.
    QVERIFY2(wide > 14, qPrintable(CountLabel()));

    // A narrower area breaks lines more often, so the count must grow.
    Form3->resize(250, 450);
    QCoreApplication::processEvents();
    QCOMPARE(CountLabel(), kLinesWrapped + QString::number(DisplayLines(Text())));
    const int narrow = CountLabel().mid(kLinesWrapped.size()).toInt();
    QVERIFY2(narrow > wide, qPrintable(CountLabel()));

    SetWrap(false);
    QCOMPARE(CountLabel(), kLinesUnwrapped + QStringLiteral("14"));
    QCOMPARE(SizeLabel(), size);
    // Switching wrap back leaves the text as loaded: each CR LF shown as a single LF.
    QCOMPARE(Text()->toPlainText(), QString::fromLatin1(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    Form3->resize(600, 450);
}

void ViewerTest::wrappedCountShownIsExact()
{
    // Enough text that counting its wrapped lines may take more than one
    // slice between events.
    QByteArray bytes;
    // Six thousand lines of mixed ASCII and Cyrillic text, each with a number that grows with the
    // line, so the lines differ in length.
    for (int line = 0; line < 6000; ++line)
        bytes += "  <p class=\"x\">Lorem ipsum dolor sit amet, " + QByteArray::number(line * 7919) +
                 " \xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, consectetur adipiscing elit.</p>\r\n";
    List({{QStringLiteral("big.htm"), bytes}});
    Form3->resize(600, 450);
    SetWrap(true);
    ViewSelected(0);

    // Whenever the label shows a number, it is the count at the present width.
    const auto shownIsExact = [this] {
        if (!Text()->displayLinesKnown())
            return CountLabel() == kLinesWrapped;
        return CountLabel() == kLinesWrapped + QString::number(DisplayLines(Text()));
    };
    // Alternating narrow and wide widths, so each resize changes the count.
    for (const int width : {600, 330, 470}) {
        Form3->resize(width, 450);
        // Checked right after the resize, before the count has had time to finish.
        QVERIFY2(shownIsExact(), qPrintable(CountLabel()));
        // Waits for counting to finish, then lets the label update before checking again.
        QTRY_VERIFY(Text()->displayLinesKnown());
        QCoreApplication::processEvents();
        QVERIFY2(shownIsExact(), qPrintable(CountLabel()));
        QVERIFY(CountLabel().size() > kLinesWrapped.size());
    }
    SetWrap(false);
    // Without wrapping the count is the 6000 source lines.
    QCOMPARE(CountLabel(), kLinesUnwrapped + QStringLiteral("6000"));
    Form3->resize(600, 450);
}

void ViewerTest::previousAndNextStepThroughTheList()
{
    List({{QStringLiteral("a.htm"), "A"}, {QStringLiteral("b.htm"), "B"}, {QStringLiteral("c.htm"), "C"}});
    ViewSelected(0);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("A"));
    // Previous on the first file beeps and changes neither the selection nor the text.
    Child<QToolButton>("TBut_Prev")->click();
    QCOMPARE(desktop_.beeps, 1);
    QCOMPARE(FileList()->ItemIndex(), 0);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("A"));

    Child<QToolButton>("TBut_Next")->click();
    QCOMPARE(FileList()->FileName(), PathOf(QStringLiteral("b.htm")));
    QCOMPARE(Form3->windowTitle(), Caption(PathOf(QStringLiteral("b.htm"))));
    QCOMPARE(Text()->toPlainText(), QStringLiteral("B"));

    Child<QAction>("N_Next")->trigger();
    QCOMPARE(FileList()->FileName(), PathOf(QStringLiteral("c.htm")));
    QCOMPARE(Text()->toPlainText(), QStringLiteral("C"));

    // Next on the last file beeps too, leaving the selection and text as they were.
    Child<QAction>("N_Next")->trigger();
    QCOMPARE(desktop_.beeps, 2);
    QCOMPARE(FileList()->ItemIndex(), 2);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("C"));

    Child<QAction>("N_Prev")->trigger();
    QCOMPARE(FileList()->FileName(), PathOf(QStringLiteral("b.htm")));
    QCOMPARE(Text()->toPlainText(), QStringLiteral("B"));
    QCOMPARE(desktop_.beeps, 2);
    // Stepping off either end beeps; it shows no message.
    QCOMPARE(desktop_.messages, QStringList());
}

void ViewerTest::previousAndNextBeepOnAnEmptyList()
{
    List({{QStringLiteral("a.htm"), "A"}});
    ViewSelected(0);
    const QString caption = Form3->windowTitle();
    // A new, empty folder is listed while the viewer still shows a.htm.
    folder_ = std::make_unique<sveltra::test::TempFolder>();
    List({});

    Child<QAction>("N_Prev")->trigger();
    Child<QAction>("N_Next")->trigger();
    // With nothing listed, each button beeps once and the viewer keeps its caption.
    QCOMPARE(desktop_.beeps, 2);
    QCOMPARE(desktop_.messages, QStringList());
    QCOMPARE(Form3->windowTitle(), caption);
}

void ViewerTest::shortcutsComeBeforeTheTextArea()
{
    List({{QStringLiteral("a.htm"), "one two three"}, {QStringLiteral("b.htm"), "four five six"}});
    SetWrap(false);
    ViewSelected(1);

    // With the modifiers not exactly Ctrl, the key stays with the text area.
    Text()->setCursorPosition(10);
    Press(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(FileList()->ItemIndex(), 1);
    QCOMPARE(Text()->selectedText(), QStringLiteral("five "));

    Text()->setCursorPosition(10);
    // Ctrl alone on Left is the viewer's shortcut for the previous file, taken before the text
    // area sees the key.
    Press(Qt::Key_Left, Qt::ControlModifier);
    QCOMPARE(FileList()->ItemIndex(), 0);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("one two three"));

    Press(Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(FileList()->ItemIndex(), 1);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("four five six"));

    // Ctrl+W toggles wrapping; the second press turns it off again, giving the unwrapped count of
    // one line.
    Press(Qt::Key_W, Qt::ControlModifier);
    QVERIFY(CountLabel().startsWith(kLinesWrapped));
    QVERIFY(Child<QToolButton>("TBut_Wrap")->isChecked());
    Press(Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(CountLabel(), kLinesUnwrapped + QStringLiteral("1"));

    // Escape hides the viewer without a beep.
    Press(Qt::Key_Escape);
    QVERIFY(!Form3->isVisible());
    QCOMPARE(desktop_.beeps, 0);
}

void ViewerTest::copyPutsTheSelectionOnTheClipboard()
{
    List({{QStringLiteral("a.htm"), "ab\r\ncd\nef"}});
    ViewSelected(0);

    // With nothing selected, copying puts nothing on the clipboard.
    Press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(desktop_.clipboard, QStringList());

    Text()->setCursorPosition(1);
    // The shown text is "ab\ncd\nef", with the CR LF turned to LF; characters 1 to 7 select
    // "b\ncd\ne", which reaches the clipboard with LF breaks.
    Text()->setCursorPosition(7, sveltra::PlainTextView::KeepAnchor);
    Press(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(desktop_.clipboard, QStringList{QStringLiteral("b\ncd\ne")});

    // The copy action is attached to the text area and is the one its context menu offers.
    QVERIFY(Text()->actions().contains(Child<QAction>("N_Copy")));
    QCOMPARE(Child<QAction>("N_Copy")->text(), QStringLiteral("Копировать"));
}

void ViewerTest::rightClickOpensTheCopyMenu()
{
    List({{QStringLiteral("a.htm"), "ab"}});
    ViewSelected(0);

    // The menu runs its own event loop; read it and close it from there.
    const auto shown = std::make_shared<QStringList>();
    // Sending the event opens the menu in its own event loop and blocks; this zero timer fires
    // inside that loop, records the entries and closes the menu so that sendEvent returns.
    QTimer::singleShot(0, [shown] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            for (const QAction* action : menu->actions())
                *shown << action->text();
            menu->close();
        }
    });
    QWidget* area = Text()->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), area->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(area, &click);
    // The menu holds exactly one entry, the copy action's text.
    QCOMPARE(*shown, QStringList{QStringLiteral("Копировать")});
}

void ViewerTest::escapeHidesAndTheNextLoadShowsItInPlace()
{
    List({{QStringLiteral("a.htm"), "A"}, {QStringLiteral("b.htm"), "B"}});
    ViewSelected(0);
    SetWrap(true);
    // Moves the viewer off its centred spot so that keeping the position can be told apart from
    // centring again.
    Form3->move(Form3->pos() + QPoint(37, -21));
    const QPoint place = Form3->pos();

    Press(Qt::Key_Escape);
    // Hiding keeps the loaded text.
    QVERIFY(!Form3->isVisible());
    QCOMPARE(Text()->toPlainText(), QStringLiteral("A"));

    ViewSelected(1);
    QVERIFY(Form3->isVisible());
    // Showing again keeps the moved position and the wrap setting; "B" wraps to one line.
    QCOMPARE(Form3->pos(), place);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("B"));
    QVERIFY(Child<QToolButton>("TBut_Wrap")->isChecked());
    QCOMPARE(CountLabel(), kLinesWrapped + QStringLiteral("1"));
    // Wrapping off again, as the later tests expect.
    SetWrap(false);
}

void ViewerTest::loadIntoVisibleViewerKeepsMainWindowActive()
{
    List({{QStringLiteral("a.htm"), "A"}, {QStringLiteral("b.htm"), "B"}});
    ViewSelected(0);
    QVERIFY(Form3->isVisible());
    // The main window is made active while the viewer stays open.
    Form1->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form1));

    ViewSelected(1);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("B"));
    QCoreApplication::processEvents();
    // Loading into a viewer already showing does not take activation from the main window.
    QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(Form1));
}

void ViewerTest::fileDeletedAfterListing()
{
    List({{QStringLiteral("a.htm"), "A\r\n"}, {QStringLiteral("b.htm"), "B"}});
    ViewSelected(0);
    const QString caption = Form3->windowTitle();
    const QString size = SizeLabel();
    const QString count = CountLabel();
    QVERIFY(QFile::remove(PathOf(QStringLiteral("b.htm"))));

    // Next moves the selection before the file is looked for.
    Child<QAction>("N_Next")->trigger();
    // A missing file brings a message and no error; the selection has moved to it, but the viewer
    // keeps the previous file's caption, text and labels and stays visible.
    QCOMPARE(desktop_.messages, QStringList{QStringLiteral("Выберите файл для просмотра !")});
    QCOMPARE(desktop_.errors, QStringList());
    QCOMPARE(FileList()->ItemIndex(), 1);
    QCOMPARE(Form3->windowTitle(), caption);
    QCOMPARE(Text()->toPlainText(), QStringLiteral("A\n"));
    QCOMPARE(SizeLabel(), size);
    QCOMPARE(CountLabel(), count);
    QVERIFY(Form3->isVisible());
}

void ViewerTest::fileThatCannotBeOpened()
{
    List({{QStringLiteral("a.htm"), "A\r\nA"}});
    ViewSelected(0);
    const QString size = SizeLabel();
    const QString count = CountLabel();
    // Permissions do not stop root; a FIFO is refused by every user.
    const QString fifo = PathOf(QStringLiteral("pipe.htm"));
    QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const auto load = [&fifo] { sveltra::runGuarded(Form1, [&fifo] { Form3->ShowFile(fifo); }); };

    // The failed load reports one error naming the path.
    load();
    QCOMPARE(desktop_.errors, QStringList{QStringLiteral("Cannot open file ") + fifo + QStringLiteral(".")});
    // The caption already names the FIFO and the text is emptied, while both labels keep the last
    // file's values.
    QCOMPARE(Form3->windowTitle(), Caption(fifo));
    QCOMPARE(Text()->toPlainText(), QString());
    QCOMPARE(SizeLabel(), size);
    QCOMPARE(CountLabel(), count);
    QVERIFY(Form3->isVisible());

    // A hidden viewer stays hidden when the load fails.
    Child<QAction>("N_Close")->trigger();
    load();
    QCOMPARE(desktop_.errors.size(), 2);
    QVERIFY(!Form3->isVisible());
}

void ViewerTest::toolButtonsHavePictures()
{
    for (const char* name : {"TBut_Prev", "TBut_Next", "TBut_Wrap", "TBut_Close"}) {
        // Each tool button's icon is drawn at 16 by 16 pixels.
        const QImage picture = Child<QToolButton>(name)->icon().pixmap(QSize(16, 16)).toImage();
        QVERIFY2(!picture.isNull(), name);
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                drawn += qAlpha(picture.pixel(x, y)) > 0;
        // More than 20 of the 256 pixels must be drawn, so an empty or nearly empty icon fails.
        QVERIFY2(drawn > 20, name);
    }
}

void ViewerTest::textAreaIsLightGreyInTheWindowsFont()
{
    List({{QStringLiteral("a.htm"), "A"}});
    ViewSelected(0);
    const QImage shown = Text()->viewport()->grab().toImage();
    // A pixel two in from the bottom-right corner lies away from the single character at the top
    // left, so it shows the background colour.
    QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(0xE0, 0xE0, 0xE0));
    // The window's face and size; glyphs unkerned, so lines measure as their characters.
    QCOMPARE(Text()->font().family(), Form3->font().family());
    QCOMPARE(Text()->font().pointSizeF(), Form3->font().pointSizeF());
}

void ViewerTest::captionShowsAPathAsItStands()
{
    // "[*]" is Qt's mark for a modified document; in a file name it is text.
    List({{QStringLiteral("a[*]b[*][*].htm"), "x"}});
    ViewSelected(0);
    QVERIFY(Form3->isVisible());
    // The title handed to the platform window is checked, since windowTitle() would return the
    // string before any "[*]" in it is handled.
    QCOMPARE(Form3->windowHandle()->title(), Caption(PathOf(QStringLiteral("a[*]b[*][*].htm"))));
}

QTEST_MAIN(ViewerTest)
#include "test_viewer.moc"

