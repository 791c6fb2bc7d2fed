// The main window's folder group and commands, driven through its real
// controls against real folders.

#include "qt/Startup.h"
#include "qt/Unit1.h"
#include "qt/Unit2.h"
#include "qt/Unit3.h"

#include "optimizer/ActionFlags.h"
#include "qt/ApplicationTitle.h"
#include "qt/DirectoryListBox.h"
#include "qt/FileListBox.h"
#include "optimizer/OptimizeFile.h"
#include "support/FindWidget.h"
#include "support/RecordingDesktop.h"
#include "support/TempFolder.h"

#include "InterruptedRewrite.h"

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
#include <sys/stat.h>
#include <unistd.h>

using sveltra::ActionFlags;
// Registers ActionFlags with Qt's meta-type system, which QTest::addColumn and QFETCH need for the
// flags column below.
Q_DECLARE_METATYPE(sveltra::ActionFlags)
using sveltra::test::CurrentFolderGuard;
using sveltra::test::FindWidget;
using sveltra::test::RecordingDesktop;
using sveltra::test::TempFolder;

namespace {

// Messages the window is expected to report, compared character for character with what
// RecordingDesktop records.
const QString NoFileToOptimize = QStringLiteral("Выберите файл для оптимизации !");
const QString NoFileToView = QStringLiteral("Выберите файл для просмотра !");
const QString NoFiles = QStringLiteral("Папка не содержит файлов !");

// Leading blanks, tabs, a comment across lines and empty lines: every action
// changes something.
const QByteArray Page = "  <html>\t<head>  <!-- a\r\n note -->  </head>\r\n\r\n\t<body>  x  y </body>\n</html>\n";

// Expected contents come from calling the optimizer directly, so these tests check which files and
// flags the window hands on rather than the optimizer's own output.
QByteArray optimized(const QByteArray& bytes, ActionFlags flags)
{
    return QByteArray::fromStdString(sveltra::OptimizeText(bytes.toStdString(), flags));
}

// Text the count label is expected to show for n files; the folder init builds is expected to give
// countText(3).
QString countText(int n) { return QStringLiteral("Всего %1 файла(ов)").arg(n); }

// The main window's controls, found by the names its definition gives them.
struct Controls {
    // Default-constructed, every pointer stays null; cleanup assigns such an empty Controls so
    // that no pointer outlives the form it points into.
    explicit Controls(const QWidget* window = nullptr)
    {
        if (!window)
            return;
        FLBox = FindWidget<sveltra::FileListBox>(window, "FLBox");
        DLBox = FindWidget<sveltra::DirectoryListBox>(window, "DLBox");
        Edit_Path = FindWidget<QLineEdit>(window, "Edit_Path");
        Edit_Mask = FindWidget<QLineEdit>(window, "Edit_Mask");
        Lab_Count = FindWidget<QLabel>(window, "Lab_Count");
        CBox_Probels = FindWidget<QCheckBox>(window, "CBox_Probels");
        CBox_Probels2 = FindWidget<QCheckBox>(window, "CBox_Probels2");
        CBox_Comments = FindWidget<QCheckBox>(window, "CBox_Comments");
        CBox_Empty = FindWidget<QCheckBox>(window, "CBox_Empty");
        CBox_Return = FindWidget<QCheckBox>(window, "CBox_Return");
        GBox_But = FindWidget<QGroupBox>(window, "GBox_But");
        GBox_Path = FindWidget<QGroupBox>(window, "GBox_Path");
        GBox_Opt = FindWidget<QGroupBox>(window, "GBox_Opt");
        ToolBar1 = FindWidget<QWidget>(window, "ToolBar1");
        TBut_All = FindWidget<QToolButton>(window, "TBut_All");
        TBut_One = FindWidget<QToolButton>(window, "TBut_One");
        TBut_Brauz = FindWidget<QToolButton>(window, "TBut_Brauz");
        TBut_Text = FindWidget<QToolButton>(window, "TBut_Text");
        TBut_Help = FindWidget<QToolButton>(window, "TBut_Help");
        TBut_Close = FindWidget<QToolButton>(window, "TBut_Close");
    }
    sveltra::FileListBox* FLBox = nullptr;
    sveltra::DirectoryListBox* DLBox = nullptr;
    QLineEdit* Edit_Path = nullptr;
    QLineEdit* Edit_Mask = nullptr;
    QLabel* Lab_Count = nullptr;
    QCheckBox* CBox_Probels = nullptr;
    QCheckBox* CBox_Probels2 = nullptr;
    QCheckBox* CBox_Comments = nullptr;
    QCheckBox* CBox_Empty = nullptr;
    QCheckBox* CBox_Return = nullptr;
    QGroupBox* GBox_But = nullptr;
    QGroupBox* GBox_Path = nullptr;
    QGroupBox* GBox_Opt = nullptr;
    QWidget* ToolBar1 = nullptr;
    QToolButton* TBut_All = nullptr;
    QToolButton* TBut_One = nullptr;
    QToolButton* TBut_Brauz = nullptr;
    QToolButton* TBut_Text = nullptr;
    QToolButton* TBut_Help = nullptr;
    QToolButton* TBut_Close = nullptr;
};


} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests: Form2 and Form3 are created here and reached afterwards through
    // those global names, which cleanupTestCase deletes.
    void initTestCase()
    {
        sveltra::setApplicationTitle(QStringLiteral("Sveltra  ver 1.1"));
        new TForm2;
        new TForm3;
    }
    // Deletes the two shared windows in the reverse order of their creation.
    void cleanupTestCase()
    {
        delete Form3;
        delete Form2;
    }

    // Before each test: a fresh recording desktop and a temporary folder holding a.htm, b.htm,
    // c.html, notes.txt and sub/only.htm, each with Page's bytes.
    void init()
    {
        desktop = std::make_unique<RecordingDesktop>();
        tree = std::make_unique<TempFolder>();
        for (const char* name : {"a.htm", "b.htm", "c.html", "notes.txt"})
            QVERIFY(tree->write(QString::fromLatin1(name), Page));
        QVERIFY(tree->folder(QStringLiteral("sub")));
        QVERIFY(tree->write(QStringLiteral("sub/only.htm"), Page));
        // The current folder is set before TForm1 is built because the window starts in the
        // current folder, which startsOnTheCurrentFolderWithTheFirstFileSelected checks.
        QVERIFY(QDir::setCurrent(tree->root()));
        form = std::make_unique<TForm1>();
        // Constructing TForm1 is expected to make the global Form1 point to it.
        QCOMPARE(Form1, form.get());
        ConnectApplicationWindows(*form, *Form2, *Form3);
        // Controls are looked up only once the form exists and its helper windows are connected.
        ctl = Controls(form.get());
        form->show();
        // Waits until the window is on screen so that simulated clicks and keys reach visible
        // controls.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // Pointers into the form are dropped first, then the form is destroyed before the folder it
    // shows is removed; the shared windows are only hidden, since they live across all tests.
    void cleanup()
    {
        ctl = Controls();
        form.reset();
        tree.reset();
        desktop.reset();
        Form2->hide();
        Form3->hide();
    }

    void startsOnTheCurrentFolderWithTheFirstFileSelected()
    {
        QCOMPARE(ctl.Edit_Path->text(), tree->root());
        QCOMPARE(ctl.Lab_Count->text(), countText(3));
        QCOMPARE(ctl.FLBox->FileName(), tree->path(QStringLiteral("a.htm")));
        // Tag 0 means no batch is running; commandsWithoutAFileToWorkOn sets it to 1 to act as if
        // one were.
        QCOMPARE(form->Tag, 0);
        QVERIFY(form->WorkList);
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
    }

    void folderChangeShowsTheNewFolderAndItsCountWithNothingSelected()
    {
        // Changing to sub shows its path and its single file, with no file selected.
        ctl.DLBox->SetDirectory(tree->path(QStringLiteral("sub")));
        QCOMPARE(ctl.Edit_Path->text(), tree->path(QStringLiteral("sub")));
        QCOMPARE(ctl.Lab_Count->text(), countText(1));
        QCOMPARE(ctl.FLBox->FileName(), QString());

        // Both commands then report their missing-file messages, in click order.
        QTest::mouseClick(ctl.TBut_One, Qt::LeftButton);
        QTest::mouseClick(ctl.TBut_Brauz, Qt::LeftButton);
        QCOMPARE(desktop->messages, (QStringList{NoFileToOptimize, NoFileToView}));

        // Opening the folder already open runs no handler.
        ctl.Lab_Count->setText(QStringLiteral("marker"));
        ctl.DLBox->SetDirectory(tree->path(QStringLiteral("sub")));
        QCOMPARE(ctl.Lab_Count->text(), QStringLiteral("marker"));
    }

    // Selecting all and deleting empties the mask, so the re-read list is empty, yet the count
    // label keeps the value from the last folder change.
    void maskEditsRereadTheListButLeaveTheCount()
    {
        ctl.Edit_Mask->setFocus();
        ctl.Edit_Mask->selectAll();
        QTest::keyClick(ctl.Edit_Mask, Qt::Key_Backspace);
        QCOMPARE(ctl.FLBox->Count(), 0);
        QCOMPARE(ctl.Lab_Count->text(), countText(3));

        // The edit ends up holding "*.txt;*.", the first eight characters typed; the list then
        // holds one file with none selected.
        QTest::keyClicks(ctl.Edit_Mask, QStringLiteral("*.txt;*.htm;x"));
        QCOMPARE(ctl.Edit_Mask->text(), QStringLiteral("*.txt;*."));
        QCOMPARE(ctl.FLBox->Mask(), QStringLiteral("*.txt;*."));
        QCOMPARE(ctl.FLBox->Count(), 1);
        QCOMPARE(ctl.Lab_Count->text(), countText(3));
        QCOMPARE(ctl.FLBox->FileName(), QString());
    }

    // Unticking trimming both unticks and disables the spaces box; ticking it again enables the
    // box but leaves it unticked, while clicking the spaces box toggles only itself.
    void trimmingBoxControlsTheSpacesBox()
    {
        QCheckBox* trim = ctl.CBox_Probels;
        QCheckBox* spaces = ctl.CBox_Probels2;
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

    // Rows cover the flags the boxes start with, none, all and two mixed sets; even with nothing
    // ticked the file must equal the optimizer's output for no flags.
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
            {ctl.CBox_Probels, flags.Probels},   {ctl.CBox_Probels2, flags.Probels2},
            {ctl.CBox_Comments, flags.Comments}, {ctl.CBox_Empty, flags.Empty},
            {ctl.CBox_Return, flags.Return}};
        // A box is clicked only when its state differs; had spaces been set while trimming was
        // off, the click would land on a disabled box and change nothing.
        for (const auto& [box, state] : wanted)
            if (box->isChecked() != state)
                QTest::mouseClick(box, Qt::LeftButton);

        // Only the selected a.htm is rewritten; b.htm keeps Page's bytes.
        QTest::mouseClick(ctl.TBut_One, Qt::LeftButton);
        QCOMPARE(tree->read(QStringLiteral("a.htm")), optimized(Page, flags));
        QCOMPARE(tree->read(QStringLiteral("b.htm")), Page);
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
    }

    // Optimizing a file left with a rewrite journal first restores it and reports so, then
    // optimizes the restored bytes and removes the journal.
    void optimizeSelectedFirstRestoresAnInterruptedRewrite()
    {
        // A rewrite killed part-way: the file half new, its journal beside it.
        const QString path = tree->path(QStringLiteral("a.htm"));
        // InterruptRewrite takes the path as local 8-bit bytes and returns the journal's path in
        // the same form.
        const std::string journal = sveltra::test::InterruptRewrite(QFile::encodeName(path).toStdString(), "<html></html>\r\n");
        QVERIFY(tree->read(QStringLiteral("a.htm")) != Page);

        QTest::mouseClick(ctl.TBut_One, Qt::LeftButton);

        QCOMPARE(desktop->messages, QStringList{path + QStringLiteral(": restored after an interrupted rewrite")});
        QVERIFY(desktop->errors.isEmpty());
        // Matching the optimized original rather than the half-new bytes shows the restore came
        // before optimizing.
        QCOMPARE(tree->read(QStringLiteral("a.htm")), optimized(Page, ActionFlags{}));
        QVERIFY(!QFile::exists(QFile::decodeName(journal.c_str())));
    }

    // A batch over a list that names a.htm twice and includes a file deleted after listing.
    void optimizeAllHandlesEachListedEntryOnceAndSkipsVanishedFiles()
    {
        // Only "join" ticked: every run adds a space, so a second run shows.
        for (QCheckBox* box : {ctl.CBox_Probels, ctl.CBox_Comments, ctl.CBox_Empty, ctl.CBox_Return})
            QTest::mouseClick(box, Qt::LeftButton);
        // d.htm is written after init, so it is listed only because setting the mask re-reads the
        // folder.
        QVERIFY(tree->write(QStringLiteral("d.htm"), Page));
        ctl.Edit_Mask->setText(QStringLiteral("*.htm;a*"));
        QCOMPARE(ctl.FLBox->Count(), 4); // a.htm twice, b.htm, d.htm
        // b.htm disappears after the list was read, so the batch meets an entry with no file and
        // must pass it without a message or error.
        QVERIFY(QFile::remove(tree->path(QStringLiteral("b.htm"))));

        QTest::mouseClick(ctl.TBut_All, Qt::LeftButton);

        const ActionFlags join{false, false, false, false, true};
        // a.htm, listed twice, is optimized twice, each pass applying the join flags to the
        // previous result.
        QCOMPARE(tree->read(QStringLiteral("a.htm")), optimized(optimized(Page, join), join));
        QCOMPARE(tree->read(QStringLiteral("d.htm")), optimized(Page, join));
        // c.html matches neither pattern and stays untouched.
        QCOMPARE(tree->read(QStringLiteral("c.html")), Page);
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
        // After the run the list is re-read: a.htm twice and d.htm, nothing selected, the label
        // unchanged.
        QCOMPARE(ctl.FLBox->Count(), 3);
        QCOMPARE(ctl.FLBox->FileName(), QString());
        QCOMPARE(ctl.Lab_Count->text(), countText(3));
        // The batch leaves no state behind: Tag back at 0, the path box and toolbar enabled, no
        // override cursor left set.
        QCOMPARE(form->Tag, 0);
        QVERIFY(ctl.GBox_Path->isEnabled() && ctl.ToolBar1->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void optimizeAllStopsAtAReadOnlyFileAndRecovers()
    {
        // Mode 0444 makes b.htm read-only, so the batch stops there with one error.
        QVERIFY(tree->write(QStringLiteral("b.htm"), Page, 0444));
        QTest::mouseClick(ctl.TBut_All, Qt::LeftButton);

        QCOMPARE(desktop->errors,
                 QStringList{QStringLiteral("Cannot create file ") + tree->path(QStringLiteral("b.htm")) +
                             QLatin1Char('.')});
        // a.htm, before b.htm in the list, is optimized; c.html, after it, keeps Page because the
        // batch stopped.
        QCOMPARE(tree->read(QStringLiteral("a.htm")), optimized(Page, ActionFlags{}));
        QCOMPARE(tree->read(QStringLiteral("b.htm")), Page);
        QCOMPARE(tree->read(QStringLiteral("c.html")), Page);
        // Every container is expected to be enabled again; QVERIFY2 names any one that is not.
        for (QWidget* container : {static_cast<QWidget*>(ctl.GBox_But), static_cast<QWidget*>(ctl.GBox_Path),
                                   static_cast<QWidget*>(ctl.GBox_Opt), ctl.ToolBar1})
            QVERIFY2(container->isEnabled(), qPrintable(container->objectName()));
        QCOMPARE(form->Tag, 0);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(ctl.FLBox->Count(), 3);
        QCOMPARE(ctl.FLBox->FileName(), QString());

        // With the flag back at 0 a missing selection is reported again.
        QTest::mouseClick(ctl.TBut_One, Qt::LeftButton);
        QCOMPARE(desktop->messages, QStringList{NoFileToOptimize});
    }

    // With a mask that matches nothing, the batch only reports NoFiles and leaves no state
    // changed.
    void optimizeAllOnAnEmptyListOnlySaysSo()
    {
        ctl.Edit_Mask->setText(QStringLiteral("*.php"));
        QTest::mouseClick(ctl.TBut_All, Qt::LeftButton);
        QCOMPARE(desktop->messages, QStringList{NoFiles});
        QCOMPARE(form->Tag, 0);
        QVERIFY(ctl.GBox_Path->isEnabled());
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // Five commands, each with nothing selected and with the selected file deleted, 10 rows;
    // inside a batch (tag 1) optimize stays silent while the browser command still reports.
    void commandsWithoutAFileToWorkOn_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("deleteSelected");
        QTest::addColumn<QStringList>("expected");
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
        // Deleting a.htm leaves it selected in the list though gone from disk; otherwise Update
        // re-reads the list, after which no file is expected to be selected.
        if (deleteSelected)
            QVERIFY(QFile::remove(tree->path(QStringLiteral("a.htm"))));
        else
            ctl.FLBox->Update();
        // Tag is set directly to act as a running batch.
        form->Tag = tag;
        QTest::mouseClick(form->findChild<QToolButton*>(button), Qt::LeftButton);
        QCOMPARE(desktop->messages, expected);
        // No URL may be opened and the text view window must stay hidden.
        QVERIFY(desktop->errors.isEmpty() && desktop->urls.empty());
        QVERIFY(!Form3->isVisible());
    }

    // The name holds Cyrillic letters, a space and '#', which QUrl::fromLocalFile percent-encodes
    // so that '#' is not taken as a fragment; toLocalFile gives the path back unchanged.
    void browserGetsTheFileAsALocalUrl()
    {
        const QString name = QStringLiteral("мой файл#1.htm");
        QVERIFY(tree->write(name, Page));
        ctl.FLBox->Update();
        QListWidgetItem* entry = ctl.FLBox->findItems(name, Qt::MatchExactly).value(0);
        QVERIFY(entry);
        // The entry is selected by a real click at the centre of its rectangle in the list's
        // viewport.
        QTest::mouseClick(ctl.FLBox->viewport(), Qt::LeftButton, {},
                          ctl.FLBox->visualItemRect(entry).center());
        QCOMPARE(ctl.FLBox->FileName(), tree->path(name));
        QTest::mouseClick(ctl.TBut_Brauz, Qt::LeftButton);
        QCOMPARE(desktop->urls.size(), std::size_t{1});
        QCOMPARE(desktop->urls.front(), QUrl::fromLocalFile(tree->path(name)));
        QCOMPARE(desktop->urls.front().toLocalFile(), tree->path(name));
        QVERIFY(desktop->messages.isEmpty());
    }

    void aNameThatIsNotUtf8ReachesEveryCommand()
    {
        // "тест.htm" in Windows-1251: bytes that are not valid UTF-8.
        const QByteArray nameBytes("\xf2\xe5\xf1\xf2.htm");
        // The path stays bytes throughout, the folder part encoded with QFile::encodeName.
        const QByteArray path = QFile::encodeName(tree->root()) + '/' + nameBytes;
        {
            QFile file;
            // The file is created through ::open with the raw bytes; QFile adopts the descriptor
            // and, with AutoCloseHandle, closes it when the block ends.
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            QVERIFY(file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
            QCOMPARE(file.write(Page), Page.size());
        }
        // Read by the name's bytes: no QString can hold it.
        const auto contents = [&path] {
            QByteArray bytes;
            std::FILE* f = std::fopen(path.constData(), "rb");
            // A file that cannot be opened reads as "<missing>", so the comparisons below fail
            // with a visible reason.
            if (!f)
                return QByteArray("<missing>");
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                bytes.append(buffer, qsizetype(n));
            std::fclose(f);
            return bytes;
        };
        ctl.FLBox->Update();
        // Matches entries by their byte paths; should several match, the last is kept.
        int row = -1;
        for (int i = 0; i < ctl.FLBox->count(); ++i)
            if (ctl.FLBox->EntryPath(i) == path) row = i;
        QVERIFY(row >= 0);
        const QString shown = ctl.FLBox->item(row)->text();
        // The list shows the name decoded as Cyrillic text while FilePath keeps the original
        // bytes.
        QCOMPARE(shown, QStringLiteral("тест.htm"));
        ctl.FLBox->SetItemIndex(row);
        QCOMPARE(ctl.FLBox->FilePath(), path);

        QTest::mouseClick(ctl.TBut_One, Qt::LeftButton);
        QCOMPARE(contents(), optimized(Page, ActionFlags{}));

        QTest::mouseClick(ctl.TBut_Brauz, Qt::LeftButton);
        QCOMPARE(desktop->urls.size(), std::size_t{1});
        // Each non-UTF-8 byte appears percent-encoded in the URL, 0xF2 as %F2.
        QVERIFY(desktop->urls.front().toEncoded().endsWith("/%F2%E5%F1%F2.htm"));

        QTest::mouseClick(ctl.TBut_Text, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        // The view window's title ends with the name as the list shows it.
        QVERIFY(Form3->windowTitle().endsWith(shown));
        Form3->hide();

        // Joining lines adds a space at every run, so the batch's run shows.
        QTest::mouseClick(ctl.CBox_Return, Qt::LeftButton);
        QTest::mouseClick(ctl.TBut_All, Qt::LeftButton);
        // The batch's pass is expected to equal ActionFlags::all() applied to the result of the
        // first pass.
        QCOMPARE(contents(), optimized(optimized(Page, ActionFlags{}), ActionFlags::all()));
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
        // The temporary folder's own clean-up goes by text names and cannot.
        QCOMPARE(::unlink(path.constData()), 0);
    }

    // Help shows Form2 and the view button shows Form3, with nothing reported.
    void helpAndViewButtonsShowTheirWindows()
    {
        QTest::mouseClick(ctl.TBut_Help, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        QTest::mouseClick(ctl.TBut_Text, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        QVERIFY(desktop->messages.isEmpty() && desktop->errors.isEmpty());
    }

    void escapeInAnyControlClosesTheWindow_data()
    {
        QTest::addColumn<QString>("control");
        // DCBox is not among Controls; findChild reaches it by name all the same.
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
        // A plain key first leaves the window open, so only Escape is shown to close it.
        QTest::keyClick(focused, Qt::Key_A);
        QVERIFY(form->isVisible());
        QTest::keyClick(focused, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void closeButtonClosesTheWindow()
    {
        QTest::mouseClick(ctl.TBut_Close, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }

private:
    // Declared first, so it is destroyed after every other member.
    CurrentFolderGuard folderGuard;
    std::unique_ptr<RecordingDesktop> desktop;
    std::unique_ptr<TempFolder> tree;
    std::unique_ptr<TForm1> form;
    // Non-owning pointers into form; cleanup clears them before form is reset.
    Controls ctl;
};

// QTEST_MAIN creates the application object and runs the private slots in declaration order.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
