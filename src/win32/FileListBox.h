#pragma once
// The file list: shows the entries of the window logic's file list
// (window/FileList.h: which files of which folder, in which order, when it
// is read) and holds the single selection.

#include "win32/Control.h"
#include "window/FileList.h"

#include <string>

namespace sveltra::win32 {

class FileListBox : public Control {
public:
    FileListBox();

    // The rules; the folder list and the mask box drive them.
    FileList& Model() { return model_; }
    const FileList& Model() const { return model_; }

    // Reads the entries anew (entering the listed folder first); afterwards
    // nothing is selected. Raises EInOutError when that fails.
    void Update() { model_.Update(); }

    int Count() const;
    void SelectFirst();
    // The selected entry's position, -1 when none is selected.
    int ItemIndex() const;
    // Selects the entry at `index` and scrolls to it, unless it is current.
    void SetItemIndex(int index);
    // The selected entry's full path (the file layer's); empty when nothing
    // is selected.
    std::string FilePath() const;

protected:
    void Make() override;
    void Rescaled() override;

private:
    void ShowEntries();

    FileList model_;
};

} // namespace sveltra::win32
