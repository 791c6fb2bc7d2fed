#include "qt/DirectoryListBox.h"

#include "qt/CurrentFolder.h"
#include "qt/DriveComboBox.h"
#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"
#include "files/FolderListing.h"
#include "qt/ListRowDelegate.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace sveltra {

namespace {
constexpr int PathRole = Qt::UserRole;

// Sub-folders in the order the file list uses for names.
bool folderNameLess(const QString& a, const QString& b)
{
    return CompareFileNames(QFile::encodeName(a).toStdString(),
                            QFile::encodeName(b).toStdString()) < 0;
}
} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent)
    : QListWidget(parent), directory_(CurrentFolder()), delegate_(new ListRowDelegate(this))
{
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long names are cut short at the right edge rather than scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Rebuild();
}

QString DirectoryListBox::Directory() const { return directory_; }

void DirectoryListBox::SetFileList(FileListBox* fileList) { fileList_ = fileList; }

void DirectoryListBox::SetDirectory(const QString& folder)
{
    if (folder == directory_)
        return;
    const QString entered = EnterFolder(folder);
    // The file list reads before anything here changes, so a folder that can
    // be entered but not read leaves every control on the previous folder.
    if (fileList_) {
        try {
            fileList_->SetDirectory(entered);
        } catch (...) {
            ReturnToFolder(directory_);
            throw;
        }
    }
    directory_ = entered;
    Rebuild();
    if (driveBox_)
        driveBox_->FollowDirectory(directory_);
    emit Change();
}

void DirectoryListBox::Rebuild()
{
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const auto add = [this](const QIcon& icon, const QString& text, const QString& path,
                            int level) {
        auto* entry = new QListWidgetItem(icon, text, this);
        entry->setData(PathRole, path);
        entry->setData(ListRowDelegate::IndentRole, level);
        return entry;
    };

    if (directory_.isEmpty())
        return;
    // The root, then one entry for each folder down to the current one.
    QListWidgetItem* current = add(open, QStringLiteral("/"), QStringLiteral("/"), 0);
    QString path;
    int level = 0;
    for (const QString& part : directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path += QLatin1Char('/') + part;
        current = add(open, part, path, ++level);
    }

    QStringList subFolders = QDir(directory_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(subFolders.begin(), subFolders.end(), folderNameLess);
    const QString prefix = directory_.endsWith(QLatin1Char('/')) ? directory_
                                                                 : directory_ + QLatin1Char('/');
    for (const QString& name : subFolders)
        add(closed, name, prefix + name, level + 1);

    setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
    scrollToItem(current);
}

void DirectoryListBox::OpenEntry(const QListWidgetItem* entry)
{
    if (entry)
        SetDirectory(entry->data(PathRole).toString());
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QListWidgetItem* entry = itemAt(event->position().toPoint());
        runGuarded(window(), [this, entry] { OpenEntry(entry); });
    }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QListWidgetItem* entry = currentItem();
        runGuarded(window(), [this, entry] { OpenEntry(entry); });
        return;
    }
    QListWidget::keyPressEvent(event);
}

int DirectoryListBox::ItemHeight() const { return delegate_->RowHeight(); }

void DirectoryListBox::SetItemHeight(int height)
{
    delegate_->SetRowHeight(height);
    doItemsLayout();
}

} // namespace sveltra
