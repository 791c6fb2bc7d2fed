/*
 * Shows a FileList's entries as rows of readable names, with the model's Changed callback
 * rebuilding the rows after each read. The setters pass folder and mask to the model as
 * file-system bytes. Selection and paths are read back through the current row, which indexes the
 * model's entries in the same order. The first read happens when the list is first shown, unless
 * one was tried before.
 */
#include "qt/FileListBox.h"

#include "qt/ErrorGuard.h"
#include "files/FolderListing.h"
#include "qt/ListRowDelegate.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

namespace sveltra {

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent), delegate_(new ListRowDelegate(this))
{
    // Rows start 13 pixels high; the ItemHeight property can change that.
    delegate_->SetRowHeight(13);
    setItemDelegate(delegate_);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Long names are cut short at the right edge rather than scrolled to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    model_.Changed = [this] { ShowEntries(); };
}

QString FileListBox::Directory() const { return QFile::decodeName(QByteArray::fromStdString(model_.Directory())); }

void FileListBox::SetDirectory(const QString& folder) { model_.SetDirectory(QFile::encodeName(folder).toStdString()); }

QString FileListBox::Mask() const { return QFile::decodeName(QByteArray::fromStdString(model_.Mask())); }

void FileListBox::SetMask(const QString& mask) { model_.SetMask(QFile::encodeName(mask).toStdString()); }

void FileListBox::Update() { model_.Update(); }

void FileListBox::ShowEntries()
{
    // After clear no row is current or selected, which is why every re-read ends with nothing
    // selected.
    clear();
    // Items follow the model's entry order, so row i and EntryPath(i) refer to the same file.
    for (const ListedFile& file : model_.Entries())
        new QListWidgetItem(ReadableName(file.name), this);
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
    // Selecting the current row again does nothing, not even scrolling to it.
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
    // A current row that is not selected counts as no selection; a current row of -1 gives a null
    // item.
    if (!entry || !entry->isSelected())
        return {};
    return EntryPath(currentRow());
}

QByteArray FileListBox::EntryPath(int index) const { return QByteArray::fromStdString(model_.EntryPath(index)); }

QByteArray FileListBox::ListedPath(int index) const { return QByteArray::fromStdString(model_.ListedPath(index)); }

QString ReadableName(const std::string& bytes)
{
    // A stateless decode of the whole name; hasError reports any invalid UTF-8 sequence in it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return name;
    // Not UTF-8: most likely an old Cyrillic name, else shown byte by byte.
    QStringDecoder cyrillic("windows-1251");
    // When Qt has no windows-1251 codec, Latin-1 still maps each byte to one character.
    if (cyrillic.isValid())
        return cyrillic.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

int FileListBox::ItemHeight() const { return delegate_->RowHeight(); }

void FileListBox::SetItemHeight(int height)
{
    delegate_->SetRowHeight(height);
    // Relays out the list so that items already shown take the new row height.
    doItemsLayout();
}

void FileListBox::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    // Only the first showing before any read triggers Update, and a failure shows in an error box
    // over the window instead of crossing the event loop.
    if (!model_.ReadTried())
        runGuarded(window(), [this] { Update(); });
}

} // namespace sveltra
