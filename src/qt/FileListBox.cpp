#include "qt/FileListBox.h"

#include "qt/CurrentFolder.h"
#include "qt/ErrorGuard.h"
#include "files/FolderListing.h"
#include "qt/ListRowDelegate.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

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
    std::vector<ListedFile> files;
    try {
        files = ListMatchingFiles(QFile::encodeName(entered).toStdString(),
                                  QFile::encodeName(mask_).toStdString());
    } catch (...) {
        // The list keeps its folder and entries, so the current folder goes
        // back to the listed one.
        if (entered != directory_)
            ReturnToFolder(directory_);
        throw;
    }
    directory_ = entered;
    clear();
    for (const ListedFile& file : files) {
        auto* entry = new QListWidgetItem(ReadableName(file.name), this);
        // The bytes, not the shown text: a name need not be valid UTF-8.
        entry->setData(EntryPathRole, QByteArray::fromStdString(file.path));
    }
}

int FileListBox::Count() const
{
    return count();
}

void FileListBox::SelectFirst()
{
    if (count() > 0)
        setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

int FileListBox::ItemIndex() const
{
    return currentRow();
}

void FileListBox::SetItemIndex(int index)
{
    if (index == currentRow())
        return;
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    if (QListWidgetItem* entry = item(index))
        scrollToItem(entry);
}

QString FileListBox::FileName() const { return ReadableName(FilePath().toStdString()); }

QByteArray FileListBox::FilePath() const
{
    const QListWidgetItem* entry = item(currentRow());
    if (!entry || !entry->isSelected())
        return {};
    return EntryPath(currentRow());
}

QByteArray FileListBox::EntryPath(int index) const
{
    const QListWidgetItem* entry = item(index);
    if (!entry)
        return {};
    return QByteArray::fromStdString(
        FullPathInFolder(QFile::encodeName(directory_).toStdString(), ListedPath(index).toStdString()));
}

QByteArray FileListBox::ListedPath(int index) const
{
    const QListWidgetItem* entry = item(index);
    // Relative to the listed folder: a mask piece only finds files beneath it.
    return entry ? entry->data(EntryPathRole).toByteArray() : QByteArray();
}

QString ReadableName(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return name;
    // Not UTF-8: most likely an old Cyrillic name, else shown byte by byte.
    QStringDecoder cyrillic("windows-1251");
    if (cyrillic.isValid())
        return cyrillic.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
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
