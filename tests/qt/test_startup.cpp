// Start-up through the program's own sequence: the title, the three windows,
// the main window's frame and layout, the show and close rules, the error box.

#include "qt/Startup.h"
#include "qt/Unit1.h"
#include "qt/Unit2.h"
#include "qt/Unit3.h"

#include "qt/ApplicationTitle.h"
#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"
#include "files/PlatformErrors.h"
#include "qt/WindowShow.h"
#include "support/FindWidget.h"
#include "support/RecordingDesktop.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

using sveltra::test::CurrentFolderGuard;
using sveltra::test::RecordingDesktop;
using sveltra::test::TempFolder;

namespace {

// Expected title of the main window and of every box the program raises; the double space is part
// of it, so a title that collapses spaces fails the comparisons.
const QString Title = QStringLiteral("Sveltra  ver 1.1");

// What a control shows as its caption: title, text or, for the picture-only
// tool buttons, the hint.
QString caption(const QWidget* control)
{
    if (auto* box = qobject_cast<const QGroupBox*>(control))
        return box->title();
    // QToolButton derives from QAbstractButton, so this test must come before the next one;
    // otherwise a tool button would report its empty text instead of its hint.
    if (auto* button = qobject_cast<const QToolButton*>(control))
        return button->toolTip();
    if (auto* button = qobject_cast<const QAbstractButton*>(control))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    // Lists, combo boxes, the tool bar and the separator labels end here, which is why their rows
    // expect an empty caption.
    return {};
}

// Uses the available area of the primary screen, so task bars are excluded from the centre the
// windows are expected to match.
QPoint desktopCentre() { return QGuiApplication::primaryScreen()->availableGeometry().center(); }

// Allows one pixel in total, as halving an odd width or height can shift a centre by one;
// (100,200) against (101,200) passes, (101,201) does not.
bool nearlyEqual(QPoint a, QPoint b) { return (a - b).manhattanLength() <= 1; }

// A control of the main window, by the name its definition gives it.
template <typename T>
T* control(const char* name)
{
    // Searches under Form1, so it only works between init, which builds the windows, and cleanup,
    // which deletes them.
    return sveltra::test::FindWidget<T>(Form1, name);
}

// Nulling the globals after deletion means the next CreateApplicationWindows starts with no
// windows and no test can reach a deleted one through them.
void deleteWindows()
{
    delete Form3;
    delete Form2;
    delete Form1;
    Form3 = nullptr;
    Form2 = nullptr;
    Form1 = nullptr;
}

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // Three of the files match the mask *.htm* and d.txt does not, which gives the count of 3
    // expected in Lab_Count; A.html sorts first, so it is the file selected at start.
    void initTestCase()
    {
        QVERIFY(tree.write(QStringLiteral("b.htm"), "b"));
        QVERIFY(tree.write(QStringLiteral("A.html"), "a"));
        QVERIFY(tree.write(QStringLiteral("c.htm"), "c"));
        QVERIFY(tree.write(QStringLiteral("d.txt"), "d"));
    }

    // Every test starts the program afresh, so none depends on what another
    // did to the windows.
    void init()
    {
        // Creating the windows after this call makes the folder group start in the test tree,
        // which is why the rows expect Edit_Path to show tree.root() and the count to be 3.
        QVERIFY(QDir::setCurrent(tree.root()));
        // Each test then counts only the boxes it caused itself.
        desktop.clear();
        CreateApplicationWindows();
        sveltra::ShowWindow(Form1);
        // Waiting for exposure makes the frame geometry real before the centring checks measure
        // it.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }
    void cleanup() { deleteWindows(); }

    void onlyTheMainWindowShowsCentredWithTheTitle()
    {
        QCOMPARE(sveltra::applicationTitle(), Title);
        QCOMPARE(Form1->windowTitle(), Title);
        QVERIFY(Form1->isVisible());
        // The secondary windows must already exist at start but stay hidden until asked for.
        QVERIFY(Form2 && !Form2->isVisible());
        QVERIFY(Form3 && !Form3->isVisible());
        QVERIFY(nearlyEqual(Form1->frameGeometry().center(), desktopCentre()));
        QVERIFY(desktop.errors.isEmpty() && desktop.messages.isEmpty());
    }

    void mainWindowFrame()
    {
        QCOMPARE(Form1->size(), QSize(330, 391));
        QCOMPARE(Form1->minimumSize(), QSize(330, 391));
        // Equal minimum and maximum sizes, together with the missing maximise button, keep the
        // main window at one fixed size.
        QCOMPARE(Form1->maximumSize(), QSize(330, 391));
        const Qt::WindowFlags flags = Form1->windowFlags();
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(flags & Qt::WindowSystemMenuHint);

        QCOMPARE(Form1->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(Form1->font().pointSize(), 8);
        QCOMPARE(Form1->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // The check box is compared as well, so the dark blue text must reach the controls and not
        // just the form.
        QCOMPARE(control<QCheckBox>("CBox_Empty")->palette().color(QPalette::WindowText), QColor(0, 0, 128));

        // The program's icon, drawn, on every window.
        const QImage icon = QApplication::windowIcon().pixmap(32, 32).toImage();
        QVERIFY(!icon.isNull());
        // An opaque pixel near the bottom middle shows that the icon is actually drawn and not a
        // blank, fully transparent image.
        QCOMPARE(icon.pixelColor(16, 28).alpha(), 255);
        for (QWidget* window : {static_cast<QWidget*>(Form1), static_cast<QWidget*>(Form2),
                                static_cast<QWidget*>(Form3)})
            QCOMPARE(window->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }

    void controlsSitWhereTheDefinitionPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("text");
        // The row name doubles as the object name looked up in the test; rects are relative to the
        // parent, and TForm1 is the main window's own object name.
        const auto row = [](const char* name, const char* parent, QRect rect, const QString& text) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(parent) << rect << text;
        };
        row("GBox_But", "TForm1", {8, 352, 312, 31}, QString());
        row("GBox_Path", "TForm1", {8, 8, 312, 220}, QStringLiteral("  Папка с файлами  "));
        row("GBox_Opt", "TForm1", {8, 232, 312, 116}, QStringLiteral("  Действия  "));
        row("ToolBar1", "TForm1", {10, 359, 308, 22}, QString());
        row("DCBox", "GBox_Path", {16, 24, 136, 19}, QString());
        row("DLBox", "GBox_Path", {16, 50, 136, 102}, QString());
        row("FLBox", "GBox_Path", {160, 24, 136, 128}, QString());
        row("Lab_Path", "GBox_Path", {16, 160, 50, 46}, QStringLiteral("Папка\n\nТип"));
        row("Edit_Path", "GBox_Path", {60, 160, 236, 22}, tree.root());
        row("Edit_Mask", "GBox_Path", {60, 186, 92, 22}, QStringLiteral("*.htm*"));
        // The count reflects the three matching files written in initTestCase.
        row("Lab_Count", "GBox_Path", {160, 186, 136, 22}, QStringLiteral("Всего 3 файла(ов)"));
        row("CBox_Probels", "GBox_Opt", {16, 24, 280, 16}, QStringLiteral("Убрать ведущие и ведомые пробелы строк"));
        row("CBox_Probels2", "GBox_Opt", {16, 40, 280, 16}, QStringLiteral("Убрать лишние пробелы и табуляции"));
        row("CBox_Comments", "GBox_Opt", {16, 56, 280, 16}, QStringLiteral("Убрать комментарии"));
        row("CBox_Empty", "GBox_Opt", {16, 72, 280, 16}, QStringLiteral("Убрать пустые строки"));
        row("CBox_Return", "GBox_Opt", {16, 88, 280, 16}, QStringLiteral("Убрать символы перевода строки"));
        // For tool buttons the caption is the hint, since caption() reads their tooltip.
        row("TBut_All", "ToolBar1", {0, 0, 42, 22}, QStringLiteral("Оптимизировать все файлы"));
        row("Lab_Sep1", "ToolBar1", {42, 0, 8, 22}, QString());
        row("TBut_One", "ToolBar1", {50, 0, 42, 22}, QStringLiteral("Оптимизировать выбранный файл"));
        row("Lab_Sep2", "ToolBar1", {92, 0, 16, 22}, QString());
        row("TBut_Brauz", "ToolBar1", {108, 0, 42, 22}, QStringLiteral("Просмотр в обозревателе"));
        row("Lab_Sep3", "ToolBar1", {150, 0, 8, 22}, QString());
        row("TBut_Text", "ToolBar1", {158, 0, 42, 22}, QStringLiteral("Просмотр текста"));
        row("Lab_Sep4", "ToolBar1", {200, 0, 16, 22}, QString());
        row("TBut_Help", "ToolBar1", {216, 0, 42, 22}, QStringLiteral("Помощь"));
        row("Lab_Sep5", "ToolBar1", {258, 0, 8, 22}, QString());
        row("TBut_Close", "ToolBar1", {266, 0, 42, 22}, QStringLiteral("Закрыть"));
    }
    void controlsSitWhereTheDefinitionPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QRect, rect);
        QFETCH(QString, text);
        // findChild searches recursively, so controls nested in group boxes or the tool bar are
        // found by name alone.
        const QWidget* control = Form1->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QCOMPARE(control->geometry(), rect);
        QCOMPARE(caption(control), text);
        // Tool buttons must be flat and picture-only, with a 20×16 picture that is actually drawn.
        if (auto* button = qobject_cast<const QToolButton*>(control)) {
            QVERIFY(button->autoRaise());
            QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
            QCOMPARE(button->iconSize(), QSize(20, 16));
            QVERIFY(!button->icon().pixmap(20, 16).toImage().isNull());
        }
    }

    void folderGroupSettings()
    {
        // First file selected, in case-blind order.
        QCOMPARE(control<sveltra::FileListBox>("FLBox")->FileName(), tree.path(QStringLiteral("A.html")));
        QVERIFY(control<QLineEdit>("Edit_Path")->isReadOnly());
        // The default mask *.htm* uses 6 of the 8 allowed characters.
        QCOMPARE(control<QLineEdit>("Edit_Mask")->maxLength(), 8);
        QCOMPARE(control<QLineEdit>("Edit_Mask")->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
        // The lists and the path field take the window colour as their background, so only the
        // mask field stands out in grey.
        for (QWidget* control : {static_cast<QWidget*>(control<QWidget>("DLBox")), static_cast<QWidget*>(control<sveltra::FileListBox>("FLBox")),
                                 static_cast<QWidget*>(control<QLineEdit>("Edit_Path"))})
            QCOMPARE(control->palette().color(QPalette::Base), Form1->palette().color(QPalette::Window));
        // Their hints exist but never show.
        for (QWidget* control : {static_cast<QWidget*>(control<QWidget>("DCBox")), static_cast<QWidget*>(control<QWidget>("DLBox")),
                                 static_cast<QWidget*>(control<sveltra::FileListBox>("FLBox"))}) {
            // The text is stored in a "hint" property while the tooltip stays empty, so nothing
            // pops up over these controls.
            QVERIFY(!control->property("hint").toString().isEmpty());
            QVERIFY(control->toolTip().isEmpty());
        }
        // Parallel to boxes below: every option starts ticked except CBox_Return.
        const bool ticks[] = {true, true, true, true, false};
        const QCheckBox* boxes[] = {control<QCheckBox>("CBox_Probels"), control<QCheckBox>("CBox_Probels2"), control<QCheckBox>("CBox_Comments"),
                                    control<QCheckBox>("CBox_Empty"), control<QCheckBox>("CBox_Return")};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(boxes[i]->isChecked(), ticks[i]);
    }

    void toolBarLiesInFrontOfItsFrame()
    {
        // GBox_But's top-left (8,352) plus (73,18) gives (81,370); the tool bar starts at
        // (10,359), so this is x 71 inside it, 21 pixels into TBut_One (x 50 to 91), at half its
        // height of 22. childAt returns the topmost widget, so the tool bar must be stacked above
        // the group box that contains it.
        const QPoint inFrame = control<QGroupBox>("GBox_But")->geometry().topLeft() + QPoint(2 + 50 + 21, 7 + 11);
        QCOMPARE(Form1->childAt(inFrame), control<QToolButton>("TBut_One"));
    }

    void tabOrder()
    {
        // The expected order is not the on-screen order of the check boxes, so a change to the
        // creation order of the controls breaks this test.
        const QStringList expected{"FLBox", "Edit_Path", "Edit_Mask", "DCBox", "DLBox", "CBox_Probels",
                                   "CBox_Empty", "CBox_Comments", "CBox_Return", "CBox_Probels2"};
        QStringList chain;
        QWidget* next = control<sveltra::FileListBox>("FLBox");
        do {
            // Only named, tab-focusable widgets of the main window count; unnamed inner widgets
            // and the form itself are skipped.
            if (next->focusPolicy() & Qt::TabFocus && next->window() == Form1 && !next->objectName().isEmpty() &&
                next->objectName() != QLatin1String("TForm1"))
                chain << next->objectName();
            next = next->nextInFocusChain();
        } while (next != control<sveltra::FileListBox>("FLBox") && chain.size() < 40);
        QCOMPARE(chain, expected);
    }

    void helpWindowIsCentredOnlyAtItsFirstShowAndKeptWhenClosed()
    {
        // A QPointer becomes null if the window is deleted, so the check after close shows that
        // closing only hides the help window.
        QPointer<TForm2> help = Form2;
        Form1->TBut_HelpClick();
        QVERIFY(help->isVisible());
        QVERIFY(nearlyEqual(help->frameGeometry().center(), desktopCentre()));

        // Moving the window by an odd offset lets the second show prove the position was kept
        // rather than centred again.
        help->move(help->pos() + QPoint(37, 23));
        const QPoint left = help->pos();
        QVERIFY(help->close());
        QVERIFY(help && !help->isVisible());

        Form1->TBut_HelpClick();
        QVERIFY(help->isVisible());
        QCOMPARE(help->pos(), left);
        help->hide();
    }

    void errorBoxAppendsAFullStopOnlyAfterCodesAboveIt_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // A full stop is added only when the last character's code is above that of '.' (0x2E):
        // '/' is 0x2F and gets one, '-' is 0x2D and does not, nor do '!' (0x21) or a space (0x20);
        // digits and Cyrillic letters lie above, and an empty message stays empty.
        QTest::newRow("letter") << "Cannot open file /s/a.htm" << "Cannot open file /s/a.htm.";
        QTest::newRow("digit") << "Stream 1" << "Stream 1.";
        QTest::newRow("slash, just above") << "/" << "/.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Stop !" << "Stop !";
        QTest::newRow("hyphen, just below") << "a-" << "a-";
        QTest::newRow("space") << "a " << "a ";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("Cyrillic letter") << "Ошибка" << "Ошибка.";
    }
    void errorBoxAppendsAFullStopOnlyAfterCodesAboveIt()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        desktop.clear();
        // Passing UTF-8 bytes through std::runtime_error lets the Cyrillic row show whether the
        // error box decodes the exception text back correctly.
        const QByteArray bytes = message.toUtf8();
        // runGuarded reports the throw by returning false and sends the message to the desktop's
        // error box.
        QVERIFY(!sveltra::runGuarded(Form1, [&] { throw std::runtime_error(bytes.toStdString()); }));
        QCOMPARE(desktop.errors, QStringList{shown});
    }

    // The real boxes, answered by a timer: a path is shown as it stands, even
    // one that reads like markup.
    void desktopBoxesShowTheirTextAsItStands_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("icon");
        QTest::newRow("message box") << false << int(QMessageBox::NoIcon);
        QTest::newRow("error box") << true << int(QMessageBox::Critical);
    }
    void desktopBoxesShowTheirTextAsItStands()
    {
        QFETCH(bool, error);
        QFETCH(int, icon);
        const QString text = QStringLiteral("Cannot open file /s/<b>x</b>.htm.");
        QString title;
        QString shown;
        int shownIcon = -1;
        int format = -1;
        QMessageBox::StandardButtons buttons;
        // A zero-delay timer fires inside the modal box's own event loop, so it can read the box
        // and accept it; a failed QVERIFY there only leaves the lambda.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            title = box->windowTitle();
            shown = box->text();
            shownIcon = int(box->icon());
            format = int(box->textFormat());
            buttons = box->standardButtons();
            box->accept();
        });
        // With no desktop set, the real message boxes are used; the recording desktop is put back
        // straight afterwards so later tests still record.
        sveltra::setDesktop(nullptr);
        if (error)
            sveltra::desktop().errorBox(Form1, text);
        else
            sveltra::desktop().messageBox(Form1, text);
        sveltra::setDesktop(&desktop);
        QCOMPARE(title, Title);
        QCOMPARE(shown, text);
        QCOMPARE(shownIcon, icon);
        // Plain text format is what keeps the <b> tags in the path from being read as bold markup.
        QCOMPARE(format, int(Qt::PlainText));
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // Builds the windows anew in a folder that is gone.
    void errorInTheMainWindowsCreationIsShownAndStartUpGoesOn()
    {
        CurrentFolderGuard back;
        // The windows are deleted before the folder changes, so the rebuild below starts from
        // nothing.
        deleteWindows();
        desktop.clear();
        {
            TempFolder doomed;
            // The folder is removed when its scope ends, leaving the current folder pointing at
            // one that no longer exists.
            QVERIFY(QDir::setCurrent(doomed.root()));
        }
        CreateApplicationWindows();

        // The one error is the C library's text for a missing file, with the full stop added by
        // the error box.
        QCOMPARE(desktop.errors, QStringList{QString::fromLocal8Bit(std::strerror(ENOENT)) + QLatin1Char('.')});
        // A failure while building the main window does not stop the other windows from being
        // built and left hidden.
        QVERIFY(Form1 && Form2 && Form3);
        QVERIFY(!Form2->isVisible() && !Form3->isVisible());
        sveltra::ShowWindow(Form1);
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        // The path and count show the lists as they are: no folder, no files.
        QCOMPARE(control<QLineEdit>("Edit_Path")->text(), QString());
        QCOMPARE(control<QLabel>("Lab_Count")->text(), QStringLiteral("Всего 0 файла(ов)"));
        // Showing the window does not raise the error a second time.
        QCOMPARE(desktop.errors.size(), 1);

        // The file commands still work: nothing is selected, and they say so.
        QTest::mouseClick(control<QToolButton>("TBut_One"), Qt::LeftButton);
        QCOMPARE(desktop.messages, QStringList{QStringLiteral("Выберите файл для оптимизации !")});
        QCOMPARE(desktop.errors.size(), 1);
    }

    // Runs the message loop to its end.
    void closingTheMainWindowEndsTheProgramOthersOnlyHide()
    {
        sveltra::ShowWindow(Form2);
        sveltra::ShowWindow(Form3);
        bool escapeSent = false;
        QTimer::singleShot(0, this, [&] {
            QVERIFY(Form2->close());
            QVERIFY(Form2 && !Form2->isVisible());
            sveltra::ShowWindow(Form2);
            // The user goes back to the main window and types Escape there.
            sveltra::ShowWindow(Form1);
            QVERIFY(QTest::qWaitForWindowActive(Form1));
            control<QLineEdit>("Edit_Mask")->setFocus();
            escapeSent = true;
            // Escape typed in the main window must end the program even though the other two
            // windows are still shown.
            QTest::keyClick(control<QLineEdit>("Edit_Mask"), Qt::Key_Escape);
        });
        // A watchdog ends the loop with 1 after ten seconds, so an exit code of 0 means the loop
        // ended by closing the main window.
        QTimer::singleShot(10000, this, [] { QCoreApplication::exit(1); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(escapeSent);
        QVERIFY(!Form1->isVisible());
    }

private:
    // Declared before tree, so it is destroyed after the temporary folder.
    CurrentFolderGuard folderGuard;
    // Records the error and message boxes as lists that the tests compare.
    RecordingDesktop desktop;
    TempFolder tree;
};

// QTEST_MAIN creates the QApplication and runs every private slot, with init and cleanup around
// each test.
QTEST_MAIN(StartupTest)
#include "test_startup.moc"
