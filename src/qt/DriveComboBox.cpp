#include "qt/DriveComboBox.h"

#include "qt/CurrentFolder.h"
#include "qt/DirectoryListBox.h"
#include "qt/ErrorGuard.h"
#include "files/FolderListing.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStyle>

#include <algorithm>
#include <vector>

namespace sveltra {

namespace {

struct Volume {
    QString root;
    QString label;
    QStyle::StandardPixmap picture;
};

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
        if (std::any_of(volumes.begin(), volumes.end(),
                        [&](const Volume& v) { return v.root == root; }))
            continue;
        const QByteArray type = info.fileSystemType();
        Volume volume{root, info.name(), QStyle::SP_DriveHDIcon};
        if (isNetworkType(type)) {
            volume.picture = QStyle::SP_DriveNetIcon;
            volume.label = QFile::decodeName(info.device());
        } else if (isOpticalType(type)) {
            volume.picture = QStyle::SP_DriveCDIcon;
        }
        volumes.push_back(volume);
    }
    if (std::none_of(volumes.begin(), volumes.end(),
                     [](const Volume& v) { return v.root == QLatin1String("/"); }))
        volumes.push_back({QStringLiteral("/"), QString(), QStyle::SP_DriveHDIcon});
    std::sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        if ((a.root == QLatin1String("/")) != (b.root == QLatin1String("/")))
            return a.root == QLatin1String("/");
        return CompareFileNames(QFile::encodeName(a.root).toStdString(),
                                QFile::encodeName(b.root).toStdString()) < 0;
    });
    return volumes;
}

bool folderIsUnder(const QString& folder, const QString& root)
{
    if (root == QLatin1String("/"))
        return folder.startsWith(QLatin1Char('/'));
    return folder == root || folder.startsWith(root + QLatin1Char('/'));
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent)
{
    for (const Volume& volume : mountedVolumes()) {
        const QString text = volume.label.isEmpty()
                                 ? volume.root
                                 : volume.root + QStringLiteral("  [") + volume.label + QLatin1Char(']');
        addItem(style()->standardIcon(volume.picture), text, volume.root);
    }
    FollowDirectory(CurrentFolder());
    connect(this, &QComboBox::activated, this, [this](int index) {
        const QString root = itemData(index).toString();
        runGuarded(window(), [this, root] { SetDrive(root); });
    });
}

QString DriveComboBox::Drive() const { return drive_; }

void DriveComboBox::SetDirList(DirectoryListBox* dirList)
{
    dirList_ = dirList;
    if (dirList_)
        dirList_->driveBox_ = this;
}

QString DriveComboBox::VolumeOf(const QString& folder) const
{
    QString best = QStringLiteral("/");
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        if (root.size() > best.size() && folderIsUnder(folder, root))
            best = root;
    }
    return best;
}

void DriveComboBox::SetDrive(const QString& root)
{
    if (root == drive_)
        return;
    drive_ = root;
    const int index = findData(root);
    if (index >= 0)
        setCurrentIndex(index);
    if (dirList_ && VolumeOf(dirList_->Directory()) != root)
        dirList_->SetDirectory(root);
}

void DriveComboBox::FollowDirectory(const QString& folder)
{
    drive_ = VolumeOf(folder);
    const int index = findData(drive_);
    if (index >= 0)
        setCurrentIndex(index);
}

} // namespace sveltra
