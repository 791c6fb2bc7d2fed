#include "qt/DirectoryListBox.h"

#include "qt/CurrentFolder.h"
#include "qt/DriveComboBox.h"
#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"
#include "qt/ListRowDelegate.h"
#include "window/FolderRows.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <string>

namespace sveltra {

namespace {
constexpr int PathRole = Qt::UserRole;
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

    const std::string folder = QFile::encodeName(directory_).toStdString();
    const FolderRows rows = RowsOfFolder(folder, SubFolders(folder));
    if (rows.current < 0)
        return;
    QListWidgetItem* current = nullptr;
    for (const FolderRow& row : rows.rows) {
        QListWidgetItem* entry = add(row.open ? open : closed, QFile::decodeName(QByteArray::fromStdString(row.text)),
                                     QFile::decodeName(QByteArray::fromStdString(row.path)), row.level);
        if (!current && &row == &rows.rows[std::size_t(rows.current)])
            current = entry;
    }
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
