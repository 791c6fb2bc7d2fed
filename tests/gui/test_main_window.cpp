// The main window's folder group and commands, driven through its real
// controls against real folders.

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include "ActionFlags.h"
#include "ApplicationTitle.h"
#include "DirectoryListBox.h"
#include "FileListBox.h"
#include "OptimizeFile.h"
#include "support/RecordingDesktop.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using sveltra::ActionFlags;
// Lets ActionFlags travel through QTest::addColumn and QFETCH, which store each row's values as
// QVariants.
Q_DECLARE_METATYPE(sveltra::ActionFlags)
using sveltra::test::CurrentFolderGuard;
using sveltra::test::RecordingDesktop;
using sveltra::test::TempFolder;

namespace {

// The window's messages are compared as whole strings against what the recording desktop
// collected, so any change to their wording in the window must be made here too.
const QString NoFileToOptimize = QStringLiteral("Выберите файл для оптимизации !");
const QString NoFileToView = QStringLiteral("Выберите файл для просмотра !");
const QString NoFiles = QStringLiteral("Папка не содержит файлов !");

// Leading blanks, tabs, a comment across lines and empty lines: every action
// changes something.
const QByteArray Page = "  <html>\t<head>  <!-- a\r\n note -->  </head>\r\n\r\n\t<body>  x  y </body>\n</html>\n";

// Builds the expected file contents by running the same OptimizeText on the page, so each check
// pins that the window wrote exactly the optimizer's output for those flags, not a fixed result.
QByteArray optimized(const QByteArray& bytes, ActionFlags flags)
{
    return QByteArray::fromStdString(sveltra::OptimizeText(bytes.toStdString(), flags));
}

QString countText(int n) { return QStringLiteral("Всего %1 файла(ов)").arg(n); }

} // namespace

// Each test gets a fresh temporary folder, a recording desktop and a new TForm1 from init, and
// cleanup removes them all; Form2 and Form3 live through the whole run and are only hidden between
// tests.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        sveltra::setApplicationTitle(QStringLiteral("Sveltra  ver 1.1"));
        // The pointers are not kept here: the windows are reached later and deleted through the
        // globals Form2 and Form3, so their constructors must set those globals.
        new TForm2;
        new TForm3;
    }
    void cleanupTestCase()
    {
        // Deleted in the reverse order of creation.
        delete Form3;
        delete Form2;
    }

    void init()
    {
        // The desktop comes first so that anything the window reports while it is being built is
        // recorded.
        desktop = std::make_unique<RecordingDesktop>();
        tree = std::make_unique<TempFolder>();
        for (const char* name : {"a.htm", "b.htm", "c.html", "notes.txt"})
            QVERIFY(tree->write(QString::fromLatin1(name), Page));
        QVERIFY(tree->folder(QStringLiteral("sub")));
        QVERIFY(tree->write(QStringLiteral("sub/only.htm"), Page));
        // Must come before the window is built: the first test expects the path box to show this
        // folder, so the window reads the current folder when it is constructed.
        QVERIFY(QDir::setCurrent(tree->root()));
        form = std::make_unique<TForm1>();
        // The constructor must also publish the new window through the global Form1.
        QCOMPARE(Form1, form.get());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    void cleanup()
    {
        // Torn down in the reverse order of init; Form3 is hidden so that the next test's
        // visibility checks start from a closed viewer.
        form.reset();
        tree.reset();
        desktop.reset();
        Form2->hide();
        Form3->hide();
    }

    // By default the list holds a.htm, b.htm and c.html: three entries, as the read-only test also
    // shows. The first of them is selected, and the batch flag Tag starts at 0.
    void startsOnTheCurrentFolderWithTheFirstFileSelected()
    {
        QCOMPARE(form->Edit_Path->text(), tree->root());
        QCOMPARE(form->Lab_Count->text(), countText(3));
        QCOMPARE(form->FLBox->FileName(), tree->path(QStringLiteral("a.htm")));
        QCOMPARE(form->Tag, 0);
        QVERIFY(form->WorkList);
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
    }

    void folderChangeShowsTheNewFolderAndItsCountWithNothingSelected()
    {
        // The sub folder holds one file, and after the change nothing is selected, so both
        // commands below report the missing file, in click order.
        form->DLBox->SetDirectory(tree->path(QStringLiteral("sub")));
        QCOMPARE(form->Edit_Path->text(), tree->path(QStringLiteral("sub")));
        QCOMPARE(form->Lab_Count->text(), countText(1));
        QCOMPARE(form->FLBox->FileName(), QString());

        QTest::mouseClick(form->TBut_One, Qt::LeftButton);
        QTest::mouseClick(form->TBut_Brauz, Qt::LeftButton);
        QCOMPARE(desktop->messages, (QStringList{NoFileToOptimize, NoFileToView}));

        // Opening the folder already open runs no handler.
        form->Lab_Count->setText(QStringLiteral("marker"));
        // The label keeps its marker, so the folder handler runs only when the folder really
        // changes.
        form->DLBox->SetDirectory(tree->path(QStringLiteral("sub")));
        QCOMPARE(form->Lab_Count->text(), QStringLiteral("marker"));
    }

    // The label is set only when the folder changes. Emptying the mask empties the list, but the
    // count still says 3.
    void maskEditsRereadTheListButLeaveTheCount()
    {
        form->Edit_Mask->setFocus();
        form->Edit_Mask->selectAll();
        QTest::keyClick(form->Edit_Mask, Qt::Key_Backspace);
        QCOMPARE(form->FLBox->Count(), 0);
        QCOMPARE(form->Lab_Count->text(), countText(3));

        QTest::keyClicks(form->Edit_Mask, QStringLiteral("*.txt;*.htm;x"));
        // Only the first eight typed characters are kept. The list takes the field's text as its
        // mask, finds one entry and selects nothing.
        QCOMPARE(form->Edit_Mask->text(), QStringLiteral("*.txt;*."));
        QCOMPARE(form->FLBox->Mask(), QStringLiteral("*.txt;*."));
        QCOMPARE(form->FLBox->Count(), 1);
        QCOMPARE(form->Lab_Count->text(), countText(3));
        QCOMPARE(form->FLBox->FileName(), QString());
    }

    // At the start the trimming box is ticked and the spaces box is enabled but unticked.
    // Unticking trimming disables the spaces box and clears it; ticking it again only re-enables
    // it.
    void trimmingBoxControlsTheSpacesBox()
    {
        QCheckBox* trim = form->CBox_Probels;
        QCheckBox* spaces = form->CBox_Probels2;
        QTest::mouseClick(trim, Qt::LeftButton);
        QVERIFY(!trim->isChecked());
        QVERIFY(!spaces->isEnabled() && !spaces->isChecked());

        QTest::mouseClick(trim, Qt::LeftButton);
        QVERIFY(trim->isChecked());
        QVERIFY(spaces->isEnabled() && !spaces->isChecked());

        QTest::mouseClick(spaces, Qt::LeftButton);
        QVERIFY(spaces->isChecked() && trim->isChecked());
        QTest::mouseClick(spaces, Qt::LeftButton);
        QVERIFY(!spaces->isChecked() && trim->isChecked());

        // The space bar is the user too.
        trim->setFocus();
        QTest::keyClick(trim, Qt::Key_Space);
        QVERIFY(!trim->isChecked() && !spaces->isEnabled());
    }

    // ActionFlags{} matches the ticks the window starts with. The last field is the one the "join
    // only" row alone sets.
    void optimizeSelectedAppliesTheTicksOfThatMoment_data()
    {
        QTest::addColumn<ActionFlags>("flags");
        QTest::newRow("as started") << ActionFlags{};
        QTest::newRow("nothing ticked still rewrites") << ActionFlags::none();
        QTest::newRow("trim off takes spaces with it") << ActionFlags{false, false, true, true, false};
        QTest::newRow("everything") << ActionFlags::all();
        QTest::newRow("join only") << ActionFlags{false, false, false, false, true};
    }
    void optimizeSelectedAppliesTheTicksOfThatMoment()
    {
        QFETCH(ActionFlags, flags);
        // Click the boxes into place, trimming first since it governs spaces.
        const std::pair<QCheckBox*, bool> wanted[] = {
            {form->CBox_Probels, flags.Probels},   {form->CBox_Probels2, flags.Probels2},
            {form->CBox_Comments, flags.Comments}, {form->CBox_Empty, flags.Empty},
            {form->CBox_Return, flags.Return}};
        // A box is clicked only when it differs from the target. Trimming comes first, so the
        // spaces box is already enabled, or already forced off, when its turn comes.
        for (const auto& [box, state] : wanted)
            if (box->isChecked() != state)
                QTest::mouseClick(box, Qt::LeftButton);

        // Only the selected a.htm is rewritten; b.htm must stay byte for byte the page.
        QTest::mouseClick(form->TBut_One, Qt::LeftButton);
        QCOMPARE(tree->read(QStringLiteral("a.htm")), optimized(Page, flags));
        QCOMPARE(tree->read(QStringLiteral("b.htm")), Page);
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
    }

    // The window starts with every box ticked except joining, so these four clicks leave only
    // "join" ticked.
    void optimizeAllHandlesEachListedEntryOnceAndSkipsVanishedFiles()
    {
        // Only "join" ticked: every run adds a space, so a second run shows.
        for (QCheckBox* box : {form->CBox_Probels, form->CBox_Comments, form->CBox_Empty, form->CBox_Return})
            QTest::mouseClick(box, Qt::LeftButton);
        // Written after the window was built, so it appears only because the mask change below
        // rereads the folder.
        QVERIFY(tree->write(QStringLiteral("d.htm"), Page));
        form->Edit_Mask->setText(QStringLiteral("*.htm;a*"));
        // a.htm matches both patterns and is listed twice. c.html matches neither.
        QCOMPARE(form->FLBox->Count(), 4); // a.htm twice, b.htm, d.htm
        // Removed after listing, so the batch meets an entry whose file is gone and must pass over
        // it without a message.
        QVERIFY(QFile::remove(tree->path(QStringLiteral("b.htm"))));

        QTest::mouseClick(form->TBut_All, Qt::LeftButton);

        const ActionFlags join{false, false, false, false, true};
        // The two runs on a.htm come from its two list entries.
        QCOMPARE(tree->read(QStringLiteral("a.htm")), optimized(optimized(Page, join), join));
        QCOMPARE(tree->read(QStringLiteral("d.htm")), optimized(Page, join));
        QCOMPARE(tree->read(QStringLiteral("c.html")), Page);
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
        // After the batch the list is reread: a.htm twice and d.htm. The batch state is also
        // undone: Tag 0, the groups enabled and no override cursor.
        QCOMPARE(form->FLBox->Count(), 3);
        QCOMPARE(form->FLBox->FileName(), QString());
        QCOMPARE(form->Lab_Count->text(), countText(3));
        QCOMPARE(form->Tag, 0);
        QVERIFY(form->GBox_Path->isEnabled() && form->ToolBar1->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void optimizeAllStopsAtAReadOnlyFileAndRecovers()
    {
        // Mode 0444 makes the rewrite of b.htm fail. a.htm comes before it in the list and is
        // done; c.html comes after it and is never reached.
        QVERIFY(tree->write(QStringLiteral("b.htm"), Page, 0444));
        QTest::mouseClick(form->TBut_All, Qt::LeftButton);

        QCOMPARE(desktop->errors,
                 QStringList{QStringLiteral("Cannot create file ") + tree->path(QStringLiteral("b.htm")) +
                             QLatin1Char('.')});
        QCOMPARE(tree->read(QStringLiteral("a.htm")), optimized(Page, ActionFlags{}));
        QCOMPARE(tree->read(QStringLiteral("b.htm")), Page);
        QCOMPARE(tree->read(QStringLiteral("c.html")), Page);
        // Every container disabled for the batch must be enabled again after the error.
        for (QWidget* container : {static_cast<QWidget*>(form->GBox_But), static_cast<QWidget*>(form->GBox_Path),
                                   static_cast<QWidget*>(form->GBox_Opt), form->ToolBar1})
            QVERIFY2(container->isEnabled(), qPrintable(container->objectName()));
        QCOMPARE(form->Tag, 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(form->FLBox->Count(), 3);
        QCOMPARE(form->FLBox->FileName(), QString());

        // With the flag back at 0 a missing selection is reported again.
        QTest::mouseClick(form->TBut_One, Qt::LeftButton);
        QCOMPARE(desktop->messages, QStringList{NoFileToOptimize});
    }

    void optimizeAllOnAnEmptyListOnlySaysSo()
    {
        // No entries match "*.php", so the batch only reports that the folder has no files and
        // never enters the batch state.
        form->Edit_Mask->setText(QStringLiteral("*.php"));
        QTest::mouseClick(form->TBut_All, Qt::LeftButton);
        QCOMPARE(desktop->messages, QStringList{NoFiles});
        QCOMPARE(form->Tag, 0);
        QVERIFY(form->GBox_Path->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void commandsWithoutAFileToWorkOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("deleteSelected");
        QTest::addColumn<QStringList>("expected");
        // Tag 1 marks a running batch. In that case a missing file is silently skipped by
        // optimize, while the browser still reports it. Each case is tried twice: once with
        // nothing selected, once with a selected file deleted from disk.
        for (const bool deleted : {false, true}) {
            const char* how = deleted ? "selected file gone" : "nothing selected";
            QTest::addRow("optimize, %s", how) << "TBut_One" << 0 << deleted << QStringList{NoFileToOptimize};
            QTest::addRow("optimize in a batch, %s", how) << "TBut_One" << 1 << deleted << QStringList{};
            QTest::addRow("browser, %s", how) << "TBut_Brauz" << 0 << deleted << QStringList{NoFileToView};
            QTest::addRow("browser in a batch, %s", how) << "TBut_Brauz" << 1 << deleted << QStringList{NoFileToView};
            QTest::addRow("view, %s", how) << "TBut_Text" << 0 << deleted << QStringList{NoFileToView};
        }
    }
    void commandsWithoutAFileToWorkOn()
    {
        QFETCH(QString, button);
        QFETCH(int, tag);
        QFETCH(bool, deleteSelected);
        QFETCH(QStringList, expected);
        if (deleteSelected)
            QVERIFY(QFile::remove(tree->path(QStringLiteral("a.htm"))));
        else
            form->FLBox->Update();
        form->Tag = tag;
        // Buttons are found by object name, so each button's objectName must equal its member's
        // name.
        QTest::mouseClick(form->findChild<QToolButton*>(button), Qt::LeftButton);
        QCOMPARE(desktop->messages, expected);
        // The browser is never asked for a URL, and the viewer does not open.
        QVERIFY(desktop->errors.isEmpty() && desktop->urls.empty());
        QVERIFY(!Form3->isVisible());
    }

    void browserGetsTheFileAsALocalUrl()
    {
        // The space and '#' check that the browser gets a URL built from the local path.
        // QUrl::fromLocalFile percent-encodes '#', so it is not read as a fragment.
        const QString name = QStringLiteral("мой файл#1.htm");
        QVERIFY(tree->write(name, Page));
        form->FLBox->Update();
        QListWidgetItem* entry = form->FLBox->findItems(name, Qt::MatchExactly).value(0);
        QVERIFY(entry);
        // The entry is selected by a real click at its centre, not through the list's API.
        QTest::mouseClick(form->FLBox->viewport(), Qt::LeftButton, {},
                          form->FLBox->visualItemRect(entry).center());
        QCOMPARE(form->FLBox->FileName(), tree->path(name));
        QTest::mouseClick(form->TBut_Brauz, Qt::LeftButton);
        QCOMPARE(desktop->urls.size(), std::size_t{1});
        QCOMPARE(desktop->urls.front(), QUrl::fromLocalFile(tree->path(name)));
        QCOMPARE(desktop->urls.front().toLocalFile(), tree->path(name));
        QVERIFY(desktop->messages.isEmpty());
    }

    void aNameThatIsNotUtf8ReachesEveryCommand()
    {
        // "тест.htm" in Windows-1251: bytes that are not valid UTF-8.
        const QByteArray nameBytes("\xf2\xe5\xf1\xf2.htm");
        // The path is kept as raw bytes: the folder name is encoded with QFile::encodeName and the
        // file name bytes are appended unchanged.
        const QByteArray path = QFile::encodeName(tree->root()) + '/' + nameBytes;
        {
            QFile file;
            // O_EXCL makes the open fail if the file already exists. With AutoCloseHandle, QFile
            // closes the descriptor when it leaves this block.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            QCOMPARE(file.write(Page), Page.size());
        }
        // Read by the name's bytes: no QString can hold it.
        const auto contents = [&path] {
            QByteArray bytes;
            std::FILE* f = std::fopen(path.constData(), "rb");
            if (!f)
                return QByteArray("<missing>");
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                bytes.append(buffer, qsizetype(n));
            std::fclose(f);
            return bytes;
        };
        form->FLBox->Update();
        int row = -1;
        for (int i = 0; i < form->FLBox->count(); ++i)
            if (form->FLBox->EntryPath(i) == path) row = i;
        QVERIFY(row >= 0);
        const QString shown = form->FLBox->item(row)->text();
        // The list shows the name decoded from those bytes, while FilePath still returns the
        // original bytes.
        QCOMPARE(shown, QStringLiteral("тест.htm"));
        form->FLBox->SetItemIndex(row);
        QCOMPARE(form->FLBox->FilePath(), path);

        QTest::mouseClick(form->TBut_One, Qt::LeftButton);
        QCOMPARE(contents(), optimized(Page, ActionFlags{}));

        QTest::mouseClick(form->TBut_Brauz, Qt::LeftButton);
        QCOMPARE(desktop->urls.size(), std::size_t{1});
        // The URL carries the original bytes percent-encoded, not the decoded text.
        QVERIFY(desktop->urls.front().toEncoded().endsWith("/%F2%E5%F1%F2.htm"));

        QTest::mouseClick(form->TBut_Text, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        QVERIFY(Form3->windowTitle().endsWith(shown));
        Form3->hide();

        // Joining lines adds a space at every run, so the batch's run shows.
        QTest::mouseClick(form->CBox_Return, Qt::LeftButton);
        QTest::mouseClick(form->TBut_All, Qt::LeftButton);
        // Ticking joining on top of the starting ticks gives ActionFlags::all(). The file
        // therefore holds the single default run from above, then one run with everything.
        QCOMPARE(contents(), optimized(optimized(Page, ActionFlags{}), ActionFlags::all()));
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
        // The temporary folder's own clean-up goes by text names and cannot.
        QCOMPARE(::unlink(path.constData()), 0);
    }

    // Help opens Form2 and view opens Form3. Both stay silent because a.htm is selected.
    void helpAndViewButtonsShowTheirWindows()
    {
        QTest::mouseClick(form->TBut_Help, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        QTest::mouseClick(form->TBut_Text, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
    }

    void escapeInAnyControlClosesTheWindow_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* name : {"Edit_Mask", "Edit_Path", "FLBox", "DLBox", "DCBox", "CBox_Return"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void escapeInAnyControlClosesTheWindow()
    {
        QFETCH(QString, control);
        QWidget* focused = form->findChild<QWidget*>(control);
        QVERIFY(focused);
        focused->setFocus();
        QCOMPARE(form->focusWidget(), focused);
        // An ordinary key first, to show that only Escape closes the window.
        QTest::keyClick(focused, Qt::Key_A);
        QVERIFY(form->isVisible());
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void closeButtonClosesTheWindow()
    {
        QTest::mouseClick(form->TBut_Close, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }

private:
    CurrentFolderGuard folderGuard;
    std::unique_ptr<RecordingDesktop> desktop;
    std::unique_ptr<TempFolder> tree;
    std::unique_ptr<TForm1> form;
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
