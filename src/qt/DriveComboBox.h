#pragma once
// The drive box. Linux has no drive letters: it offers the mounted volumes,
// the root first, each by its mount point. Choosing another volume moves the
// folder list to that volume's root.

#include "window/DriveList.h"

#include <QComboBox>
#include <QString>
#include <QStringList>

namespace sveltra {

class DirectoryListBox;

class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    // Lists the volumes mounted now and shows the one holding the current folder.
    explicit DriveComboBox(QWidget* parent = nullptr);

    // The mount point shown.
    QString Drive() const;
    // Shows `root` and, when the folder list is on another volume, opens
    // that volume's root in it. Choosing the volume shown does nothing.
    // Raises EInOutError when the root cannot be entered; the box then keeps
    // showing `root` while the folder list stays where it was.
    void SetDrive(const QString& root);

    // The folder list this box moves, and that reports its moves back (not owned).
    void SetDirList(DirectoryListBox* dirList);

    // The mount point of the listed volume that holds `folder` (the deepest
    // one whose path is a prefix of it); "/" when none is.
    QString VolumeOf(const QString& folder) const;

private:
    friend class DirectoryListBox;
    // Shows the volume of a folder the folder list has opened, without acting on it.
    void FollowDirectory(const QString& folder);

    DriveList model_;
    DirectoryListBox* dirList_ = nullptr;
};

} // namespace sveltra
