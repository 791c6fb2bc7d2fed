#pragma once
// The folder list: the root, each folder down the path to the current one,
// the current folder highlighted, then its sub-folders. Double click or Enter
// opens the highlighted entry.

#include "window/FolderList.h"

#include <QListWidget>
#include <QString>

namespace sveltra {

class DriveComboBox;
class FileListBox;
class ListRowDelegate;

class DirectoryListBox : public QListWidget {
    Q_OBJECT
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)
public:
    // Starts at the process's current folder.
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString Directory() const;
    // Opens `folder`: makes it current, takes it as the system reports it,
    // rebuilds the entries, hands it to the file list, then emits Change.
    // Opening the folder already shown does nothing. Raises EInOutError when
    // the folder cannot be entered; everything then stays as it was.
    void SetDirectory(const QString& folder);

    // The file list that follows this folder (not owned).
    void SetFileList(FileListBox* fileList);
    FileListBox* FileList() const { return fileList_; }

    // The list's rules, which the drive box drives (window/FolderList.h).
    FolderList& Model() { return model_; }

    int ItemHeight() const;
    void SetItemHeight(int height);

signals:
    // A folder has been opened and the file list has followed it.
    void Change();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class DriveComboBox;
    void OpenEntry(const QListWidgetItem* entry);
    // Shows the model's rows, the current folder highlighted.
    void ShowRows();

    FolderList model_;
    FileListBox* fileList_ = nullptr;
    DriveComboBox* driveBox_ = nullptr;
    ListRowDelegate* delegate_;
};

} // namespace sveltra
