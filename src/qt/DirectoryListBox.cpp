/*
 * Shows a FolderList's rows as list items with open or closed folder icons and indentation, and
 * turns a double click or Enter into opening that folder. The model calls back: RowsChanged
 * rebuilds the items, DriveFollows tells the linked drive box, and Opened emits Change. Each item
 * keeps its folder's path under PathRole, so opening needs no lookup in the model. Paths cross
 * between the model's std::string bytes and QString through QFile's name encoding.
 */
#include "qt/DirectoryListBox.h"

#include "qt/DriveComboBox.h"
#include "qt/ErrorGuard.h"
#include "qt/FileListBox.h"
#include "qt/ListRowDelegate.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <string>

namespace sveltra {

namespace {
// Role under which each item stores its folder's full path.
constexpr int PathRole = Qt::UserRole;
} // namespace

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent), delegate_(new ListRowDelegate(this))
{
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long names are cut short at the right edge rather than scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model_.RowsChanged = [this] { ShowRows(); };
    model_.DriveFollows = [this](const std::string& folder) {
        if (driveBox_)
            driveBox_->FollowDirectory(QFile::decodeName(QByteArray::fromStdString(folder)));
    };
    model_.Opened = [this] { emit Change(); };
    // Shows the rows the model holds at construction, before any folder has been opened.
    ShowRows();
}

QString DirectoryListBox::Directory() const { return QFile::decodeName(QByteArray::fromStdString(model_.Directory())); }

void DirectoryListBox::SetFileList(FileListBox* fileList)
{
    fileList_ = fileList;
    // A null file list also detaches the model, so folder changes no longer reach any file list.
    model_.SetFileList(fileList ? &fileList->Model() : nullptr);
}

void DirectoryListBox::SetDirectory(const QString& folder)
{
    model_.SetDirectory(QFile::encodeName(folder).toStdString());
}

void DirectoryListBox::ShowRows()
{
    // clear deletes every old item, so no QListWidgetItem pointer stays usable across a rebuild.
    clear();
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const FolderRows& rows = model_.Rows();
    QListWidgetItem* current = nullptr;
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
        const FolderRow& row = rows.rows[i];
        auto* entry = new QListWidgetItem(row.open ? open : closed,
                                          QFile::decodeName(QByteArray::fromStdString(row.text)), this);
        entry->setData(PathRole, QFile::decodeName(QByteArray::fromStdString(row.path)));
        entry->setData(ListRowDelegate::IndentRole, row.level);
        // rows.current indexes rows; a value matching no row leaves nothing selected or scrolled
        // to.
        if (int(i) == rows.current)
            current = entry;
    }
    if (current) {
        setCurrentItem(current, QItemSelectionModel::ClearAndSelect);
        scrollToItem(current);
    }
}

void DirectoryListBox::OpenEntry(const QListWidgetItem* entry)
{
    // A click on empty space gives a null item, which is ignored.
    if (entry)
        SetDirectory(entry->data(PathRole).toString());
}

void DirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class runs first, so the double click also selects the item as usual.
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        const QListWidgetItem* entry = itemAt(event->position().toPoint());
        // The path is read from the item before SetDirectory runs, which matters because opening
        // rebuilds the list and deletes that item.
        runGuarded(window(), [this, entry] { OpenEntry(entry); });
    }
}

void DirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the current item and is not passed to the base class, so it is handled once.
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
    // Relays out the list so that items already shown take the new row height.
    doItemsLayout();
}

} // namespace sveltra
