// The drive box, folder list and file list against real folders.

#include "qt/DirectoryListBox.h"
#include "qt/DriveComboBox.h"
#include "qt/FileListBox.h"
#include "files/PlatformErrors.h"
#include "support/RecordingDesktop.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>

using sveltra::DirectoryListBox;
using sveltra::DriveComboBox;
using sveltra::FileListBox;
using sveltra::test::CurrentFolderGuard;
using sveltra::test::RecordingDesktop;
using sveltra::test::TempFolder;

namespace {

// Joins every row's text in display order, so a whole list can be checked against one expected
// QStringList in a single QCOMPARE.
QStringList entries(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// Decodes the C library's message for an errno value from the local 8-bit encoding, the same way
// the tests decode error.what(), so the two compare equal for codes such as ENOENT and ENOTDIR.
QString systemMessage(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

} // namespace

// Every test function runs between init and cleanup, once per data row, so each one sees a freshly
// built tree that is also the process's current folder.
class FileControlsTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // A new tree for each test: files a test adds, such as new.htm or the link to beta, never
        // reach the next one, because cleanup drops the previous tree first.
        tree = std::make_unique<TempFolder>();
        // The names mix letter case to test the case-blind sort. same.htm and SAME.htm differ only
        // in case, so only their bytes can order them. notes.txt lies outside the default mask.
        for (const char* name : {"index.htm", "B.htm", "about.html", "Page.HTML", "notes.txt",
                                 "same.htm", "SAME.htm"})
            QVERIFY(tree->write(QString::fromLatin1(name), "<p>x</p>\r\n"));
        // The name starts with a dot. The default-mask row expects it left out even though it
        // matches *.htm*.
        QVERIFY(tree->write(QStringLiteral(".hidden.htm"), "h"));
        // Mode 0444 makes the file read-only, yet the expected lists still include it.
        QVERIFY(tree->write(QStringLiteral("ro.htm"), "r", 0444));
        // This is a folder whose name matches *.htm*, so the file list must drop it by kind, not
        // by name. The folder list, by contrast, shows it.
        QVERIFY(tree->folder(QStringLiteral("sub.htm")));
        QVERIFY(tree->folder(QStringLiteral("beta")));
        QVERIFY(tree->folder(QStringLiteral("Alpha")));
        // A dot-named folder, which the folder list's expected rows leave out.
        QVERIFY(tree->folder(QStringLiteral(".git")));
        QVERIFY(tree->write(QStringLiteral("beta/one.htm"), "1"));
        QVERIFY(tree->write(QStringLiteral("beta/two.htm"), "2"));
        // The lists read the current folder when no folder is given, so every test starts in the
        // tree root.
        QVERIFY(QDir::setCurrent(tree->root()));
    }
    // Deleting the TempFolder releases the tree before the next test builds its own.
    void cleanup() { tree.reset(); }

    // Each row gives a mask and the exact rows expected after one Update of the tree root.
    void fileListTakesMaskPiecesInOrderAndSortsCaseBlind_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");
        // Names equal but for letter case sit together, in byte order.
        QTest::newRow("default mask: read-only in, hidden and folders out")
            << "*.htm*"
            << QStringList{"about.html", "B.htm", "index.htm", "Page.HTML", "ro.htm", "SAME.htm", "same.htm"};
        // Each piece matches on its own, and the results are merged and sorted as one list: B.htm
        // comes from b* and notes.txt from *.txt, and case-blind order puts B before n.
        QTest::newRow("two pieces merge into one order")
            << "*.txt;b*" << QStringList{"B.htm", "notes.txt"};
        // B.htm matches both *.htm and b*, so it is kept twice. Duplicates are not removed, and
        // both copies still sort before index.htm.
        QTest::newRow("a file matched by two pieces is listed twice")
            << "*.htm;b*" << QStringList{"B.htm", "B.htm", "index.htm", "ro.htm", "SAME.htm", "same.htm"};
        QTest::newRow("letter case ignored") << "INDEX.HTM" << QStringList{"index.htm"};
        // An empty mask, or one made only of separators, lists nothing at all rather than every
        // file.
        QTest::newRow("empty mask") << "" << QStringList{};
        QTest::newRow("empty pieces") << ";" << QStringList{};
        QTest::newRow("no match") << "*.php" << QStringList{};
    }
    void fileListTakesMaskPiecesInOrderAndSortsCaseBlind()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, expected);
        // With no folder set, Update reads the current folder. After a read nothing is selected,
        // so FileName is empty.
        FileListBox list;
        list.SetMask(mask);
        list.Update();
        QCOMPARE(list.Count(), expected.size());
        QCOMPARE(entries(list), expected);
        QCOMPARE(list.FileName(), QString());
    }

    void fileListSelectionAndItemIndex()
    {
        FileListBox list;
        list.SetMask(QStringLiteral("*.htm"));
        list.Update();
        QCOMPARE(list.FileName(), QString());

        // With *.htm the sorted list starts with B.htm, so index 0 gives its full path in the
        // tree.
        list.SelectFirst();
        QCOMPARE(list.ItemIndex(), 0);
        QCOMPARE(list.FileName(), tree->path(QStringLiteral("B.htm")));

        list.SetItemIndex(1);
        QCOMPARE(list.ItemIndex(), 1);
        QCOMPARE(list.FileName(), tree->path(QStringLiteral("index.htm")));
        QCOMPARE(list.selectedItems().size(), 1);

        // Past the last entry nothing stays selected.
        list.SetItemIndex(list.Count());
        // Past the last entry the file name is empty, as well as the selection.
        QCOMPARE(list.FileName(), QString());
        QVERIFY(list.selectedItems().isEmpty());

        // A reread clears the selection: after SelectFirst and then Update, FileName is empty
        // again.
        list.SelectFirst();
        list.Update();
        QCOMPARE(list.FileName(), QString());
        QVERIFY(list.selectedItems().isEmpty());

        // Tabbing into the list puts the focus mark on an entry without
        // selecting it: still no file.
        list.show();
        // Focus only reaches a shown, active window. Waiting here lets the setFocus below take
        // effect.
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.setFocus(Qt::TabFocusReason);
        QCOMPARE(list.ItemIndex(), 0);
        QCOMPARE(list.FileName(), QString());
        // Setting the index to the position of the mark changes nothing.
        list.SetItemIndex(0);
        QCOMPARE(list.FileName(), QString());
        // A different index really selects its entry, so the file name appears.
        list.SetItemIndex(1);
        QCOMPARE(list.FileName(), tree->path(QStringLiteral("index.htm")));
    }

    void fileListRereadsOnlyForANewMaskOrOnRequest()
    {
        // Nothing is read before the first explicit read: a mask set on a new
        // list is only stored, and asking for the entries reads nothing.
        FileListBox list;
        list.SetMask(QStringLiteral("*.htm"));
        QCOMPARE(list.Mask(), QStringLiteral("*.htm"));
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.EntryPath(0), QByteArray());
        list.Update();
        const int before = list.Count();
        QVERIFY(before > 0);
        // The file is written after the read, so it shows up only once the list reads again.
        QVERIFY(tree->write(QStringLiteral("new.htm"), "n"));

        // The mask is unchanged, so no reread happens and Count stays at the old value.
        list.SetMask(QStringLiteral("*.htm"));
        QCOMPARE(list.Count(), before);
        // A mask that differs only in letter case still counts as new, so it rereads. Matching
        // ignores case, so new.htm is now counted.
        list.SetMask(QStringLiteral("*.HTM"));
        QCOMPARE(list.Count(), before + 1);
        // Update rereads even though the mask is the same, so the deleted file drops out.
        QVERIFY(QFile::remove(tree->path(QStringLiteral("new.htm"))));
        list.Update();
        QCOMPARE(list.Count(), before);
    }

    void fileListFolderIsTheSystemsFormAndBecomesCurrent()
    {
        // Makes "link" a symbolic link to beta. The list must report the resolved folder, beta,
        // and never the link's own path.
        QVERIFY(QFile::link(tree->path(QStringLiteral("beta")), tree->path(QStringLiteral("link"))));
        FileListBox list;
        list.SetMask(QStringLiteral("*.htm"));
        list.SetDirectory(tree->path(QStringLiteral("link")));
        QCOMPARE(list.Directory(), tree->path(QStringLiteral("beta")));
        // Setting the folder also makes it the process's current folder.
        QCOMPARE(QDir::currentPath(), tree->path(QStringLiteral("beta")));
        // The new folder is read with the stored mask, and only beta's two files match.
        QCOMPARE(entries(list), (QStringList{"one.htm", "two.htm"}));

        // Every read makes the listed folder current again.
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        // Update makes the listed folder current again, after the test moved it to "/".
        list.Update();
        QCOMPARE(QDir::currentPath(), tree->path(QStringLiteral("beta")));
    }

    void fileListInTheRootJoinsWithOneSlash()
    {
        // A mask piece with a folder part is searched relative to the listed
        // folder, and the full path is where the entry was found.
        FileListBox list;
        list.SetDirectory(QStringLiteral("/"));
        list.SetMask(tree->path(QStringLiteral("beta/*.htm")).mid(1));
        QCOMPARE(list.Directory(), QStringLiteral("/"));
        // The folder has already been read once, so the new mask is read at once and SelectFirst
        // has an entry to pick.
        list.SelectFirst();
        QCOMPARE(list.FileName(), tree->path(QStringLiteral("beta/one.htm")));
        // FilePath is the byte form of the same path, as QFile::encodeName encodes it.
        QCOMPARE(list.FilePath(), QFile::encodeName(tree->path(QStringLiteral("beta/one.htm"))));
    }

    void fileListKeepsEverythingWhenTheFolderCannotBeEntered_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("code");
        // A missing name fails with ENOENT, and a regular file fails with ENOTDIR.
        QTest::newRow("missing") << "missing" << ENOENT;
        QTest::newRow("a file") << "notes.txt" << ENOTDIR;
    }
    void fileListKeepsEverythingWhenTheFolderCannotBeEntered()
    {
        QFETCH(QString, folder);
        QFETCH(int, code);
        FileListBox list;
        list.SetMask(QStringLiteral("*.htm"));
        list.Update();
        const QStringList before = entries(list);
        QVERIFY(!before.isEmpty());
        try {
            list.SetDirectory(tree->path(folder));
            // Reached only if SetDirectory returns instead of throwing.
            QFAIL("no error raised");
        } catch (const sveltra::EInOutError& error) {
            // The error carries both the errno value and the system's message for it.
            QCOMPARE(error.errorCode(), code);
            QCOMPARE(QString::fromLocal8Bit(error.what()), systemMessage(code));
        }
        // After the failure the folder, the rows and the process's current folder are all
        // unchanged.
        QCOMPARE(list.Directory(), tree->root());
        QCOMPARE(entries(list), before);
        QCOMPARE(QDir::currentPath(), tree->root());
    }

    void folderListShowsThePathThenVisibleSubFolders()
    {
        DirectoryListBox folders;
        // A new folder list starts at the process's current folder, which init set to the tree
        // root.
        QCOMPARE(folders.Directory(), tree->root());
        QStringList expected{"/"};
        // The path is shown one part per row: a root of "/tmp/t1" gives "/", "tmp" and "t1". The
        // last path row is the current one.
        expected << tree->root().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const int current = expected.size() - 1;
        // Subfolders follow in case-blind order (Alpha before beta). sub.htm is shown and .git is
        // not.
        expected << "Alpha" << "beta" << "sub.htm";
        QCOMPARE(entries(folders), expected);
        QCOMPARE(folders.currentRow(), current);
        QVERIFY(folders.item(current)->isSelected());
    }

    void folderListOpensOnDoubleClickOrEnterOnly()
    {
        RecordingDesktop desktop;
        DirectoryListBox folders;
        FileListBox files;
        files.SetMask(QStringLiteral("*.htm"));
        files.Update();
        // Linking the file list makes a folder change reread it.
        folders.SetFileList(&files);
        folders.resize(300, 400);
        folders.show();
        QVERIFY(QTest::qWaitForWindowExposed(&folders));

        // What the change handler finds: the file list already read.
        QStringList seen;
        // Records the file list's folder and count at the moment Change fires. This shows the
        // reread finishes before the signal.
        connect(&folders, &DirectoryListBox::Change, this, [&] {
            seen << files.Directory() + QStringLiteral(" ") + QString::number(files.Count());
        });

        QListWidgetItem* beta = folders.findItems(QStringLiteral("beta"), Qt::MatchExactly).value(0);
        QVERIFY(beta);
        const QPoint betaAt = folders.visualItemRect(beta).center();
        // A single click only moves the current row. The folder stays the root and Change is not
        // emitted.
        QTest::mouseClick(folders.viewport(), Qt::LeftButton, {}, betaAt);
        QCOMPARE(folders.Directory(), tree->root());
        QVERIFY(seen.isEmpty());

        // A double-click opens beta. The file list then shows beta with its 2 files, and the
        // current folder follows.
        QTest::mouseDClick(folders.viewport(), Qt::LeftButton, {}, betaAt);
        QCOMPARE(folders.Directory(), tree->path(QStringLiteral("beta")));
        QCOMPARE(seen, QStringList{tree->path(QStringLiteral("beta")) + QStringLiteral(" 2")});
        QCOMPARE(QDir::currentPath(), tree->path(QStringLiteral("beta")));

        // The open folder again: nothing at all.
        const QPoint openAt = folders.visualItemRect(folders.currentItem()).center();
        // Double-clicking the row of the folder already open emits no Change.
        QTest::mouseDClick(folders.viewport(), Qt::LeftButton, {}, openAt);
        QCOMPARE(seen.size(), 1);

        // Up one level with the keyboard.
        folders.setFocus();
        // The arrow key only moves the current row up to the tree root's row; it does not open it.
        QTest::keyClick(&folders, Qt::Key_Up);
        QCOMPARE(folders.Directory(), tree->path(QStringLiteral("beta")));
        // Return opens the root. With *.htm, 5 files are counted there: B, index, ro, SAME and
        // same.
        QTest::keyClick(&folders, Qt::Key_Return);
        QCOMPARE(folders.Directory(), tree->root());
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(), tree->root() + QStringLiteral(" 5"));
        QVERIFY(desktop.errors.isEmpty());
    }

    void folderListKeepsThePreviousFolderWhenOneIsGone()
    {
        RecordingDesktop desktop;
        DirectoryListBox folders;
        FileListBox files;
        files.SetMask(QStringLiteral("*.htm"));
        files.Update();
        folders.SetFileList(&files);
        folders.resize(300, 400);
        folders.show();
        QVERIFY(QTest::qWaitForWindowExposed(&folders));
        QSignalSpy changes(&folders, &DirectoryListBox::Change);
        const QStringList before = entries(folders);
        const int filesBefore = files.Count();

        // Alpha is removed on disk after the list was read, so its row is still shown.
        QVERIFY(QDir(tree->path(QStringLiteral("Alpha"))).removeRecursively());
        QListWidgetItem* gone = folders.findItems(QStringLiteral("Alpha"), Qt::MatchExactly).value(0);
        QVERIFY(gone);
        QTest::mouseDClick(folders.viewport(), Qt::LeftButton, {}, folders.visualItemRect(gone).center());

        // The failure is reported once through the desktop, as the ENOENT message with a full stop
        // added. Nothing else moves.
        QCOMPARE(desktop.errors, QStringList{systemMessage(ENOENT) + QLatin1Char('.')});
        QCOMPARE(changes.size(), 0);
        QCOMPARE(folders.Directory(), tree->root());
        QCOMPARE(entries(folders), before);
        QCOMPARE(files.Directory(), tree->root());
        QCOMPARE(files.Count(), filesBefore);
    }

    void driveBoxOffersTheRootFirstAndFollowsTheFolder()
    {
        DriveComboBox drives;
        DirectoryListBox folders;
        drives.SetDirList(&folders);
        // The box has at least one entry, and the first one always holds "/".
        QVERIFY(drives.count() >= 1);
        QCOMPARE(drives.itemData(0).toString(), QStringLiteral("/"));
        // The box starts at the volume that VolumeOf gives for the current folder, and its current
        // item's data matches that volume.
        QCOMPARE(drives.Drive(), drives.VolumeOf(tree->root()));
        QCOMPARE(drives.currentData().toString(), drives.Drive());

        // The volume already shown: nothing moves.
        QSignalSpy changes(&folders, &DirectoryListBox::Change);
        // Setting the volume already shown emits no Change and leaves the folder alone.
        drives.SetDrive(drives.Drive());
        QCOMPARE(changes.size(), 0);
        QCOMPARE(folders.Directory(), tree->root());
    }

    void driveBoxMovesTheFolderListToAChosenRootElsewhere()
    {
        // A folder of the tree stands in for the root of another volume: it
        // does not hold the folder list's folder, so choosing it moves there.
        DriveComboBox drives;
        DirectoryListBox folders;
        drives.SetDirList(&folders);
        QSignalSpy changes(&folders, &DirectoryListBox::Change);
        const QString root = tree->path(QStringLiteral("beta"));
        // The path is not inside the current folder, so choosing it opens it in the folder list
        // and makes it current.
        drives.SetDrive(root);
        QCOMPARE(folders.Directory(), root);
        QCOMPARE(QDir::currentPath(), root);
        QCOMPARE(changes.size(), 1);
        // Once there, the box shows the listed volume that holds the folder.
        QCOMPARE(drives.Drive(), drives.VolumeOf(root));
        QCOMPARE(drives.currentData().toString(), drives.Drive());
    }

    void driveBoxKeepsTheChosenDriveWhenItCannotBeEntered()
    {
        DriveComboBox drives;
        DirectoryListBox folders;
        drives.SetDirList(&folders);
        const QString missing = tree->path(QStringLiteral("not-mounted"));
        // Entering the path throws, but the box still keeps the chosen drive.
        QVERIFY_THROWS_EXCEPTION(sveltra::EInOutError, drives.SetDrive(missing));
        QCOMPARE(drives.Drive(), missing);
        // The folder list and the current folder stay where they were.
        QCOMPARE(folders.Directory(), tree->root());
        QCOMPARE(QDir::currentPath(), tree->root());
    }

private:
    // Declared before tree, so it is destroyed after tree, because members are destroyed in
    // reverse order.
    CurrentFolderGuard folderGuard;
    std::unique_ptr<TempFolder> tree;
};

// Creates the application and runs every private slot as a test, wrapping each one in init and
// cleanup.
QTEST_MAIN(FileControlsTest)
#include "test_file_controls.moc"
