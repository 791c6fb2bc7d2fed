#pragma once
// The file list: the files of one folder that match a mask of ";"-separated
// wildcard pieces, sorted ignoring letter case, with a single selection.

#include <QListWidget>
#include <QString>

namespace sveltra {

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    // The listed folder, as the system reports a current folder ("/" keeps
    // its slash, others have none).
    QString Directory() const;
    // Makes `folder` current and re-reads when it differs from the listed one.
    void SetDirectory(const QString& folder);

    QString Mask() const;
    // Stores the mask and re-reads, unless it equals the current one exactly.
    void SetMask(const QString& mask);

    // Re-reads the entries; afterwards nothing is selected.
    void Update();

    int Count() const;
    void SelectFirst();
    int ItemIndex() const;
    // Selects the entry at `index` (and scrolls to it) unless it is current.
    void SetItemIndex(int index);

    // Full path of the selected entry; empty when nothing is selected.
    QString FileName() const;

private:
    QString directory_;
    QString mask_;
};

} // namespace sveltra
