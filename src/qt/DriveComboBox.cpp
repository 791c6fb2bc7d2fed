/*
 * Builds the volume box from the mounts Qt reports, labelling each item with VolumeText and
 * keeping its mount point as the item's data, and hands the roots to a DriveList that holds the
 * rules. Choosing an item runs SetDrive through runGuarded, while the model's Shows callback moves
 * the box to the item of a root it reports. SetDirList links both ways, giving the folder list a
 * pointer back so that its moves reach FollowDirectory. Paths reach the model as file-system bytes
 * through QFile's name encoding.
 */
#include "qt/DriveComboBox.h"

#include "qt/CurrentFolder.h"
#include "qt/DirectoryListBox.h"
#include "qt/ErrorGuard.h"
#include "window/Volumes.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace sveltra {

namespace {

struct Volume {
    QString root;
    QString label;
    // Standard icon for the kind of volume: hard disk, network or optical.
    QStyle::StandardPixmap picture;
};

// Types are matched as whole strings, so FUSE variants such as "fuse.sshfs" need their own
// entries.
bool isNetworkType(const QByteArray& type)
{
    static const char* const network[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "sshfs",
                                          "fuse.sshfs", "afs", "9p", "davfs", "fuse.davfs2"};
    return std::any_of(std::begin(network), std::end(network),
                       [&](const char* name) { return type == name; });
}

bool isOpticalType(const QByteArray& type) { return type == "iso9660" || type == "udf"; }

std::vector<Volume> mountedVolumes()
{
    std::vector<Volume> volumes;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        // Containers bind single files over others; only folders are volumes here.
        if (!info.isValid() || !QFileInfo(info.rootPath()).isDir())
            continue;
        const QString root = info.rootPath();
        // When several mounts share one path, only the first one Qt listed is kept.
        if (std::any_of(volumes.begin(), volumes.end(),
                        [&](const Volume& v) { return v.root == root; }))
            continue;
        const QByteArray type = info.fileSystemType();
        Volume volume{root, info.name(), QStyle::SP_DriveHDIcon};
        if (isNetworkType(type)) {
            volume.picture = QStyle::SP_DriveNetIcon;
            // A network volume is labelled by its device string rather than by its name.
            volume.label = QFile::decodeName(info.device());
        } else if (isOpticalType(type)) {
            volume.picture = QStyle::SP_DriveCDIcon;
        }
        volumes.push_back(volume);
    }
    // The root is always offered, even when Qt reported it invalid or left it out.
    if (std::none_of(volumes.begin(), volumes.end(),
                     [](const Volume& v) { return v.root == QLatin1String("/"); }))
        volumes.push_back({QStringLiteral("/"), QString(), QStyle::SP_DriveHDIcon});
    std::vector<std::string> roots;
    for (const Volume& volume : volumes)
        roots.push_back(QFile::encodeName(volume.root).toStdString());
    // SortVolumeRoots orders the byte strings; each sorted root is then matched back to its Volume
    // by decoded path.
    SortVolumeRoots(roots);
    std::vector<Volume> sorted;
    for (const std::string& root : roots) {
        const QString shown = QFile::decodeName(QByteArray::fromStdString(root));
        sorted.push_back(
            *std::find_if(volumes.begin(), volumes.end(), [&](const Volume& v) { return v.root == shown; }));
    }
    volumes = std::move(sorted);
    return volumes;
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    std::vector<std::string> roots;
    for (const Volume& volume : mountedVolumes()) {
        // VolumeText builds the shown text from the mount point and label; the root itself is the
        // item data that activation reads back.
        const QString text = QString::fromStdString(
            VolumeText(volume.root.toStdString(), volume.label.toStdString()));
        addItem(style()->standardIcon(volume.picture), text, volume.root);
        roots.push_back(QFile::encodeName(volume.root).toStdString());
    }
    // The model gets its roots in the same order as the items were added.
    model_.SetRoots(std::move(roots));
    // The model picks the shown item through Shows; a root with no item leaves the current item
    // unchanged.
    model_.Shows = [this](const std::string& root) {
        const int index = findData(QFile::decodeName(QByteArray::fromStdString(root)));
        if (index >= 0)
            setCurrentIndex(index);
    };
    // Shows the volume holding the current folder at start; FollowDirectory only moves the box and
    // opens nothing.
    FollowDirectory(CurrentFolder());
    // activated fires only on a user's choice, not on setCurrentIndex from Shows, so following a
    // folder never calls SetDrive.
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString root = itemData(index).toString();
        runGuarded(window(), [this, root] { SetDrive(root); });
    });
}

QString DriveComboBox::Drive() const { return QFile::decodeName(QByteArray::fromStdString(model_.Drive())); }

void DriveComboBox::SetDirList(DirectoryListBox* dirList)
{
    dirList_ = dirList;
    model_.SetFolderList(dirList ? &dirList->Model() : nullptr);
    // The back pointer lets the folder list report its moves to FollowDirectory.
    if (dirList_)
        dirList_->driveBox_ = this;
}

QString DriveComboBox::VolumeOf(const QString& folder) const
{
    // Matches against the model's roots, the byte form of the listed mount points.
    return QFile::decodeName(
        QByteArray::fromStdString(sveltra::VolumeOf(QFile::encodeName(folder).toStdString(), model_.Roots())));
}

void DriveComboBox::SetDrive(const QString& root) { model_.SetDrive(QFile::encodeName(root).toStdString()); }

void DriveComboBox::FollowDirectory(const QString& folder)
{
    model_.FollowDirectory(QFile::encodeName(folder).toStdString());
}

} // namespace sveltra
