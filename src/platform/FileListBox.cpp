#include "FileListBox.h"

#include "CurrentFolder.h"
#include "ErrorGuard.h"
#include "FolderListing.h"
#include "ListRowDelegate.h"

#include <QByteArray>
#include <QFile>

namespace sveltra {

FileListBox::FileListBox(QWidget* parent)
    : QListWidget(parent),
      directory_(CurrentFolder()),
      mask_(QStringLiteral("*.*")),
      delegate_(new ListRowDelegate(this))
{
    delegate_->SetRowHeight(13);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long names are cut short at the right edge rather than scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QString FileListBox::Directory() const { return directory_; }

void FileListBox::SetDirectory(const QString& folder)
{
    // Linux names are case-sensitive, so "/a/Site" and "/a/site" are two
    // folders and must not be taken for one.
    if (read_ && folder == directory_)
        return;
    Read(folder);
}

QString FileListBox::Mask() const { return mask_; }

void FileListBox::SetMask(const QString& mask)
{
    if (mask == mask_)
        return;
    mask_ = mask;
    if (read_)
        Update();
}

void FileListBox::Update() { Read(directory_); }

void FileListBox::Read(const QString& folder)
{
    // Counted as read even when it fails: a folder that cannot be entered is
    // reported once, not again by every later use of the list.
    read_ = true;
    const QString entered = EnterFolder(folder);
    std::vector<std::string> names;
    try {
        names = ListMatchingFiles(QFile::encodeName(entered).toStdString(),
                                  QFile::encodeName(mask_).toStdString());
    } catch (...) {
        // The list keeps its folder and entries, so the current folder goes
        // back to the listed one.
        if (entered != directory_)
            TryEnterFolder(directory_);
        throw;
    }
    directory_ = entered;
    clear();
    for (const std::string& name : names)
        addItem(QFile::decodeName(QByteArray::fromStdString(name)));
}

void FileListBox::EnsureRead() const
{
    if (!read_)
        const_cast<FileListBox*>(this)->Update();
}

int FileListBox::Count() const
{
    EnsureRead();
    return count();
}

void FileListBox::SelectFirst()
{
    EnsureRead();
    if (count() > 0)
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

int FileListBox::ItemIndex() const
{
    EnsureRead();
    return currentRow();
}

void FileListBox::SetItemIndex(int index)
{
    EnsureRead();
    if (index == currentRow())
        return;
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    if (QListWidgetItem* entry = item(index))
        scrollToItem(entry);
}

QString FileListBox::FileName() const
{
    EnsureRead();
    const QListWidgetItem* entry = item(currentRow());
    if (!entry || !entry->isSelected())
        return {};
    return QFile::decodeName(QByteArray::fromStdString(
        FullPathInFolder(QFile::encodeName(directory_).toStdString(),
                         QFile::encodeName(entry->text()).toStdString())));
}

int FileListBox::ItemHeight() const { return delegate_->RowHeight(); }

void FileListBox::SetItemHeight(int height)
{
    delegate_->SetRowHeight(height);
    doItemsLayout();
}

void FileListBox::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    if (!read_)
        runGuarded(window(), [this] { Update(); });
}

} // namespace sveltra
