#pragma once
// The file list: the files of one folder that match a mask of ";"-separated
// wildcard pieces, sorted ignoring letter case, with a single selection.

#include "window/FileList.h"

#include <QListWidget>
#include <QByteArray>
#include <QString>

#include <string>

namespace sveltra {

class ListRowDelegate;

// A file name's bytes as text for the screen: UTF-8, or else the bytes read
// as Windows-1251, so that no name shows up as a row of replacement marks.
QString ReadableName(const std::string& bytes);

class FileListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(QString Mask READ Mask WRITE SetMask)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
public:
    // Starts at the process's current folder with the mask "*.*" and no
    // entries. The first read is Update, SetDirectory or the first showing;
    // the accessors only report what the last read found.
    explicit FileListBox(QWidget* parent = nullptr);

    // The listed folder, as the system reports a current folder ("/" keeps
    // its slash, others have none).
    QString Directory() const;
    // Makes `folder` current and re-reads when it differs from the listed one.
    // Raises EInOutError when it cannot be entered; the list then stays as it was.
    void SetDirectory(const QString& folder);

    QString Mask() const;
    // Stores the mask and re-reads, unless it equals the current one exactly
    // or the list has not been read yet.
    void SetMask(const QString& mask);

    // Re-reads the entries; afterwards nothing is selected. Makes the listed
    // folder current first and raises EInOutError when that fails, leaving
    // the entries as they were.
    void Update();

    int Count() const;
    void SelectFirst();
    int ItemIndex() const;
    // Selects the entry at `index` (and scrolls to it) unless it is current.
    void SetItemIndex(int index);

    // Full path of the selected entry, as shown; empty when nothing is
    // selected. Only for showing: FilePath() is the file's real path.
    QString FileName() const;
    // The selected entry's full path as the file system's bytes (where a mask
    // piece with a folder part found it); empty when nothing is selected.
    QByteArray FilePath() const;
    // The full path of the entry at `index`, selected or not.
    QByteArray EntryPath(int index) const;
    // Where the entry at `index` lies in the listed folder ("a.htm",
    // "sub/a.htm"), for a batch that opens it beneath that folder.
    QByteArray ListedPath(int index) const;

    int ItemHeight() const;
    void SetItemHeight(int height);

    // The list's rules, which the folder list drives (window/FileList.h).
    FileList& Model() { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the entries of the model's last read, nothing selected.
    void ShowEntries();

    FileList model_;
    ListRowDelegate* delegate_;
};

} // namespace sveltra
