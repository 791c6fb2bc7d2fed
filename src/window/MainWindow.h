#pragma once
// What the main window's commands do: optimize all (the batch and its flag),
// optimize the selected file, open it in the browser, view it, help, close,
// the spaces boxes, and stepping through the list for the viewer. The
// toolkit's TForm1 forwards its handlers here and draws what it is told.

#include "optimizer/LineList.h"
#include "window/MainWindowView.h"

#include <memory>

namespace sveltra {

class MainWindow {
public:
    // `view` outlives the logic.
    explicit MainWindow(MainWindowView& view) : view_(view) {}

    // The batch flag: 1 while TBut_AllClick walks the list, 0 otherwise.
    int Tag = 0;
    // Reused for every file optimized; made by FormCreate.
    std::unique_ptr<LineList> WorkList;

    // The handlers, each may raise a platform error for the error box.
    void FormCreate();
    void DLBoxChange();
    void TBut_AllClick();
    void TBut_OneClick();
    void TBut_BrauzClick();
    void TBut_TextClick();
    void TBut_HelpClick();
    void TBut_CloseClick();
    void CBox_ProbelsClick();
    // A character typed anywhere in the window, before its control sees it;
    // true when the window took it (Escape closes the window).
    bool FormKeyPress(char32_t key);

    // The viewer's "previous" (-1) and "next" (+1): moves the selection that
    // many entries and views that file, or beeps where that would leave the list.
    void ShowNeighbourFile(int step);

private:
    // An existing regular file; an empty path names nothing.
    static bool FileExists(const std::string& path);

    MainWindowView& view_;
};

// The count under the lists: "Всего N файла(ов)".
std::string FileCountText(int count);

} // namespace sveltra
